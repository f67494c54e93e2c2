/*
 * Builds the diagnostic window and runs its three checks in a fixed order: serial ports, temporary
 * file, settings file. Each check writes its outcome straight into the list or a text box, and
 * those texts are the only record of the run: findingsText prints them and allChecksPassed
 * compares them with the passing wordings. initialise must come before the checks, since it clears
 * the texts and the red of an earlier run. Files made on the way are remembered in made_ and
 * deleted at close or destruction.
 */
#include "diagnose/Form1.h"

#include "platform/EventYield.h"
#include "platform/PortMap.h"
#include "platform/ProgramFolders.h"
#include "platform/TermiosSerialPort.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>

namespace lumvo::diagnose {

namespace {

constexpr int twipsPerPixel = 15;

// Whole-number division drops the remainder: a top of 2510 gives 167 pixels, not 167.33.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / twipsPerPixel, top / twipsPerPixel, width / twipsPerPixel, height / twipsPerPixel);
}

const QColor windowGrey(0x40, 0x40, 0x40);

// Restores the arrow pointer however the checks end.
class WaitPointer {
public:
    // Qt keeps override pointers on a stack, so each push here needs exactly one pop in the
    // destructor. That is why copying is ruled out: a copy would pop a second time.
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
};

} // namespace

Form1::Form1(const QString& executableFolder, QWidget* parent)
    : QWidget(parent), settings_(findEditionName(executableFolder)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Installation Diagnosis Tool"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(7560 / twipsPerPixel, 6015 / twipsPerPixel);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, windowGrey);
    setPalette(grey);
    setAutoFillBackground(true);

    auto label = [this](const char* name, const QString& caption, const QRect& place, bool right) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(place);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
        if (right)
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto box = [this](const char* name, const QRect& place) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(name));
        t->setGeometry(place);
        t->setReadOnly(true);
        return t;
    };

    Label1 = label("Label1", QStringLiteral("Computer Com Ports..."), twips(165, 135, 2310, 240), false);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twips(165, 480, 7200, 1500));
    // Sorting is by text, so COM10 stands before COM2.
    List1->setSortingEnabled(true);
    Label4 = label("Label4", QStringLiteral("Create Temporary Files :"), twips(390, 2550, 2595, 240), true);
    Text2 = box("Text2", twips(3105, 2510, 4260, 315));
    Label3 = label("Label3", QStringLiteral("Delete Temporary Files :"), twips(390, 2955, 2595, 240), true);
    Text3 = box("Text3", twips(3105, 2935, 4260, 315));
    Label8 =
        label("Label8", settings_.editionName() + QStringLiteral(" Settings File"), twips(840, 4665, 2145, 240), true);
    Text7 = box("Text7", twips(3105, 4635, 4260, 315));
    cmdRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdRefresh->setGeometry(twips(2235, 5190, 3165, 615));
    connect(cmdRefresh, &QPushButton::clicked, this, &Form1::cmdRefresh_Click);
}

Form1::~Form1() {
    // Covers a window that is destroyed without being closed, as in the run with no display. After
    // a close the list is already empty and nothing happens.
    deleteOwnTemporaryFiles();
}

// The boxes are filled and the window placed before show, so it appears in its final position with
// "Checking..." in place. Events then run once so that it can be painted before the port tests
// hold up the thread.
void Form1::load() {
    WaitPointer pointer;
    initialise();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    platform::yieldEventsNow();
    runChecks();
}

void Form1::check() {
    initialise();
    runChecks();
}

void Form1::cmdRefresh_Click() {
    WaitPointer pointer;
    initialise();
    runChecks();
}

// Refresh stays off for the whole run: the checks let events run, and a second run inside the first would
// try the ports twice at once and mix the texts of both.
void Form1::runChecks() {
    cmdRefresh->setEnabled(false);
    testComPorts();
    createTemporaryFiles();
    isIniFile();
    cmdRefresh->setEnabled(true);
}

// The colour is set on each call, not just for red, so a box that turned red in one run goes back
// to the normal text colour in the next. Events run afterwards so that the text shows while the
// checks go on.
void Form1::showResult(QLineEdit* box, const QString& text, bool red) {
    QPalette p = box->palette();
    p.setColor(QPalette::Text, red ? QColor(Qt::red) : QApplication::palette().color(QPalette::Text));
    box->setPalette(p);
    box->setText(text);
    platform::yieldEventsNow();
}

void Form1::initialise() {
    for (QLineEdit* box : {Text2, Text3, Text7})
        showResult(box, QStringLiteral("Checking..."));
}

void Form1::testComPorts() {
    List1->clear();
    const platform::PortMap map(settings_.TheIni());
    const auto ports = map.ports(platform::PortMap::discoverDevices());
    for (const auto& [name, device] : ports) {
        // A number no machine can be given is not tried: a space sent there would reach a device nobody chose.
        const int n = platform::PortMap::portNumber(name);
        if (n <= platform::PortMap::highestPortNumber && QFileInfo::exists(device))
            List1->addItem(name);
    }
    // Looks names up in the ports found above instead of asking for them again. It holds ports by
    // reference, which works because each port object using it lives inside the loop below.
    auto resolve = [&ports](const QString& name, QString* error) -> std::optional<QString> {
        for (const auto& [portName, device] : ports) {
            if (portName.compare(name, Qt::CaseInsensitive) == 0)
                return device;
        }
        if (error)
            *error = QStringLiteral("%1 has no serial device").arg(name);
        return std::nullopt;
    };
    // Entries are rewritten by index while the list sorts itself. This holds because each new text
    // is the port name followed by a blank, and a blank sorts before any digit: "COM1 - Opens OK"
    // still stands before "COM10".
    for (int i = 0; i < List1->count(); ++i) {
        QListWidgetItem* entry = List1->item(i);
        const QString name = entry->text();
        if (name.isEmpty())
            continue;
        platform::TermiosSerialPort port(resolve);
        port.setSettings(QStringLiteral("19200,E,7,2"));
        port.setPortName(name);
        QString why;
        port.setOpen(true, &why);
        if (!port.isOpen()) {
            // The port's reason, as port detection lists it, after the port name this entry leads with already.
            const QString own = name + QStringLiteral(": ");
            // With the name removed, a reason "COM3: busy" gives "COM3 - Can't Open: busy" rather
            // than naming the port twice.
            if (why.startsWith(own, Qt::CaseInsensitive))
                why.remove(0, own.size());
            entry->setText(name + QStringLiteral(" - Can't Open") +
                           (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
            entry->setToolTip(entry->text()); // the list is narrower than a long reason
            continue;
        }
        const bool sent = port.write(QByteArray(" "));
        entry->setText(name + (sent ? QStringLiteral(" - Opens OK") : QStringLiteral(" - Opens OK Can't Send")));
        // The port is closed before events run, so it is not held open while other work is
        // handled.
        port.setOpen(false);
        platform::yieldEvents();
    }
}

QString Form1::GetTempName(const QString& prefix) {
    // The diagnostic looks and leaves nothing behind but its test key: the folder is never seeded from here.
    const QString folder = platform::programFolderPath() + QLatin1Char('/');
    // Unique numbers as the system's temporary names have them: up to four hex digits, tried until one is free.
    const quint32 start = QRandomGenerator::global()->bounded(0x10000);
    for (quint32 i = 0; i < 0x10000; ++i) {
        // Starts at a random number and wraps round, so each number is tried once: from FFFF the
        // next is 0, which is skipped, then 1.
        const quint32 unique = (start + i) % 0x10000;
        if (unique == 0)
            continue;
        const QString name = folder + prefix.left(3) + QString::number(unique, 16).toUpper() + QStringLiteral(".tmp");
        QFile file(name);
        // NewOnly makes the test for a free name and the creation one step, so no other program
        // can slip in between. The file is left behind empty and its name recorded for deletion.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            made_ << name;
            return name;
        }
        if (!QFileInfo::exists(name))
            return {}; // not a name clash: the folder refuses new files
    }
    return {};
}

// Names stay in made_ after a file has been deleted, so the list is filtered by what is still on
// disk.
QStringList Form1::temporaryFilesMade() const {
    QStringList existing;
    for (const QString& name : made_) {
        if (QFileInfo::exists(name))
            existing << name;
    }
    return existing;
}

// The name is reserved by creating an empty file, which is deleted and then made again with
// content. The deletion box can therefore be written twice, and the later result stands.
void Form1::createTemporaryFiles() {
    showResult(Text2, QStringLiteral("Checking Creation Of Temporary Files..."));
    showResult(Text3, QStringLiteral("Checking Deletion Of Temporary Files..."));
    const QString name = GetTempName(QStringLiteral("dnc")).trimmed();
    if (!name.isEmpty() && QFileInfo::exists(name)) {
        const bool deleted = QFile::remove(name);
        showResult(Text3, deleted ? QStringLiteral("OK") : QStringLiteral("Can't Delete Temporary Files..."));
    }
    bool created = false;
    if (!name.isEmpty()) {
        // Made anew exclusively: should another program have taken the name meanwhile, its file stays whole.
        QFile file(name);
        // All 12 bytes must be accepted, 11 characters and the line feed. The flush matters
        // because QFile buffers writes: a full disk may show only when the bytes are handed to the
        // system.
        created =
            file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write("Hello World\n") == 12 && file.flush();
    }
    showResult(Text2, created ? QStringLiteral("OK") : QStringLiteral("Can't Create Temporary Files..."));
    if (!created || !QFileInfo::exists(name))
        return;
    // The QFile above has gone out of scope by now, so the file is closed before it is removed.
    const bool deleted = QFile::remove(name);
    showResult(Text3, deleted ? QStringLiteral("OK") : QStringLiteral("Can't Delete Temporary Files..."));
}

void Form1::isIniFile() {
    const QString file = settings_.TheIni();
    // Tested before anything is written, so that a missing file gets its own message instead of a
    // failed write test.
    if (!QFileInfo(file).isFile()) {
        showResult(Text7, QStringLiteral("INI FILE NOT FOUND"), true);
        return;
    }
    // Success sets the text without a colour and relies on initialise having taken away any
    // earlier red.
    if (settings_.chkCanWIni())
        Text7->setText(QStringLiteral("Read & Write OK"));
    else
        showResult(Text7, QStringLiteral("Can't Read & Write To INI"), true);
    platform::yieldEventsNow();
}

QString Form1::findingsText() const {
    QString text = windowTitle() + QLatin1Char('\n') + Label1->text() + QLatin1Char('\n');
    for (int i = 0; i < List1->count(); ++i)
        text += QStringLiteral("    ") + List1->item(i)->text() + QLatin1Char('\n');
    if (List1->count() == 0)
        text += QStringLiteral("    (none)\n");
    // These two captions already end in a colon, so a blank is enough, as in "Create Temporary
    // Files : OK". Label8 has none, so the last line adds it.
    for (const auto& [label, box] : {std::pair{Label4, Text2}, std::pair{Label3, Text3}})
        text += label->text() + QLatin1Char(' ') + box->text() + QLatin1Char('\n');
    return text + Label8->text() + QStringLiteral(" : ") + Text7->text() + QLatin1Char('\n');
}

// The comparison is with the displayed wording, so a text changed in a check must be changed here
// too. "Opens OK Can't Send" fails because the entry has to end in "Opens OK". A list without
// ports does not count as a failure.
bool Form1::allChecksPassed() const {
    for (int i = 0; i < List1->count(); ++i) {
        if (!List1->item(i)->text().endsWith(QLatin1String(" - Opens OK")))
            return false;
    }
    return Text2->text() == QLatin1String("OK") && Text3->text() == QLatin1String("OK") &&
           Text7->text() == QLatin1String("Read & Write OK");
}

void Form1::deleteOwnTemporaryFiles() {
    for (const QString& name : made_)
        QFile::remove(name);
    made_.clear();
}

void Form1::closeEvent(QCloseEvent* event) {
    deleteOwnTemporaryFiles();
    QWidget::closeEvent(event);
}

} // namespace lumvo::diagnose
