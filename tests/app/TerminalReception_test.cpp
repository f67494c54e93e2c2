// The main window around a reception: its receive commands, its layout while receiving, and back.
#include "app/Program.h"
#include "app/frmTerminal.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ProgramFolders.h"
#include "seriallink/Reception.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace lumvo;

namespace {

using MachineKeys = QList<std::pair<QString, QString>>;

// The program put together on a fake port in a program folder of its own, started with no file; machine 1 gets
// the keys given.
struct ProgramOnFakePort {
    // The members below are built before this body runs, so the folder, clock and prompts are
    // already there when the settings are written. The settings go in ahead of Program, so the
    // program finds them from its start on.
    explicit ProgramOnFakePort(const MachineKeys& machineKeys = {}) {
        SaveSettingX("Settings", "RunBefore", "Yes");
        for (const auto& [key, value] : machineKeys)
            SaveSettingX("Machine1", key, value);
        Program::Options options;
        auto port = std::make_unique<platform::FakeSerialPort>();
        // The pointer is taken before the move, since afterwards the port belongs to the options
        // and then to the program. A test feeds and inspects the port through it.
        fake = port.get();
        options.port = std::move(port);
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
        // A constructor cannot use ASSERT, so the result is kept and each test asserts on it
        // before touching the program.
        started = program->start("") == std::nullopt;
    }

    // The order matters: program is declared after the folder, clock and prompts, so it is
    // destroyed before them and never outlives what it runs on.
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    // Not owned: it points into the port handed to the program and is valid only as long as that
    // port.
    platform::FakeSerialPort* fake = nullptr;
    std::unique_ptr<Program> program;
    bool started = false;
};

} // namespace

TEST(TerminalReception, ReceiveAllShowsTheDataInTheReceiveWindowAndStopPutsTheEditorsBack) {
    ProgramOnFakePort assembled;
    ASSERT_TRUE(assembled.started);
    Program& program = *assembled.program;
    platform::FakeSerialPort& fake = *assembled.fake;
    test::ScriptedPrompts& prompts = assembled.prompts;
    frmTerminal& window = program.terminal();
    // The same button starts as Receive and becomes the stop button during a reception, so the
    // test follows its text, not a second button.
    QToolButton* receive = window.controls().btnToolBar.value(2);

    window.controls().menuItems.value("mnuReceiveAll")->trigger();
    ASSERT_TRUE(program.reception().receiving());
    EXPECT_EQ(receive->text(), "Stop !");
    EXPECT_TRUE(receive->isEnabled());
    EXPECT_FALSE(window.controls().btnToolBar.value(0)->isEnabled());
    EXPECT_FALSE(window.controls().SSTab1->isVisible());
    EXPECT_TRUE(window.controls().textboxTerm->isVisible());
    EXPECT_FALSE(window.controls().cmbCNCVisible->isEnabled());

    fake.receive("%\nO1\n");
    // The test calls the timer's handler itself to have the bytes read; it runs no event loop to
    // wait for a tick.
    program.reception().timReceiveFile_Timer();
    EXPECT_EQ(window.controls().textboxTerm->toPlainText(), "%\nO1\n");

    // The answer is queued before the click, because stopping asks about saving while click() is
    // still running.
    prompts.answer(platform::Answer::No);
    receive->click();
    EXPECT_EQ(prompts.texts(), QStringList{"Do You Want To Save File To Disk ?"});
    EXPECT_FALSE(program.reception().receiving());
    EXPECT_EQ(receive->text(), "Receive");
    EXPECT_TRUE(window.controls().SSTab1->isVisible());
    EXPECT_FALSE(window.controls().textboxTerm->isVisible());
    EXPECT_TRUE(window.controls().cmbCNCVisible->isEnabled());
    EXPECT_TRUE(window.controls().menuItems.value("mnuReceiveHeader")->isEnabled());
    EXPECT_FALSE(window.closeRefused());
}

// Receive All files what came under a temporary name first: a working folder that takes no file (read-only) is
// named with the system's reason, and nothing starts.
TEST(TerminalReception, ReceiveAllIntoAWorkingFolderThatTakesNoFileNamesItAndWhy) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder; scripts/test runs this again as an ordinary dialout user";
    ProgramOnFakePort assembled;
    ASSERT_TRUE(assembled.started);
    Program& program = *assembled.program;
    platform::FakeSerialPort& fake = *assembled.fake;
    test::ScriptedPrompts& prompts = assembled.prompts;
    const QString work = platform::workFolder();
    // Read and execute stay, so the folder can still be entered and listed; only creating a file
    // in it fails.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::ExeOwner);
    // Drops whatever was asked during the start, so the text compared below can only come from the
    // command.
    prompts.clear();
    // Taken before the command: an equal count afterwards shows that the port was not opened for a
    // reception that could not start.
    const int opened = fake.openCount();

    program.terminal().controls().menuItems.value("mnuReceiveAll")->trigger();
    // Write permission comes back before any check, so the folder can be changed again whatever
    // the checks find.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(prompts.texts(), QStringList{"Can't Make A Temporary File In " + work + "/: Permission denied"});
    EXPECT_FALSE(program.reception().receiving());
    EXPECT_EQ(fake.openCount(), opened);
    EXPECT_EQ(program.terminal().controls().btnToolBar.value(2)->text(), "Receive");
}

// The line's reads cut the data anywhere, a CR LF between its CR and its LF too: the receive window shows the
// lines as the data has them, with and without the best end-of-block display.
TEST(TerminalReception, TheReceiveWindowShowsTheLinesOfTheDataWhereverTheReadsCutThem) {
    // Each inner array element is one read. In the first case "%\r\nO1\r" ends on a CR and the
    // next read begins with its LF: the two make one line end, so O1 is followed directly by N10
    // G01 with no empty line between. In the lone CR case "M" follows the CR, and the CR ends the
    // line by itself.
    const struct {
        const char* name;
        QList<QByteArray> reads;
        const char* shown;
    } cases[] = {
        {"CR LF cut in two", {"%\r\nO1\r", "\nN10 G01\r", "\nM30\r\n"}, "%\nO1\nN10 G01\nM30\n"},
        {"CR LF whole", {"%\r\nO1\r\n", "N10 G01\r\nM30\r\n"}, "%\nO1\nN10 G01\nM30\n"},
        {"a read of a lone LF", {"O1\r", "\n", "M30\r", "\n"}, "O1\nM30\n"},
        {"lone CR", {"O1\rN10\r", "M30\r", "%"}, "O1\nN10\nM30\n%"},
        {"LF", {"O1\n", "N10\nM30\n"}, "O1\nN10\nM30\n"},
    };
    for (const char* bestEob : {"1", "0"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", best end of block " + bestEob);
            // A new program and folder for each case, so neither window text nor settings carry
            // over from the one before.
            ProgramOnFakePort assembled(MachineKeys{{"ChangeOnFly", bestEob}});
            ASSERT_TRUE(assembled.started);
            Program& program = *assembled.program;
            platform::FakeSerialPort& fake = *assembled.fake;
            test::ScriptedPrompts& prompts = assembled.prompts;
            frmTerminal& window = program.terminal();

            window.controls().menuItems.value("mnuReceiveAll")->trigger();
            ASSERT_TRUE(program.reception().receiving());
            for (const QByteArray& read : c.reads) {
                fake.receive(read);
                // One handler call per read keeps the cuts where the case puts them; queuing all
                // reads first could let them be taken as one piece.
                program.reception().timReceiveFile_Timer();
            }
            EXPECT_EQ(window.controls().textboxTerm->toPlainText().toStdString(), c.shown);
            // Ends the reception before the program is destroyed; No answers the question about
            // saving that the stop brings up.
            prompts.answer(platform::Answer::No);
            window.controls().btnToolBar.value(2)->click();
        }
    }
}
