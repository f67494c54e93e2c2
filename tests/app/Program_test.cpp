// The program put together: first start on a fresh program folder, the second start, the migration of the
// transfer modes, the command line carried out, and the shutdown.
#include "app/Program.h"
#include "app/TerminalStartup.h"
#include "app/TerminationSignal.h"
#include "app/WindowCloser.h"
#include "app/frmLogFile.h"
#include "app/frmTerminal.h"
#include "app/frmVisibleCNC.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/FolderFileLists.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/frmTip.h"
#include "ftp/FtpCommandLine.h"
#include "ftp/FtpProgram.h"
#include "machines/MachineProfile.h"
#include "platform/FakeSerialPort.h"
#include "platform/IniFile.h"
#include "platform/Presence.h"
#include "platform/ProgramFolders.h"
#include "platform/TitledWindows.h"
#include "seriallink/Reception.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <unistd.h>

using namespace lumvo;
using platform::Answer;
using platform::IniFile;
using namespace std::chrono_literals;

namespace {

// Handed to GetSettingX as the default, so that a key absent from the settings file reads
// differently from one stored empty. The mode migration test needs both: machine 2 must read ""
// and machine 4 must read this value.
const QString missing = QStringLiteral("(missing)");

// Reads the settings anew on each call, so a check made after a start or a shutdown sees what is
// stored at that moment.
QString machineKey(int machine, const QString& key) {
    return GetSettingX(machineSectionName(machine), key, missing);
}

// A port whose close does not take while it is stuck (a driver that hangs on a lost USB adapter).
class StuckPort final : public platform::SerialPort {
public:
    // The line looks idle and ready: no bytes wait on either side, both control signals are on and
    // writes succeed. Closing is thus the one operation of this port that can hold the program up.
    int inputCount() const override { return 0; }
    void clearInput() override {}
    int outputCount() const override { return 0; }
    void clearOutput() override {}
    bool cts() const override { return true; }
    bool dsr() const override { return true; }
    bool write(const QByteArray&, QString* = nullptr) override { return true; }
    QByteArray readAll() override { return {}; }

    // Stays true through the whole test that uses the port, so the shutdown can get past it by the
    // operator's answer and not by a late close.
    bool stuck = true;
    int closeAttempts = 0;

protected:
    bool openDevice(QString*) override {
        open_ = true;
        return true;
    }
    // A failed close reports nothing here. While the port is stuck, open_ keeps its value, and a
    // caller learns of the failure because deviceOpen() still answers true afterwards.
    void closeDevice() override {
        ++closeAttempts;
        if (!stuck)
            open_ = false;
    }
    bool applyLine(QString*) override { return true; }
    bool deviceOpen() const override { return open_; }
    void beginTransfer() override {}
    void stopTransfer() override {}

private:
    bool open_ = false;
};

// Each test makes its programs as locals, so they are destroyed before the fixture's members,
// which they use through the settings file, the prompts and the ended counter. The folder is
// declared first and so outlives the clock and the prompts.
class ProgramTest : public ::testing::Test {
protected:
    // A program on the fake port; the settings file says the first start has been done unless told.
    std::unique_ptr<Program> makeProgram(std::unique_ptr<platform::SerialPort> port = nullptr) {
        // Ownership of the port passes through the options to the program. A test that supplies
        // its own port must keep its own pointer, because fakePort is then left as it was.
        Program::Options options;
        if (port) {
            options.port = std::move(port);
        } else {
            auto fake = std::make_unique<platform::FakeSerialPort>();
            // A plain pointer into a port the program owns. It is good only while that program
            // lives, and each further makeProgram() without a port turns it to the newest one, so
            // a test with two programs reads the port of the second.
            fakePort = fake.get();
            options.port = std::move(fake);
        }
        // Answers yes to whatever program is looked for, so the result does not depend on what is
        // installed on the machine running the tests.
        options.findProgram = [](const QString&) { return true; };
        auto program = std::make_unique<Program>(std::move(options));
        // The lambda writes into the fixture, which is allowed because the program is destroyed
        // first. Tests of the shutdown expect the count to be 1; a command-line send, which ends
        // without a shutdown, leaves it at 0.
        QObject::connect(program.get(), &Program::ended, [this] { ++ended; });
        return program;
    }
    // Call this before start(). With the key stored the start skips the question about which
    // machines to show; without it a test must have a ModalDriver step ready for that dialog.
    void setUpBefore() { SaveSettingX("Settings", "RunBefore", "Yes"); }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    platform::FakeSerialPort* fakePort = nullptr;
    int ended = 0;
};

// ---- first start ----

TEST_F(ProgramTest, FirstStartWritesMachinesOneToEightThroughTheSettingsDialogAndAsksWhichToShow) {
    // The steps are queued before start(), because start() runs the dialog modally and returns
    // only after it has closed. The locals filled in by the step are checked afterwards.
    test::ModalDriver driver;
    QString title;
    QString shownInstruction;
    // Starts out as true so that the check below fails if the step never ran, instead of passing
    // on an untouched value.
    bool quitOffered = true;
    driver.then([&](QWidget* dialog) {
        auto* visible = qobject_cast<frmVisibleCNC*>(dialog);
        ASSERT_NE(visible, nullptr);
        title = visible->windowTitle();
        // A hidden label leaves shownInstruction empty, and the comparison with the title then
        // fails. Reading the text alone would not show whether the operator can see it.
        if (visible->instruction()->isVisible())
            shownInstruction = visible->instruction()->text();
        quitOffered = visible->Command2()->isEnabled();
        visible->deselectAll(); // leaves machine 1 ticked
        // List rows count from 0, so row 4 is machine 5. Together with machine 1 it gives the two
        // machines expected as "-1" in the visibility loop below.
        visible->List1()->item(4)->setCheckState(Qt::Checked);
        visible->Command1()->click();
    });
    auto program = makeProgram();
    // The counter is static and earlier settings writes have already raised it, so only its
    // difference across start() means anything.
    const quint64 replaces = IniFile::fileReplaces();
    // An empty result means the program goes on running. A start that ends the program returns its
    // exit status instead, as the command line tests show.
    EXPECT_EQ(program->start(QString()), std::nullopt);
    EXPECT_EQ(IniFile::fileReplaces() - replaces, 1u); // all of the first run's settings in one write
    EXPECT_TRUE(driver.allStepsDone());
    EXPECT_EQ(title, "Decide How Many CNC's To Start With - You Can Change Anytime");
    EXPECT_EQ(shownInstruction, title); // the title bar may cut it; the window shows it whole
    EXPECT_FALSE(quitOffered);

    EXPECT_EQ(GetSettingX("Settings", "RunBefore", missing), "Yes");
    EXPECT_NE(GetSettingX("Settings", "UpdateDataSendMode", missing), missing);
    // Every key the settings dialog shows holds the catalogue's default for that machine.
    int compared = 0;
    for (int n = 1; n <= 8; ++n) {
        for (const MachineKeyInfo& key : machineKeys()) {
            // Keys outside the dialog and keys not stored are passed over, and the two extension
            // families are left to the loop further down, which expects fixed values for them.
            // Because absent keys are skipped, the count of compared keys has to be checked as
            // well.
            if (key.dialogDefaultKind == DefaultKind::NotInDialog || machineKey(n, key.name) == missing ||
                key.name.startsWith("SendExtension") || key.name.startsWith("ReceiveExtension"))
                continue;
            ++compared;
            EXPECT_EQ(machineKey(n, key.name), machineKeyDefault(key.name, MachineReader::SettingsDialog, {n}))
                << "Machine" << n << " " << qPrintable(key.name);
        }
        for (const char* family : {"SendExtension", "ReceiveExtension"}) {
            EXPECT_EQ(machineKey(n, QString(family) + "1"), "TXT");
            EXPECT_EQ(machineKey(n, QString(family) + "Type1"), "CNC File");
            EXPECT_EQ(machineKey(n, QString(family) + "2"), "NC");
            EXPECT_EQ(machineKey(n, QString(family) + "Type2"), "NC File");
        }
        EXPECT_EQ(machineKey(n, "Alias"), machineSectionName(n));
        EXPECT_NE(machineKey(n, "iBaudrate"), missing);
        EXPECT_NE(machineKey(n, "KeepAlive"), missing);
    }
    // Guards against a loop that skipped nearly everything: more than 480 comparisons over 8
    // machines means more than 60 keys per machine on average.
    EXPECT_GT(compared, 8 * 60);
    // Machines 9 to 64 get their name and their visibility, nothing else.
    for (int n = 9; n <= 64; ++n) {
        EXPECT_EQ(machineKey(n, "Alias"), machineSectionName(n));
        EXPECT_EQ(machineKey(n, "iBaudrate"), missing);
    }
    for (int n = 1; n <= 64; ++n)
        EXPECT_EQ(machineKey(n, "Visible"), n == 1 || n == 5 ? "-1" : "0") << n;

    frmTerminal& window = program->terminal();
    EXPECT_TRUE(window.isVisible());
    // The two lists differ in purpose: cmbCNC holds all 64 machines, while cmbCNCVisible holds the
    // ticked ones. Positions in the second are therefore not machine numbers: index 1 is machine 5
    // here.
    EXPECT_EQ(window.controls().cmbCNC->count(), 64);
    ASSERT_EQ(window.controls().cmbCNCVisible->count(), 2);
    EXPECT_EQ(window.controls().cmbCNCVisible->itemText(1), "Machine5");
    EXPECT_EQ(window.controls().cmbCNCVisible->currentIndex(), 0);
    EXPECT_EQ(programState().machineSection, "Machine1");
    EXPECT_EQ(window.windowTitle(), "Lumvo");
    EXPECT_EQ(GetSettingX("Settings", "FontName", missing), "Courier New");
    EXPECT_TRUE(prompts.seen().empty()) << qPrintable(prompts.lastText());
}

TEST_F(ProgramTest, OnAFreshProgramFolderTheOpenDialogFirstShowsTheSampleProgram) {
    test::ModalDriver driver;
    // Accepts the machine question as it stands, without changing a tick, so the first start runs
    // to its end and leaves complete profiles behind.
    driver.then([](QWidget* dialog) { qobject_cast<frmVisibleCNC*>(dialog)->Command1()->click(); });
    auto program = makeProgram();
    program->start(QString());
    for (const char* purpose : {"*", "SendDirectory", "ReceiveDirectory"}) {
        SCOPED_TRACE(purpose);
        // An empty answer is the operator cancelling. It is queued before the dialog is asked for,
        // and the request is still recorded, which is where the filter is read from.
        prompts.answerFiles({});
        program->terminal().OpenCNCFile(purpose, "Open CNC File");
        // The entry the dialog opens on: a description, then patterns that take the sample and text files.
        const QString first = prompts.fileRequests.back().filter.section(";;", 0, 0);
        // Takes the patterns out of the first filter entry. From "Name (*.A *.b)" the section
        // after the first bracket is "*.A *.b)", and chopping one character leaves "*.A *.b",
        // which is split at the blanks below.
        const QString patterns = first.section('(', 1).chopped(1);
        EXPECT_FALSE(first.startsWith('(')) << first.toStdString();
        // The names differ in the case of their extensions on purpose. The expressions are built
        // without a case-insensitive option, so O1000.nc and O1000.NC must each be taken by some
        // pattern of the entry.
        for (const char* name : {"O1000.TXT", "O1000.nc", "O1000.NC", "part.txt"}) {
            bool shown = false;
            for (const QString& pattern : patterns.split(' '))
                shown =
                    shown ||
                    QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch();
            EXPECT_TRUE(shown) << name << " under " << first.toStdString();
        }
    }
}

TEST_F(ProgramTest, OnAFreshProgramFolderTheFtpWindowListsTheSampleProgramOnBothPanes) {
    test::ModalDriver driver;
    driver.then([](QWidget* dialog) { qobject_cast<frmVisibleCNC*>(dialog)->Command1()->click(); });
    auto program = makeProgram();
    program->start(QString());
    folder.write("O1000.TXT", "%\nO1000\nM30\n%\n"); // as the program folder is seeded
    // Each command line ends with the path of the settings file, added when it is parsed. Machines
    // 1 and 8 are the first and last that the first start gives a full profile, so both ends of
    // that range are tried.
    for (const char* command : {"?!?1?U?", "?!?1?D?", "?!?8?U?"}) {
        SCOPED_TRACE(command);
        const ftp::ParsedCommandLine parsed = ftp::parseFtpCommandLine(command + TheIni());
        ASSERT_EQ(parsed.outcome, ftp::ParsedCommandLine::Outcome::Run);
        // The filter the window opens on, as the FTP program takes it from the machine.
        const QString filter = ftp::fileFilterFor(parsed.values);
        // The filter must work in two places that apply it separately: the listing of a folder on
        // disk and the test of a single file name.
        EXPECT_TRUE(listFiles(platform::programFolder(), filter).contains("O1000.TXT")) << filter.toStdString();
        EXPECT_TRUE(ftp::passesFilter("O1000.TXT", filter)) << filter.toStdString();
    }
}

TEST_F(ProgramTest, TheFirstRunMachineWindowAndTheCompareWindowOpenCentredOnTheirOwner) {
    const auto centreOf = [](const QWidget* window) { return window->frameGeometry().center(); };
    // Allows a distance of 2 in x and y together, since the centre of a rectangle is rounded to a
    // whole pixel. A window off by (1, 1) passes and one off by (2, 1) fails.
    const auto expectNear = [](QPoint shown, QPoint wanted, const char* what) {
        EXPECT_LE((shown - wanted).manhattanLength(), 2)
            << what << " at " << shown.x() << "," << shown.y() << ", wanted " << wanted.x() << "," << wanted.y();
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    test::ModalDriver driver;
    // The main window is not shown yet at the first start: the middle of the screen.
    driver.then([&](QWidget* dialog) {
        EXPECT_TRUE(screen.contains(dialog->frameGeometry()));
        expectNear(centreOf(dialog), screen.center(), "machine window");
        qobject_cast<frmVisibleCNC*>(dialog)->Command1()->click();
    });
    auto program = makeProgram();
    program->start(QString());
    frmTerminal& window = program->terminal();
    window.showNormal();
    // Off the middle of the screen, with room around it for the compare window's least size.
    QRect owner(QPoint(), screen.size() / 2);
    // The offset of (30, 20) is a distance of 50 against the 2 allowed. A compare window centred
    // on the screen instead of on its owner would therefore be caught.
    owner.moveCenter(screen.center() + QPoint(30, 20));
    window.setGeometry(owner);
    // Window sizes are stored at 15 units to the pixel, so a third of a screen 1920 wide, 640
    // pixels, is stored as 9600.
    SaveSettingX("Settings", "CFormW", QString::number(screen.width() / 3 * 15));
    SaveSettingX("Settings", "CFormH", QString::number(screen.height() / 3 * 15));
    // Queued on the driver that already served the machine window. The check of allStepsDone() at
    // the end therefore covers both dialogs.
    driver.then([&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "frmFileCompare");
        expectNear(centreOf(dialog), centreOf(&window), "compare window");
        dialog->close();
    });
    window.findChild<QAction*>("mnuFC")->trigger();
    EXPECT_TRUE(driver.allStepsDone());
}

TEST_F(ProgramTest, SecondStartShowsNoDialogAndLeavesTheSettingsFileAsItWas) {
    {
        // The inner scope destroys the first program and its driver before the second start, so
        // the two never share the settings or the dialogs.
        test::ModalDriver driver;
        driver.then([](QWidget* dialog) { qobject_cast<frmVisibleCNC*>(dialog)->Command1()->click(); });
        auto first = makeProgram();
        first->start(QString());
    }
    const QByteArray before = folder.read("lumvo-settings.ini");
    // The program state is shared by the whole process. A second start in the same process must
    // find it as a new process would, or the first run's values would hide what is read from the
    // file.
    resetProgramState();
    test::ModalDriver none; // any modal dialog now fails the test
    auto second = makeProgram();
    // Both the counter and the bytes are compared, because a file rewritten with the same content
    // would pass a comparison of bytes alone.
    const quint64 replaces = IniFile::fileReplaces();
    EXPECT_EQ(second->start(QString()), std::nullopt);
    EXPECT_EQ(IniFile::fileReplaces(), replaces);
    EXPECT_EQ(folder.read("lumvo-settings.ini"), before);
    // The first run accepted the question with the machines ticked as offered, so all 64 come back
    // as visible.
    EXPECT_EQ(second->terminal().controls().cmbCNCVisible->count(), 64);
}

TEST_F(ProgramTest, StoredWindowSizeLargerThanTheScreenComesBackInsideIt) {
    setUpBefore();
    // 1931 x 1071 pixels: what a window stored at a larger desktop font asks for on a smaller screen.
    SaveSettingX("Settings", "FormState", "0");
    // At 15 units to the pixel, 28965 is 1931 pixels and 16065 is 1071.
    SaveSettingX("Settings", "FormW", "28965");
    SaveSettingX("Settings", "FormH", "16065");
    auto program = makeProgram();
    program->start(QString());
    frmTerminal& window = program->terminal();
    QApplication::processEvents();
    ASSERT_TRUE(window.isVisible());
    // The size check at the end relies on a test screen that is no larger than the stored 1931 x
    // 1071 in either direction. On a larger screen the window would keep its stored size and the
    // frame would not fill the area.
    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // The window keeps as much of the stored size as the screen has room for.
    EXPECT_EQ(frame.size(), area.size());
}

TEST_F(ProgramTest, UnattendedFirstStartKeepsTheMachinesTickedWithoutAnyDialog) {
    test::ModalDriver none;
    // Built by hand because makeProgram() has no way to set unattended.
    Program::Options options;
    options.port = std::make_unique<platform::FakeSerialPort>();
    options.unattended = true;
    options.findProgram = [](const QString&) { return true; };
    Program program(std::move(options));
    // The file is never written, so the start ends with the status for a missing file. The
    // profiles checked below show that the first-run settings are stored even when the command
    // itself fails.
    EXPECT_EQ(program.start(QStringLiteral("?2?S?") + folder.file("none.nc")), exitMissingFile);
    for (int n : {1, 8, 64})
        EXPECT_EQ(machineKey(n, "Visible"), "-1");
    EXPECT_EQ(machineKey(8, "SendExtension1"), "TXT");
}

// ---- migration and machine list ----

TEST_F(ProgramTest, TransferModesAreConvertedOnceAndAnEmptyModeStaysEmpty) {
    // Each section is a case of its own: a mode that keeps its value, an empty one, two that
    // change (5 becomes 8 and 1 becomes 4), and a machine with no mode, which must not be given
    // one.
    folder.write("lumvo-settings.ini", "[Machine1]\nDripFeedPacketSize=0\n"
                                       "[Machine2]\nDripFeedPacketSize=\n"
                                       "[Machine3]\nDripFeedPacketSize=5\n"
                                       "[Machine4]\nAlias=Lathe\n"
                                       "[Machine5]\nDripFeedPacketSize=1\n");
    frmTerminal window;
    // The start-up steps are run on a bare window without a Program, so nothing but the step under
    // test touches the settings.
    TerminalStartup startup(window, {});
    startup.migrateTransferModes();
    const QString after[] = {"0", "", "8", missing, "4"};
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(machineKey(n, "DripFeedPacketSize"), after[n - 1]) << n;
    EXPECT_NE(GetSettingX("Settings", "UpdateDataSendMode", missing), missing);

    // After the first pass the stored marker has to hold off a second one, since a converted 4 or
    // 8 cannot be told from an old mode by its value. Equal bytes also show that the marker itself
    // is not written again.
    const QByteArray once = folder.read("lumvo-settings.ini");
    startup.migrateTransferModes();
    EXPECT_EQ(folder.read("lumvo-settings.ini"), once);
}

TEST_F(ProgramTest, MachineListNamesUnnamedMachinesAndShowsOnlyVisibleMinusOne) {
    folder.write("lumvo-settings.ini", "[Machine2]\nAlias=Lathe\nVisible=-1\n"
                                       "[Machine3]\nVisible=1\n"
                                       "[Machine4]\nVisible=yes\n"
                                       "[Machine12]\nAlias=\nVisible=0\n");
    frmTerminal window;
    TerminalStartup startup(window, {});
    startup.loadMachineList();
    QComboBox* list = window.controls().cmbCNC;
    ASSERT_EQ(list->count(), 64);
    EXPECT_EQ(list->itemText(1), "Lathe");
    EXPECT_EQ(list->itemText(11), "Machine12");
    EXPECT_EQ(machineKey(12, "Alias"), "Machine12");
    // The item data is the stored Visible value as a number. Machine 1 has no key and counts as
    // -1, machine 2 holds -1, machine 3 keeps its 1, and "yes" on machine 4 is no number and
    // becomes 0.
    const int data[] = {-1, -1, 1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->itemData(i).toInt(), data[i]) << i;
    // Loading the list selects no machine; the choice is left to a later step of the start.
    EXPECT_EQ(list->currentIndex(), -1);
}

// ---- command line ----

TEST_F(ProgramTest, CommandLineErrorsShowTheirMessageAndEndTheProgram) {
    setUpBefore();
    struct Case {
        QString line;
        QString message; // empty: ends without a message
        int status;
    };
    const QString missingFile = folder.file("gone.nc");
    // The machine numbers 0 and 65 lie just outside the range 1 to 64. A small "s" is not taken
    // for "S" and ends without a message, and a quoted path is reported with its quotes. A bare
    // path gives the first message because the file is gone; an existing one is opened, as a later
    // test shows.
    const Case cases[] = {
        {missingFile, noCncNameMessage(), exitCommandLine},
        {"\"" + missingFile + "\"", noCncNameMessage(), exitCommandLine},
        {"?3", noDirectionMessage(), exitCommandLine},
        {"?3?S", noFileMessage(), exitCommandLine},
        {"?3?s?" + missingFile, QString(), exitCommandLine},
        {"?0?S?" + missingFile, badMachineMessage(), exitCommandLine},
        {"?65?S?" + missingFile, badMachineMessage(), exitCommandLine},
        {"?3x?S?" + missingFile, badMachineMessage(), exitCommandLine},
        {"?3?S?" + missingFile, unreachableMessage(missingFile), exitMissingFile},
        {"?3?S?\"" + missingFile + "\"", unreachableMessage("\"" + missingFile + "\""), exitMissingFile},
    };
    for (const Case& c : cases) {
        // Each round stands for a process of its own, so the shared state and the recorded prompts
        // are cleared before the next program is made.
        resetProgramState();
        prompts.clear();
        auto program = makeProgram();
        EXPECT_EQ(program->start(c.line), c.status) << qPrintable(c.line);
        EXPECT_FALSE(program->terminal().isVisible()) << qPrintable(c.line);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompts.seen().empty()) << qPrintable(c.line);
        } else {
            // Asserted and not merely expected, because back() on an empty list two lines down
            // would be undefined.
            ASSERT_EQ(prompts.seen().size(), 1u) << qPrintable(c.line);
            EXPECT_EQ(prompts.lastText(), c.message);
            EXPECT_EQ(prompts.seen().back().icon, platform::Icon::Critical);
        }
        EXPECT_TRUE(fakePort->wire().isEmpty());
    }
}

TEST_F(ProgramTest, SendCommandSendsTheFileWithNoWindowForTheGivenMachineAndEnds) {
    setUpBefore();
    SaveSettingX("Machine3", "KeepAlive", "0");
    folder.write("part.nc", "%\nO1000\nG01 X10.\nM30\n%\n");
    auto program = makeProgram();
    // The text before the first question mark does not matter to the result: machine 3 is chosen,
    // the file is sent and the start returns a status instead of leaving the program running.
    EXPECT_EQ(program->start("quillon?3?S?" + folder.file("part.nc")), exitOk);
    fakePort->settle();
    const QByteArray wire = fakePort->wire();
    for (const char* line : {"O1000", "G01 X10.", "M30"})
        EXPECT_TRUE(wire.contains(line)) << line << " in " << wire.constData();
    EXPECT_FALSE(program->terminal().isVisible());
    EXPECT_EQ(programState().machineSection, "Machine3");
    EXPECT_EQ(program->terminal().windowTitle(), "Lumvo3");
    EXPECT_FALSE(fakePort->isOpen()); // machine 3 does not keep its port open
    EXPECT_EQ(ended, 0);              // the program ends at once: no shutdown ran
    // A normal shutdown stores LastCNC. Its absence shows that a send for machine 3 does not
    // change which machine the operator finds at the next start.
    EXPECT_EQ(GetSettingX("Settings", "LastCNC", missing), missing);
    EXPECT_TRUE(prompts.seen().empty()) << qPrintable(prompts.lastText());
}

TEST_F(ProgramTest, SendCommandThatCannotSendEndsWithAFailure) {
    setUpBefore();
    folder.write("part.nc", "G01 X10.\n");
    // A default answer serves however many boxes the failed send puts up, so the test depends on
    // the message being among them and not on their number.
    prompts.setDefaultAnswer(Answer::Ok);
    auto program = makeProgram();
    // The fake port exists only once makeProgram() has run, and the send happens inside start(),
    // so the failure has to be set between the two.
    fakePort->failOpening("the adapter is gone");
    EXPECT_EQ(program->start("?1?S?" + folder.file("part.nc")), exitTransferFailed);
    EXPECT_TRUE(prompts.texts().contains("the adapter is gone")) << qPrintable(prompts.texts().join('|'));
    EXPECT_TRUE(fakePort->wire().isEmpty());

    // An empty program is no successful send either.
    resetProgramState();
    prompts.clear();
    folder.write("empty.nc", "");
    auto second = makeProgram();
    EXPECT_EQ(second->start("?1?S?" + folder.file("empty.nc")), exitTransferFailed);
}

TEST_F(ProgramTest, SendCommandStoppedFromOutsideEndsWithAFailure) {
    setUpBefore();
    SaveSettingX("Machine1", "Handshaking", "2"); // RTS/CTS: the send waits for CTS before the data
    folder.write("part.nc", "G01 X10.\n");
    auto program = makeProgram();
    fakePort->setCts(false);
    // start() does not return while the send waits, so the request has to come from inside its
    // event processing. An interval of 0 makes the timer fire whenever events are handled.
    QTimer stopper; // SIGTERM while the send waits
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        // Holds the request back until the send has begun, so that the waiting transfer is
        // interrupted and not the start before it. The timer is stopped first, so the request is
        // made once.
        if (programState().transferMode == 0) {
            stopper.stop();
            program->requestClose();
        }
    });
    stopper.start();
    EXPECT_EQ(program->start("?1?S?" + folder.file("part.nc")), exitTransferFailed);
    fakePort->settle();
    EXPECT_FALSE(fakePort->wire().contains("G01"));
    EXPECT_EQ(ended, 0);
}

TEST_F(ProgramTest, SendCommandForAMachineThatMustBeMadeReadyAsksOnceThenSends) {
    setUpBefore();
    SaveSettingX("Machine2", "RemoteDeviceOnline", "1");
    folder.write("part.nc", "G01 X10.\n");
    // One answer is queued, and the comparison with a list of exactly one text proves that the
    // question came once.
    prompts.answer(Answer::Ok);
    auto program = makeProgram();
    EXPECT_EQ(program->start("?2?S?" + folder.file("part.nc")), exitOk);
    EXPECT_EQ(prompts.texts(), QStringList{"Get CNC Ready Then Click OK"});
    fakePort->settle();
    EXPECT_TRUE(fakePort->wire().contains("G01 X10."));
}

TEST_F(ProgramTest, OpenAndReceiveCommandsShowTheWindowAndReachTheirTargetsOrSayTheyAreMissing) {
    setUpBefore();
    folder.write("part.nc", "G01\n");
    const QString file = folder.file("part.nc");
    {
        auto program = makeProgram();
        EXPECT_EQ(program->start("?2?O?" + file), std::nullopt);
        EXPECT_TRUE(program->terminal().isVisible());
        EXPECT_EQ(programState().machineSection, "Machine2");
        // The file is opened in the editor with index 1; index 0 is the one a start without a file
        // already has.
        EXPECT_EQ(program->terminal().controls().txtTerm.value(1)->Text(), "G01\n");
        EXPECT_TRUE(prompts.seen().empty());
    }
    resetProgramState();
    // The lambdas hold this list by reference, so it is declared before the programs that keep
    // them and is destroyed after them.
    QStringList calls;
    auto program = makeProgram();
    // The targets are replaced between makeProgram() and start(), since start() carries the
    // command out. The new-window target is recorded too, so that a call to the wrong one would
    // appear in the list.
    program->commandLineTargets().fileAlreadyOpen = [&](const QString& f) { calls << "already " + f; };
    program->commandLineTargets().openFileInNewWindow = [&](const QString& f) { calls << "new " + f; };
    program->commandLineTargets().receiveFileToDisk = [&](bool all, const QString& f) {
        calls << QStringLiteral("receive %1 ").arg(all) + f;
    };
    // The quotes around the path are taken off before the target gets it, as the recorded call
    // shows.
    EXPECT_EQ(program->start("\"" + file + "\""), std::nullopt);
    EXPECT_TRUE(program->terminal().isVisible());
    EXPECT_EQ(calls, QStringList{"already " + file});
    resetProgramState();
    calls.clear();
    auto receiving = makeProgram();
    receiving->commandLineTargets().receiveFileToDisk = [&](bool all, const QString& f) {
        calls << QStringLiteral("receive %1 ").arg(all) + f;
    };
    EXPECT_EQ(receiving->start("?4?R?" + file), std::nullopt);
    // The 0 is the flag "all" written as a number: the command asks for a single file and not for
    // everything.
    EXPECT_EQ(calls, QStringList{"receive 0 " + file});
    EXPECT_EQ(programState().machineSection, "Machine4");
}

// ---- shutdown ----

TEST_F(ProgramTest, SigtermEndsTheProgramWhileADialogOfTheStartIsOpen) {
    // The first start's question is open when the signal comes; nobody answers it.
    test::ModalDriver driver;
    bool dialogClosed = false;
    driver.then([&](QWidget* dialog) {
        // The dialog may be destroyed while events are being processed, and a guarded pointer then
        // turns null. A plain pointer would be read after its object had gone.
        QPointer<QWidget> open(dialog);
        ::kill(::getpid(), SIGTERM);
        QDeadlineTimer deadline(30000);
        while (open && open->isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        dialogClosed = !open || !open->isVisible();
    });
    auto program = makeProgram();
    // Has to exist before start(), because the signal is sent from the dialog step inside it. With
    // no handler in place SIGTERM would end the test process itself.
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, program.get(), &Program::requestClose);
    EXPECT_EQ(program->start(QString()), std::nullopt);
    EXPECT_TRUE(dialogClosed);
    // start() returns before the shutdown has been carried out. The ended signal comes from later
    // events, so the loop goes on handling them, with a limit in case it never arrives.
    QDeadlineTimer deadline(30000);
    while (ended == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(program->exitStatus(), exitOk);
}

TEST_F(ProgramTest, ShutdownAsksAboutAChangedEditorFirstAndCancelKeepsTheProgramRunning) {
    setUpBefore();
    auto program = makeProgram();
    program->start(QString());
    frmTerminal& window = program->terminal();
    folder.write("part.nc", "G00\n");
    const QString saved = folder.file("part.nc");
    ASSERT_TRUE(program->editorWindows().openFileInNewWindow(saved));
    platform::EditControl* editor = window.controls().txtTerm.value(1);
    editor->ReplaceWholeText("G01 X1.\n");
    ASSERT_TRUE(editor->Modified());
    // The port is opened so that the check after Cancel can tell whether the shutdown had already
    // begun to close it.
    fakePort->setOpen(true);

    prompts.answer(Answer::Cancel);
    // QWidget::close() returns false when the close event is refused, which is how Cancel shows
    // here.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(prompts.lastText(), "The text in [" + saved + "] has changed.\nDo you want to save the changes?");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(editor->Text(), "G01 X1.\n");
    EXPECT_TRUE(fakePort->isOpen()); // asked before the port was touched
    EXPECT_EQ(GetSettingX("Settings", "LastCNC", missing), missing);
    EXPECT_EQ(ended, 0);

    prompts.answer(Answer::Yes);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(folder.read("part.nc"), "G01 X1.\n");
    EXPECT_FALSE(fakePort->isOpen());
    // LastCNC holds a position counted from 0 and not a machine number, so "0" stands for machine
    // 1.
    EXPECT_EQ(GetSettingX("Settings", "LastCNC", missing), "0");
    EXPECT_EQ(GetSettingX("Settings", "FormState", missing), "0");
    EXPECT_EQ(ended, 1);
}

TEST_F(ProgramTest, ShutdownWithNoDiscardsTheChangesAndWritesEveryMachinesVisibility) {
    setUpBefore();
    SaveSettingX("Machine7", "Visible", "0");
    auto program = makeProgram();
    program->start(QString());
    frmTerminal& window = program->terminal();
    window.controls().txtTerm.value(0)->ReplaceWholeText("G02\n");
    // A file this run made goes at exit; another instance's file of the same kind stays.
    folder.write("temp/dncother.tmp", "live");
    // Both files lie in the temp folder and begin with "dnc". The clean-up must therefore go by
    // the names this run was given; clearing by prefix would delete a file that another running
    // instance still uses.
    const QString mine = GetTempName("dnc");
    ASSERT_FALSE(mine.isEmpty());

    prompts.answer(Answer::No);
    const quint64 replaces = IniFile::fileReplaces();
    EXPECT_TRUE(window.close());
    EXPECT_EQ(IniFile::fileReplaces() - replaces, 1u); // everything the shutdown stores in one write
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_EQ(folder.read("temp/dncother.tmp"), "live");
    for (int n = 1; n <= 64; ++n)
        EXPECT_EQ(machineKey(n, "Visible"), n == 7 ? "0" : "-1") << n;
    // The test never stored these two keys, so their presence shows that the shutdown writes out
    // values in use even when they were never changed.
    EXPECT_EQ(GetSettingX("Settings", "mainTextForeColor", missing), "65280");
    EXPECT_EQ(GetSettingX("Settings", "intelliCodeFile", missing), "fanuc.itc");
}

TEST_F(ProgramTest, AShutdownThatChangesNoSettingWritesNothing) {
    setUpBefore();
    {
        // The first run is closed properly, not just destroyed, because the shutdown is what puts
        // its settings in the file. Only then can the second shutdown find nothing to change.
        auto first = makeProgram();
        first->start(QString());
        ASSERT_TRUE(first->terminal().close());
    }
    const QByteArray before = folder.read("lumvo-settings.ini");
    resetProgramState();
    auto second = makeProgram();
    second->start(QString());
    // Taken after the start, so that only the writes of the shutdown are counted.
    const quint64 replaces = IniFile::fileReplaces();
    ASSERT_TRUE(second->terminal().close());
    EXPECT_EQ(IniFile::fileReplaces(), replaces);
    EXPECT_EQ(folder.read("lumvo-settings.ini"), before);
}

TEST_F(ProgramTest, ClosingDuringATransferIsRefusedSilently) {
    setUpBefore();
    auto program = makeProgram();
    program->start(QString());
    // The state is set directly instead of running a transfer, since the close has only to see
    // that one is under way.
    programState().transferMode = 2;
    EXPECT_FALSE(program->terminal().close());
    EXPECT_TRUE(prompts.seen().empty());
    EXPECT_EQ(ended, 0);
    // Back to the idle value, so that the program is not destroyed in a state that claims a
    // running transfer.
    programState().transferMode = -1;
}

TEST_F(ProgramTest, AnOutsideRequestToEndCancelsAnOpenDialogThenClosesTheNormalWay) {
    setUpBefore();
    auto program = makeProgram();
    program->start(QString());
    test::ModalDriver driver;
    // The step makes the request and does not touch the dialog. The dialog can close only because
    // requestClose() cancels it, and trigger() returns after that.
    driver.then([&](QWidget*) { program->requestClose(); }); // SIGTERM while the chooser is open
    program->terminal().controls().menuItems.value("mnuSwapCNC1")->trigger();
    // Measured in real time and not on the fixture's virtual clock, so the loop ends after ten
    // seconds even if the request is lost.
    QDeadlineTimer deadline(10000);
    while (ended == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(program->terminal().isVisible());
    EXPECT_EQ(GetSettingX("Settings", "LastCNC", missing), "0");
}

TEST_F(ProgramTest, APortThatWillNotCloseIsOfferedAbortRetryIgnoreEveryTenSeconds) {
    setUpBefore();
    auto port = std::make_unique<StuckPort>();
    // The program takes the port over, so this pointer is kept to open it and to look at its
    // state.
    StuckPort* stuck = port.get();
    auto program = makeProgram(std::move(port));
    program->start(QString());
    stuck->setOpen(true);
    frmTerminal& window = program->terminal();

    // The times come from the virtual clock. One wait of ten seconds has to pass before the box
    // appears, hence at least 10 and less than 11.
    const auto t0 = clock.monotonic();
    prompts.answer(Answer::Abort);
    EXPECT_FALSE(window.close());
    ASSERT_EQ(prompts.texts(), QStringList{"Port Cannot Be Closed"});
    EXPECT_EQ(prompts.seen().back().buttons, platform::Buttons::AbortRetryIgnore);
    EXPECT_GE(clock.monotonic() - t0, 10s);
    EXPECT_LT(clock.monotonic() - t0, 11s);
    EXPECT_TRUE(stuck->isOpen());
    EXPECT_EQ(GetSettingX("Settings", "LastCNC", missing), missing); // Abort: nothing written
    EXPECT_EQ(ended, 0);

    prompts.clear();
    const auto t1 = clock.monotonic();
    // The answers are used in the order they are queued. Retry starts another wait of ten seconds,
    // which brings the total to at least 20, and Ignore then lets the shutdown finish and store
    // its settings with the port still open.
    prompts.answer(Answer::Retry);
    prompts.answer(Answer::Ignore);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(prompts.texts(), (QStringList{"Port Cannot Be Closed", "Port Cannot Be Closed"}));
    EXPECT_GE(clock.monotonic() - t1, 20s);
    EXPECT_EQ(GetSettingX("Settings", "LastCNC", missing), "0");
    EXPECT_EQ(ended, 1);
}

TEST_F(ProgramTest, ShutdownAsksTheNodeMonitorOfItsOwnSessionToCloseThroughItsLocalSocket) {
    setUpBefore();
    // The node monitor is another process; here its presence socket answers from a thread of its own. The
    // same user's monitor on another display answers beside it and is left alone.
    QThread monitorThread;
    // Created without a parent, because an object with a parent cannot be moved to another thread.
    // Nothing else deletes these two, so the test does it at the end, in their own thread.
    auto* monitor = new platform::PresenceServer;
    auto* otherSession = new platform::PresenceServer;
    monitor->moveToThread(&monitorThread);
    otherSession->moveToThread(&monitorThread);
    monitorThread.start();
    // Atomic because the handlers run in the monitor's thread while the test thread reads the
    // counts.
    std::atomic<int> closes{0};
    std::atomic<int> otherCloses{0};
    QObject::connect(
        monitor, &platform::PresenceServer::closeRequested, monitor, [&] { ++closes; }, Qt::DirectConnection);
    QObject::connect(
        otherSession, &platform::PresenceServer::closeRequested, otherSession, [&] { ++otherCloses; },
        Qt::DirectConnection);
    bool listening = false;
    // Listening is started in the thread the servers live in, which has to serve their
    // connections. The blocking call makes sure that the result is in place before it is checked
    // and that both sockets answer before the shutdown looks for them.
    QMetaObject::invokeMethod(
        monitor,
        [&] {
            // The second server differs only in its session name, so a shutdown that looked for
            // the monitor without regard to the session could reach it and would raise
            // otherCloses.
            listening = monitor->listen(platform::nodeMonitorPresence()) &&
                        otherSession->listen(platform::nodeMonitorPresence(platform::desktopSession() + "-other"));
        },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(listening);

    auto program = makeProgram();
    program->start(QString());
    EXPECT_TRUE(program->terminal().close());
    // The monitor answers first and closes in its own time.
    for (QDeadlineTimer limit(5000); closes == 0 && !limit.hasExpired();)
        QThread::msleep(5);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(otherCloses, 0);

    // The servers are deleted before the thread is told to quit. After that its event loop would
    // no longer take the call, and the blocking wait would not return.
    QMetaObject::invokeMethod(
        monitor,
        [monitor, otherSession] {
            delete monitor;
            delete otherSession;
        },
        Qt::BlockingQueuedConnection);
    monitorThread.quit();
    monitorThread.wait();
    // With both servers gone there is no one to ask, and EndTask answers false.
    EXPECT_FALSE(program->startup().EndTask(platform::nodeMonitorPresence()));
}

TEST_F(ProgramTest, SettingsThatCannotBeWrittenAreWarnedAtTheLoadAndToldOnTheStatusLineAtTheShutdown) {
    setUpBefore();
    // Made read-only after setUpBefore(), which still has to write to the file.
    ASSERT_TRUE(QFile::setPermissions(TheIni(), QFile::ReadOwner | QFile::ReadUser));
    const QByteArray before = folder.read("lumvo-settings.ini");
    test::ModalDriver driver;
    QString warning;
    driver.then([&](QWidget* dialog) {
        auto* tip = qobject_cast<frmTip*>(dialog);
        ASSERT_NE(tip, nullptr);
        warning = tip->Text1->toPlainText();
        tip->cmdOK->click();
    });
    auto program = makeProgram();
    ASSERT_EQ(program->start(QString()), std::nullopt);
    EXPECT_EQ(driver.dialogsSeen(), 1);
    EXPECT_EQ(warning, programState().settingsWarningText);

    // The shutdown ends without a box to answer.
    EXPECT_TRUE(program->terminal().close());
    // Still the one dialog from the start. The warning is not repeated in a box at the end,
    // because a shutdown may have no one to answer it; the status line carries the message
    // instead.
    EXPECT_EQ(driver.dialogsSeen(), 1);
    EXPECT_TRUE(prompts.seen().empty()) << qPrintable(prompts.lastText());
    const QString status = program->terminal().statusText().trimmed();
    EXPECT_TRUE(status.startsWith("Settings Not Saved: ")) << qPrintable(status);
    EXPECT_TRUE(status.contains("read-only")) << qPrintable(status);
    EXPECT_EQ(folder.read("lumvo-settings.ini"), before);
}

TEST_F(ProgramTest, ShutdownReportsEveryMachineWhoseWirelessDncWindowIsOpen) {
    setUpBefore();
    SaveSettingX("Machine3", "Alias", "Lathe");
    SaveSettingX("Machine9", "Alias", "Mill");
    // The wireless DNC program's windows: machine 9's and machine 3's, and one titled for the wrong number.
    class OpenWindows final : public platform::TitledWindows {
    public:
        // A window counts for a machine when its title joins that machine's alias and number.
        // "Lathe-DNC4" is present, but machine 4 is not called Lathe, so it must not lead to a
        // report.
        bool exists(const QString& title) override {
            return title == "Mill-DNC9" || title == "Lathe-DNC3" || title == "Lathe-DNC4";
        }
        bool close(const QString&) override { return false; }
    };
    // Built by hand because makeProgram() has no way to pass in the outside windows.
    Program::Options options;
    options.port = std::make_unique<platform::FakeSerialPort>();
    options.findProgram = [](const QString&) { return true; };
    options.outsideWindows = std::make_unique<OpenWindows>();
    Program program(std::move(options));
    ASSERT_EQ(program.start(QString()), std::nullopt);
    prompts.clear();
    prompts.answer(Answer::Ok);
    prompts.answer(Answer::Ok);
    EXPECT_TRUE(program.terminal().close());
    // The reports follow the machine numbers, 3 before 9, whatever the order in which the windows
    // were listed.
    EXPECT_EQ(prompts.texts(), (QStringList{"DNC Session Active To Lathe", "DNC Session Active To Mill"}));
    for (const auto& seen : prompts.seen())
        EXPECT_EQ(seen.icon, platform::Icon::Information);
}

// ---- menus ----

TEST_F(ProgramTest, LanguageSetupFollowsLanguageSupportAndTheNewMenuItemsOpenTheirDialogs) {
    setUpBefore();
    {
        auto program = makeProgram();
        program->start(QString());
        EXPECT_FALSE(program->terminal().controls().menuItems.value("mnuLanguage")->isEnabled());
        EXPECT_TRUE(program->terminal().controls().menuItems.value("mnuCopyDNC2")->isEnabled());
        EXPECT_TRUE(program->terminal().controls().menuItems.value("mnuChangePassword")->isEnabled());
        test::ModalDriver driver;
        QStringList opened;
        // One step for each of the two dialogs. Rejecting a dialog is what lets the trigger() that
        // opened it return, so that the next item can be tried.
        for (int i = 0; i < 2; ++i)
            driver.then([&](QWidget* dialog) {
                opened << dialog->objectName();
                qobject_cast<QDialog*>(dialog)->reject();
            });
        program->terminal().controls().menuItems.value("mnuCopyDNC2")->trigger();
        program->terminal().controls().menuItems.value("mnuChangePassword")->trigger();
        EXPECT_EQ(opened, (QStringList{"frmCopyDNC", "frmChangePassword"}));
    }
    resetProgramState();
    // Stored before the second program is made, so that its start finds the language support
    // switched on.
    SaveSettingX("Settings", "UseLanguageSupport", "1");
    auto program = makeProgram();
    program->start(QString());
    EXPECT_TRUE(program->terminal().controls().menuItems.value("mnuLanguage")->isEnabled());
}

} // namespace

TEST_F(ProgramTest, AFileDroppedOnSendGoesOutFromDisk) {
    setUpBefore();
    folder.write("part.nc", "G1 X1\n");
    auto program = makeProgram();
    program->start(QString());
    // The drag and drop events keep only a pointer to this object, so it has to live until both
    // have been sent.
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(folder.file("part.nc"))});
    QToolButton* send = program->terminal().controls().btnToolBar.value(0);
    // The events are sent by hand, so the entering one must be sent too: its acceptance is what
    // would allow a real drop on the button.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(send, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(send, &drop);
    fakePort->settle();
    // The file has a bare line feed, and the line goes out with a carriage return before it.
    EXPECT_EQ(fakePort->wire(), "G1 X1\r\n");
}

TEST_F(ProgramTest, TheTransferLogRepeatsALoggedReceptionIntoItsFile) {
    setUpBefore();
    // One line of the log: the machine, what was done, the file and the time, separated by " - ".
    // The repeat has to get its machine and its file from this text.
    folder.write(
        "lumvo.log",
        ("Machine1 - File Received From CNC - " + folder.file("in.nc") + " - 2026-12-01 08:15:00\r\n").toUtf8());
    auto program = makeProgram();
    program->start(QString());
    test::ModalDriver driver;
    driver.then([](QWidget* dialog) {
        auto* viewer = qobject_cast<frmLogFile*>(dialog);
        ASSERT_NE(viewer, nullptr);
        // The log has one entry, so the first row is the reception to repeat. It must be the
        // current row before the button is clicked.
        viewer->lvDragDrop->setCurrentItem(viewer->lvDragDrop->topLevelItem(0));
        viewer->Command1_Click(1);
        viewer->close();
    });
    program->terminal().controls().menuItems.value("mnuLog1")->trigger();
    EXPECT_TRUE(driver.allStepsDone());
    // The reception outlives the log window that started it.
    EXPECT_TRUE(program->reception().receiving());
    // Ends the reception, so that the program is not destroyed while one is running.
    program->reception().endOnRequest();
}
