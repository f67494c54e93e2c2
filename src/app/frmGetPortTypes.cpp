#include "app/frmGetPortTypes.h"

#include "app/frmProperties.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/PortMap.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace lumvo {

QList<QPair<int, QString>> detectableDevices(const QString& settingsFile) {
    QList<QPair<int, QString>> found;
    const platform::PortMap map(settingsFile);
    for (const auto& [name, device] : map.ports(platform::PortMap::discoverDevices())) {
        const int n = platform::PortMap::portNumber(name);
        const bool taken = std::any_of(found.begin(), found.end(), [n](const auto& port) { return port.first == n; });
        if (n >= 1 && n <= platform::PortMap::highestPortNumber && QFileInfo::exists(device) && !taken)
            found.append({n, device});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

QList<int> detectablePorts(const QString& settingsFile) {
    QList<int> numbers;
    for (const auto& port : detectableDevices(settingsFile))
        numbers << port.first;
    return numbers;
}

QString portNameOfItem(const QString& item) {
    const QString text = item.trimmed();
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    return space < 0 ? text : text.left(space);
}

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
    auto* buttons = new QHBoxLayout;
    for (int index : {0, 1}) {
        Command1[index] = new QPushButton(index == 0 ? QStringLiteral("Accept Port") : QStringLiteral("Cancel"), this);
        Command1[index]->setObjectName(QStringLiteral("Command1(%1)").arg(index));
        Command1[index]->setAutoDefault(false);
        connect(Command1[index], &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        buttons->addWidget(Command1[index]);
    }
    layout->addLayout(buttons);
    detect();
}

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
        if (SaxComm1_->isOpen())
            SaxComm1_->setOpen(false);
        SaxComm1_->setPortName(QStringLiteral("COM%1").arg(n));
        QString why;
        if (SaxComm1_->setOpen(true, &why) && SaxComm1_->isOpen()) {
            List1->addItem(QStringLiteral("Com%1   (%2)").arg(n).arg(device));
            devices_ << device;
        } else {
            // The port's reason names the port and its device already.
            unopened << (why.isEmpty() ? QStringLiteral("Com%1 (%2) could not be opened").arg(n).arg(device) : why);
        }
    }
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
    const int widest = screen ? screen->availableGeometry().width() * 3 / 4 : 1000;
    List1->setMinimumWidth(std::min(widest, List1->sizeHintForColumn(0) + 2 * List1->frameWidth() +
                                                List1->verticalScrollBar()->sizeHint().width()));
    if (noPort) {
        Command1[0]->setEnabled(false);
        return;
    }
    const QString current =
        selected_ >= 0 && selected_ < portItems_.size() ? portNameOfItem(portItems_[selected_]) : QString();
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

void frmGetPortTypes::done(int result) {
    handBack();
    QDialog::done(result);
}

void frmGetPortTypes::handBack() {
    if (handedBack_)
        return;
    handedBack_ = true;
    if (SaxComm1_->isOpen())
        SaxComm1_->setOpen(false);
    if (!mainPort_)
        return;
    if (programState().keepAlive == 1)
        mainPort_->openPortSilent();
    else
        mainPort_->closePortNow();
    mainPort_->setBreakOutBoxLights();
}

} // namespace lumvo
