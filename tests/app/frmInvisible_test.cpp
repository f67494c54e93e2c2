// The remote commands of the shop database program, headless against a recording main window.
#include "app/Program.h"
#include "app/frmInvisible.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "seriallink/Reception.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace lumvo;

namespace {

// Drives the remote command interpreter with command texts and compares its reply and the calls
// that reached its target. RecordingTarget answers queries from plain fields and logs each action
// as text, so one list comparison covers content, order and absence of calls. A command is fields
// parted by bars: action number, machine place, file path. The global transferMode decides whether
// a command runs or is answered BUSY, so it has to be idle before a test that expects action. The
// last test replaces the recorder with a whole Program on a fake port.
class RecordingTarget final : public RemoteCommandTarget {
public:
    // Places count from 0, so 0 to 2 are valid here: "1|2|" selects, while "1|3|" is refused.
    int visibleMachineCount() const override { return 3; }
    int visibleMachine() const override { return current; }
    // Current follows the selection. It starts at 0, and a command for place 0 is expected to log
    // no select, so a needless selection would show up as an extra call.
    void selectVisibleMachine(int place) override {
        current = place;
        calls << QStringLiteral("select %1").arg(place);
    }
    QVector<EditorSlot> editorSlots() const override { return windows; }
    SendOutcome sendWindow(int slot) override {
        calls << QStringLiteral("send window %1").arg(slot);
        return outcome;
    }
    SendOutcome sendFileNoWindow(const QString& file) override {
        calls << "send " + file;
        return outcome;
    }
    // True means only that the reception has started; the interpreter then returns an empty reply,
    // as the outcome is not known yet.
    bool receiveFileToDisk(const QString& file) override {
        calls << "receive " + file;
        return true; // under way
    }
    void fileAlreadyOpen(const QString& file) override { calls << "open " + file; }

    int current = 0;
    // The index in this list is the slot number that sendWindow gets.
    QVector<EditorSlot> windows;
    QStringList calls;
    SendOutcome outcome = SendOutcome::completed; // of every send
};

EditorSlot slot(const QString& file, bool closed = false) {
    EditorSlot s;
    s.filePath = file;
    s.closed = closed;
    return s;
}

} // namespace

TEST(RemoteCommands, EachCommandIsCarriedOutOrAnsweredWithWhyNot) {
    test::TempProgramFolder folder;
    folder.write("part.nc", "%\nO1\nM30\n%\n");
    const QString part = folder.file("part.nc");
    const QString fifo = folder.file("pipe");
    // The FIFO exists but is no regular file. An ordinary open for reading would block until a
    // writer came, so a command that opened it instead of refusing it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(folder.home()).mkdir("sub");
    const QString sub = folder.file("sub");
    // Neither this file nor the next one is created: an absent file is fine as the target of a
    // reception, but refused for a send or an open.
    const QString fresh = folder.file("new.nc");
    const QString missing = folder.file("missing.nc");
    const QString upperCase = folder.file("PART.NC");

    struct Case {
        const char* what;
        QString command;
        // -1 is idle; the rows with 1 and 2 expect BUSY.
        int transferMode;
        QVector<EditorSlot> windows;
        QByteArray reply; // "ERR" stands for any refusal
        // Compared as a whole, so an empty list demands that nothing reached the target, not even
        // a selection.
        QStringList calls;
    };
    // The rows also fix the order of the steps. "1|1|" with a missing file logs "select 1" before
    // its ERR, so the machine is selected before the file is checked, while a bad machine field
    // leaves no call at all. In the row with four windows, slot 0 has no name, slot 1 is closed
    // and slot 2 shows another file, which leaves slot 3.
    const Case cases[] = {
        {"idle send of an existing file", "1|0|" + part, -1, {}, "OK", {"send " + part}},
        {"another machine is selected first", "1|2|" + part, -1, {}, "OK", {"select 2", "send " + part}},
        {"busy during a reception", "1|0|" + part, 2, {}, "BUSY", {}},
        {"busy while the debug terminal runs", "3|0|" + part, 1, {}, "BUSY", {}},
        {"the window holding the file is sent; a closed slot naming it is passed over",
         "1|0|" + part,
         -1,
         {slot(""), slot(part, true), slot("/other.nc"), slot(part)},
         "OK",
         {"send window 3"}},
        {"a window of a name differing in case is another file",
         "1|0|" + part,
         -1,
         {slot(""), slot(upperCase)},
         "OK",
         {"send " + part}},
        {"a send of a missing file has selected its machine", "1|1|" + missing, -1, {}, "ERR", {"select 1"}},
        {"open of a missing file", "3|0|" + missing, -1, {}, "ERR", {}},
        {"open", "3|0|" + part, -1, {}, "OK", {"open " + part}},
        {"open ignores the machine", "3|x|" + part, -1, {}, "OK", {"open " + part}},
        // Answered when the reception has ended.
        {"receive into a new file", "2|1|" + fresh, -1, {}, "", {"select 1", "receive " + fresh}},
        {"two fields", "1|0", -1, {}, "ERR", {}},
        {"a trailing bar makes no third field", "1|0|", -1, {}, "ERR", {}},
        {"another separator", "1,0," + part, -1, {}, "ERR", {}},
        {"a fourth field is ignored", "1|0|" + part + "|extra", -1, {}, "OK", {"send " + part}},
        {"unknown command", "4|0|" + part, -1, {}, "ERR", {}},
        {"machine past the list", "1|3|" + part, -1, {}, "ERR", {}},
        {"machine not a number", "1|one|" + part, -1, {}, "ERR", {}},
        {"machine with a sign", "2|-1|" + fresh, -1, {}, "ERR", {}},
        {"empty machine", "1||" + part, -1, {}, "ERR", {}},
        {"send of a FIFO", "1|0|" + fifo, -1, {}, "ERR", {}},
        {"receive into a FIFO", "2|0|" + fifo, -1, {}, "ERR", {}},
        {"open of a folder", "3|0|" + sub, -1, {}, "ERR", {}},
        {"relative path", "1|0|part.nc", -1, {}, "ERR", {}},
        {"line feed in the path", "3|0|" + part + "\nrm", -1, {}, "ERR", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        programState().transferMode = c.transferMode;
        // A new target for each row puts the machine back to 0 and empties the calls; otherwise
        // the "select 2" of one row would change which later rows have to select.
        RecordingTarget target;
        target.windows = c.windows;
        frmInvisible remote(target);
        const QByteArray reply = remote.txtReceive_Change(c.command.toUtf8());
        // The wording of a refusal is left open, but a size above 4 demands a reason after "ERR ".
        if (c.reply == "ERR")
            EXPECT_TRUE(reply.startsWith("ERR ") && reply.size() > 4) << reply.constData();
        else
            EXPECT_EQ(reply, c.reply);
        EXPECT_EQ(target.calls, c.calls);
    }
    // The mode is global and the next test does not set it, so it must be left idle whichever row
    // comes last.
    programState().transferMode = -1;
}

TEST(RemoteCommands, ASendIsOkOnlyWhenTheWholeProgramWentOut) {
    test::TempProgramFolder folder;
    folder.write("part.nc", "%\nO1\nM30\n%\n");
    const QByteArray command = "1|0|" + folder.file("part.nc").toUtf8();
    const struct {
        SendOutcome outcome;
        const char* reply;
    } cases[] = {
        {SendOutcome::completed, "OK"},
        {SendOutcome(SendOutcome::stopped, {}, 31), "ERR Transfer Cancelled At 31 %"},
        {SendOutcome(SendOutcome::cancelled, {}, 4), "ERR Transfer Cancelled At 4 %"},
        {SendOutcome(SendOutcome::timedOut, {}, 60), "ERR Transfer Timed Out At 60 %"},
        {SendOutcome(SendOutcome::failed, "Can't Open COM1", 0), "ERR Transfer Failed : Can't Open COM1"},
        {SendOutcome(SendOutcome::refused, "Zero Length File"), "ERR Nothing Sent : Zero Length File"},
    };
    for (const auto& c : cases) {
        RecordingTarget target;
        target.outcome = c.outcome;
        frmInvisible remote(target);
        EXPECT_EQ(remote.txtReceive_Change(command), QByteArray(c.reply));
        // The same single call is expected for every outcome: an ERR reply does not mean that no
        // send was tried, and a failed send is not repeated.
        EXPECT_EQ(target.calls, QStringList{"send " + folder.file("part.nc")});
    }
}

TEST(RemoteCommands, AReceptionThatDoesNotStartIsReported) {
    test::TempProgramFolder folder;
    programState().transferMode = -1;
    // With one machine, already the visible one, "2|0|" needs no selection, so the false from
    // receiveFileToDisk is the one thing left to cause the error.
    struct Refusing final : RemoteCommandTarget {
        int visibleMachineCount() const override { return 1; }
        int visibleMachine() const override { return 0; }
        void selectVisibleMachine(int) override {}
        QVector<EditorSlot> editorSlots() const override { return {}; }
        SendOutcome sendWindow(int) override { return SendOutcome::completed; }
        SendOutcome sendFileNoWindow(const QString&) override { return SendOutcome::completed; }
        bool receiveFileToDisk(const QString&) override { return false; } // the port would not open
        void fileAlreadyOpen(const QString&) override {}
    } target;
    frmInvisible remote(target);
    EXPECT_TRUE(remote.txtReceive_Change(("2|0|" + folder.file("a.nc")).toUtf8()).startsWith("ERR "));
}

// The database program's commands in the program put together: a send of a window that shows the file and a
// reception reach the main window's send and receive commands.
TEST(RemoteCommandsInTheProgram, SendOfAnOpenWindowAndReceptionReachTheirCommands) {
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    prompts.setDefaultAnswer(platform::Answer::Ok);
    SaveSettingX("Settings", "RunBefore", "Yes");
    folder.write("part.nc", "G1 X1\n");
    Program::Options options;
    options.port = std::make_unique<platform::FakeSerialPort>();
    options.findProgram = [](const QString&) { return true; };
    Program program(std::move(options));
    program.start(QString());
    // The Program owns the port since the options were moved into it. The cast is unchecked and
    // holds because a FakeSerialPort was put in above.
    auto& port = static_cast<platform::FakeSerialPort&>(program.port());
    frmInvisible& remote = program.remoteCommands();

    // The send below depends on this window. If the open failed, the file could still go out by
    // the route without a window and the test would prove something else.
    ASSERT_EQ(remote.txtReceive_Change("3|0|" + folder.file("part.nc").toUtf8()), "OK");
    EXPECT_EQ(remote.txtReceive_Change("1|0|" + folder.file("part.nc").toUtf8()), "OK");
    port.settle();
    // The file ends its line with a line feed alone; on the wire it is carriage return and line
    // feed.
    EXPECT_EQ(port.wire(), "G1 X1\r\n");

    EXPECT_EQ(remote.txtReceive_Change("2|0|" + folder.file("in.nc").toUtf8()), "");
    EXPECT_TRUE(program.reception().underWay());
    // Ends the reception before the Program is destroyed at the end of the scope.
    program.reception().endOnRequest();
}
