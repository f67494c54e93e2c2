/*
 * Builds the dialog that trial-opens the serial ports on this computer and lets the operator take
 * one of them, or tie the chosen port number to a device path typed by hand. The constructor lays
 * out the widgets and then runs detect(), which closes the main port where keepAlive asks for it
 * and fills the list through the dialog's own port. Accepting goes through PortMap first, so a
 * choice counts only once the settings file holds it; accepted_ then carries an index into the
 * caller's port items. Every way out ends in handBack(), which releases the dialog's port and
 * settles the main one.
 */
#include "app/frmGetPortTypes.h"

#include "app/frmProperties.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/PortMap.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <sys/stat.h>

namespace lumvo {

// The result has one entry per port number. When the map yields two names with the same number,
// the first whose device exists wins. QFileInfo::exists() follows links, so a link whose target is
// gone drops out as well.
QList<QPair<int, QString>> detectableDevices(const QString& settingsFile) {
    QList<QPair<int, QString>> found;
    const platform::PortMap map(settingsFile);
    for (const auto& [name, device] : map.ports(platform::PortMap::discoverDevices())) {
        const int n = platform::PortMap::portNumber(name);
        const bool taken = std::any_of(found.begin(), found.end(), [n](const auto& port) { return port.first == n; });
        if (n >= 1 && n <= platform::PortMap::highestPortNumber && QFileInfo::exists(device) && !taken)
            found.append({n, device});
    }
    // Sorting on the number rather than the name puts 2 before 10.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

QList<int> detectablePorts(const QString& settingsFile) {
    QList<int> numbers;
    for (const auto& port : detectableDevices(settingsFile))
        numbers << port.first;
    return numbers;
}

// Cuts an entry at its first space: "Com3   (/dev/ttyUSB0)" gives "Com3", and an entry without a
// space comes back whole. Both the list rows and the caller's items pass through here, so they can
// be compared by port name alone.
QString portNameOfItem(const QString& item) {
    const QString text = item.trimmed();
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    return space < 0 ? text : text.left(space);
}

// mainPort may be null and is not owned; if given, it must outlive the hand-back. ownPort is owned
// and must not be null, because handBack() uses it unchecked.
frmGetPortTypes::frmGetPortTypes(const QStringList& portItems, int selected, PropertiesPort* mainPort,
                                 std::unique_ptr<platform::SerialPort> ownPort, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), portItems_(portItems),
      selected_(selected), mainPort_(mainPort), SaxComm1_(std::move(ownPort)) {
    setObjectName(QStringLiteral("frmGetPortTypes"));
    setWindowTitle(QStringLiteral("All Detected Serial Ports"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("All Detected Serial Ports..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true); // a message naming a long device path stays inside the window
    layout->addWidget(Label1);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    layout->addWidget(List1);

    const QString port = chosenPortName();
    lblDevice = new QLabel(
        port.isEmpty() ? QStringLiteral("A device by its path:")
                       : QStringLiteral("Or the device of %1 by its path (a pseudo-terminal, a udev link, a network "
                                        "serial port):")
                             .arg(port),
        this);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    lblDevice->setWordWrap(true);
    layout->addWidget(lblDevice);
    auto* deviceRow = new QHBoxLayout;
    txtDevice = new QLineEdit(this);
    txtDevice->setObjectName(QStringLiteral("txtDevice"));
    txtDevice->setPlaceholderText(QStringLiteral("/dev/..."));
    lblDevice->setBuddy(txtDevice);
    deviceRow->addWidget(txtDevice, 1);
    cmdBrowseDevice = new QPushButton(QStringLiteral("Browse..."), this);
    cmdBrowseDevice->setObjectName(QStringLiteral("cmdBrowseDevice"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the path field
    // would then press one of them. With that off, Enter acts through returnPressed alone.
    cmdBrowseDevice->setAutoDefault(false);
    deviceRow->addWidget(cmdBrowseDevice);
    cmdUseDevice =
        new QPushButton(port.isEmpty() ? QStringLiteral("Use Device") : QStringLiteral("Use For ") + port, this);
    cmdUseDevice->setObjectName(QStringLiteral("cmdUseDevice"));
    cmdUseDevice->setAutoDefault(false);
    cmdUseDevice->setEnabled(false);
    deviceRow->addWidget(cmdUseDevice);
    layout->addLayout(deviceRow);
    // A path is stored under the chosen port's name, so without a chosen port the whole path row
    // stays disabled.
    const bool portChosen = !port.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{lblDevice, txtDevice, cmdBrowseDevice})
        w->setEnabled(portChosen);
    connect(txtDevice, &QLineEdit::textChanged, this, [this, portChosen](const QString& text) {
        cmdUseDevice->setEnabled(portChosen && !text.trimmed().isEmpty());
    });
    connect(txtDevice, &QLineEdit::returnPressed, this, [this] {
        if (cmdUseDevice->isEnabled())
            cmdUseDevice_Click();
    });
    connect(cmdBrowseDevice, &QPushButton::clicked, this, &frmGetPortTypes::cmdBrowseDevice_Click);
    connect(cmdUseDevice, &QPushButton::clicked, this, &frmGetPortTypes::cmdUseDevice_Click);

    auto* buttons = new QHBoxLayout;
    for (int index : {0, 1}) {
        Command1[index] = new QPushButton(index == 0 ? QStringLiteral("Accept Port") : QStringLiteral("Cancel"), this);
        Command1[index]->setObjectName(QStringLiteral("Command1(%1)").arg(index));
        Command1[index]->setAutoDefault(false);
        connect(Command1[index], &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        buttons->addWidget(Command1[index]);
    }
    layout->addLayout(buttons);
    // Comes last because it fills List1, may disable Command1[0] and may show a message, which
    // then appears before this window does.
    detect();
}

// Covers a window destroyed without having been closed through done(); after done() this call does
// nothing.
frmGetPortTypes::~frmGetPortTypes() {
    handBack();
}

void frmGetPortTypes::detect() {
    if (mainPort_ && programState().keepAlive > 0) {
        mainPort_->closePortNow();
        mainPort_->setBreakOutBoxLights();
    }
    // Each entry names the device its number stands for, as the settings dialog's port list does.
    QStringList unopened; // why each device that exists did not open (no permission, in use)
    for (const auto& [n, device] : detectableDevices(currentSettingsFile())) {
        // One port object tries all devices in turn, so the previous one is closed before the name
        // changes. The last one opened stays open until handBack().
        if (SaxComm1_->isOpen())
            SaxComm1_->setOpen(false);
        SaxComm1_->setPortName(QStringLiteral("COM%1").arg(n));
        QString why;
        if (SaxComm1_->setOpen(true, &why) && SaxComm1_->isOpen()) {
            List1->addItem(QStringLiteral("Com%1   (%2)").arg(n).arg(device));
            // devices_ grows in step with List1: row i of the list is device i here, which
            // Command1_Click() relies on. A device that fails to open must add to neither.
            devices_ << device;
        } else {
            // The port's reason names the port and its device already.
            unopened << (why.isEmpty() ? QStringLiteral("Com%1 (%2) could not be opened").arg(n).arg(device) : why);
        }
    }
    // Decided from devices_ before the reasons go into List1, since afterwards the list's row
    // count no longer tells how many ports were found.
    const bool noPort = devices_.isEmpty();
    if (noPort) {
        // Ports that exist but do not open are named with the reason: "none found" would send the operator
        // looking for hardware when the group membership or another program is the cause. The reasons go in
        // the list, which scrolls, so that many ports never stretch the window off the screen; they are not
        // ports to accept.
        Label1->setText(unopened.isEmpty() ? QStringLiteral("No serial port was found on this computer.")
                                           : QStringLiteral("No serial port could be opened:"));
        for (const QString& why : unopened)
            (new QListWidgetItem(why, List1))->setFlags(Qt::ItemIsEnabled);
    }
    // Wide enough for its entries, at most most of the screen (the list scrolls beyond that).
    const QScreen* screen = this->screen();
    // On a screen with 1920 usable pixels the cap is 1440. A column hint of 300, a frame of 1 and
    // a scroll bar of 16 ask for 300 + 2 + 16 = 318, which is below the cap and is used.
    const int widest = screen ? screen->availableGeometry().width() * 3 / 4 : 1000;
    List1->setMinimumWidth(std::min(widest, List1->sizeHintForColumn(0) + 2 * List1->frameWidth() +
                                                List1->verticalScrollBar()->sizeHint().width()));
    // Only accepting from the list is ruled out; Cancel and the path row still work.
    if (noPort) {
        Command1[0]->setEnabled(false);
        return;
    }
    const QString current = chosenPortName();
    // The comparison ignores case because rows read "Com3" while the caller's items may read
    // "COM3".
    for (int row = 0; row < List1->count() && !current.isEmpty(); ++row) {
        if (portNameOfItem(List1->item(row)->text()).compare(current, Qt::CaseInsensitive) == 0) {
            List1->setCurrentRow(row);
            return;
        }
    }
    platform::prompts().message(QStringLiteral("Current Selection ") + current + QStringLiteral(" Cannot Be Detected"),
                                platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
    List1->setCurrentRow(0);
}

void frmGetPortTypes::Command1_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    const QListWidgetItem* entry = List1->currentItem();
    if (!entry)
        return;
    const QString name = portNameOfItem(entry->text());
    // Translates the row into the caller's index, which can differ: with rows Com1 and Com3 and
    // items Com1 to Com4, choosing row 1 sets accepted_ to 2.
    for (int i = 0; i < portItems_.size(); ++i) {
        if (portNameOfItem(portItems_[i]).compare(name, Qt::CaseInsensitive) == 0) {
            // The number keeps this device from now on, whatever is plugged in later; a number that cannot
            // keep it would stand for whatever is plugged in next, so the window stays open and says so.
            const QString device = devices_.value(List1->currentRow());
            if (!platform::PortMap(currentSettingsFile()).keep(name, device)) {
                Label1->setText(QStringLiteral("%1 could not be stored for %2: the settings file cannot be written.")
                                    .arg(name, device));
                return;
            }
            accepted_ = i;
            accept();
            return;
        }
    }
    platform::prompts().message(name + QStringLiteral(" is not in the list"), platform::Buttons::Ok,
                                platform::Icon::None, platform::programTitle());
}

// An index outside the items, such as -1, gives an empty name, which the other methods read as "no
// port chosen".
QString frmGetPortTypes::chosenPortName() const {
    return selected_ >= 0 && selected_ < portItems_.size() ? portNameOfItem(portItems_[selected_]) : QString();
}

void frmGetPortTypes::cmdBrowseDevice_Click() {
    platform::FileDialogRequest request;
    request.title = QStringLiteral("The Device Of ") + chosenPortName();
    const QString typed = txtDevice->text().trimmed();
    // Starts browsing beside a full path already typed: "/dev/serial/by-id/x" opens
    // "/dev/serial/by-id". Anything else, such as "ttyUSB0", would resolve against the working
    // directory, so /dev is used instead.
    request.folder = typed.startsWith(QLatin1Char('/')) ? QFileInfo(typed).absolutePath() : QStringLiteral("/dev");
    request.devices = true;
    const QStringList chosen = platform::prompts().chooseFiles(request);
    // A cancelled dialog leaves the typed path alone. A chosen one fires textChanged, which
    // enables the use button.
    if (!chosen.isEmpty())
        txtDevice->setText(chosen.first());
}

void frmGetPortTypes::cmdUseDevice_Click() {
    const QString name = chosenPortName();
    const QString path = txtDevice->text().trimmed();
    if (name.isEmpty() || path.isEmpty())
        return;
    QString problem;
    struct stat info {};
    // The first test that fails supplies the message. A relative path stops here and never reaches
    // stat(), which would look it up from the working directory. stat() follows links, so a udev
    // link is judged by the device it points to.
    if (!path.startsWith(QLatin1Char('/')))
        problem = QStringLiteral("%1 is not a full path: a device path begins with /.").arg(path);
    else if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        problem = QStringLiteral("%1 does not exist.").arg(path);
    else if (!S_ISCHR(info.st_mode))
        problem =
            QStringLiteral("%1 is not a serial device: a port needs a character device or a link to one.").arg(path);
    if (!problem.isEmpty()) {
        platform::prompts().message(problem, platform::Buttons::Ok, platform::Icon::Exclamation,
                                    platform::programTitle());
        txtDevice->setFocus();
        return;
    }
    // The path is stored as given: a udev link keeps naming the same adapter wherever it is plugged in.
    if (!platform::PortMap(currentSettingsFile()).setDevice(name, path)) {
        Label1->setText(
            QStringLiteral("%1 could not be stored for %2: the settings file cannot be written.").arg(name, path));
        return;
    }
    // The port number stays the one selected on entry; just its device has changed. The non-empty
    // name above proves that selected_ is a valid index.
    accepted_ = selected_;
    accept();
}

// accept() and reject() both arrive here. The ports are handed back before QDialog::done() emits
// finished, so whoever reacts to the result finds the main port already settled.
void frmGetPortTypes::done(int result) {
    handBack();
    QDialog::done(result);
}

void frmGetPortTypes::handBack() {
    if (handedBack_)
        return;
    handedBack_ = true;
    // The dialog's port closes first, as it may hold the very device the main port is about to
    // open.
    if (SaxComm1_->isOpen())
        SaxComm1_->setOpen(false);
    if (!mainPort_)
        return;
    // Only a keepAlive of 1 reopens the main port; with any other value it is left closed.
    if (programState().keepAlive == 1)
        mainPort_->openPortSilent();
    else
        mainPort_->closePortNow();
    mainPort_->setBreakOutBoxLights();
}

} // namespace lumvo
