// The polled reception on the fake port and the virtual clock: the timers' ticks are driven by the test.
#include "foundation/EditorWindowsLink.h"
#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "machines/EiaCodeTable.h"
#include "platform/FakeSerialPort.h"
#include "platform/Services.h"
#include "seriallink/PortLayer.h"
#include "seriallink/Reception.h"
#include "support/FileSizeLimit.h"
#include "support/MachineKeys.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace lumvo;
using namespace std::chrono_literals;
using platform::Answer;

namespace {

// The main window as the reception sees it: the status line reads back as written, the debug box holds
// what was shown.
class Window final : public MainWindowLink, public ReceptionWindow {
public:
    // Registers itself as the program's main window for its lifetime, so that the status line and
    // the file dialog used by the reception land here; the destructor takes the registration back.
    // A second window would take the place of the first.
    Window() { platform::services().mainWindow = this; }
    ~Window() override { platform::services().mainWindow = nullptr; }

    void statusbar(const QString& text) override {
        // The status reads back with two leading blanks, while statusTexts keeps the plain text,
        // which is what the tests compare.
        status = QStringLiteral("  ") + text;
        statusTexts << text;
    }
    void handleHelpKey(const QString&, int, int, const QString&) override {}
    void hideFindWindow() override {}
    QString statusText() const override { return status; }
    void restoreStatusText(const QString& text) override { status = text; }
    void setToolStripPageEnabled(int, bool) override {}
    // Answers come from dialogAnswers in order. With none left the result is an empty name, which
    // stands for an operator who chose no file.
    QString OpenCNCFile(const QString& purpose, const QString&, FileDialogUse) override {
        dialogs << purpose;
        return dialogAnswers.isEmpty() ? QString() : dialogAnswers.takeFirst();
    }
    void writeLogFile(const QString& file) override { logged << file; }
    // Kept apart from logged, so a test can tell a program that was filed from a reception whose
    // data were put somewhere else.
    void writeUnfiledReceptionLog(const QString& target, const QString& how) override {
        unfiled << target + " : " + how;
    }

    bool chkCanWIni() override { return canWrite; }
    void setReceiveButton(const QString& text, const QString&) override { caption = text; }
    // Switching the layout either way empties the box, so the text of one reception does not run
    // into the next.
    void showReceiveLayout(bool on) override {
        receiveLayout = on;
        box.clear();
    }
    void setToolBarForReceiving(bool) override {}
    void formatDebugText(const QByteArray& data, bool) override { box += QString::fromLatin1(data); }
    QString terminalText() const override { return box; }
    // True just when both timers run; the interval is dropped, since the tests call the timer
    // methods themselves.
    void setReceiveTimers(bool polling, int, bool end) override { timersOn = polling && end; }

    QString status, box, caption;
    QStringList statusTexts, dialogs, dialogAnswers, logged, unfiled;
    bool receiveLayout = false;
    bool timersOn = false;
    bool canWrite = true;
};

// Plays an editor area with no window open and records the calls in order, because the order is
// part of what is tested: hide first, show last.
class Editors final : public EditorWindowsLink {
public:
    int currentWindow() const override { return 0; }
    platform::ProgramText* currentEditor() override { return nullptr; }
    QString currentFilePath() const override { return {}; }
    bool openFileInNewWindow(const QString&) override { return true; }
    void fileAlreadyOpen(const QString& path) override { calls << "select " + path; }
    void fileAlreadyOpen2(const QString& path) override { calls << "select2 " + path; }
    void loadCurrentFromFile(const QString& path) override { calls << "load " + path; }
    void hideAllTextBoxes(bool hide, bool) override { calls << (hide ? "hide" : "show"); }
    QStringList calls;
};

class Tools final : public ReceivedProgramTools {
public:
    // As the real split: a reception split into its programs is removed.
    bool splitFileUp(const QString& file) override {
        split << file;
        // The text is read before the file may be removed, as this is the one chance to see what
        // the splitter was given. When splits is false the file stays, so the reception can still
        // file it whole.
        QFile in(file);
        splitText = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        if (splits)
            QFile::remove(file);
        return splits;
    }
    void swapFanucProgs(const QString& file) override { swapped << file; }
    QStringList split, swapped;
    QByteArray splitText;
    bool splits = true;
};

// Bytes come in through punch and time passes through second, so nothing happens between the calls
// of a test. The end of a reception arrives through finished, which is counted and its outcome
// stored. One fixture may run several receptions; a test then sets finished to 0 before waiting
// for the next end.
class ReceptionTest : public ::testing::Test {
protected:
    ReceptionTest() {
        reception.setWindow(&window);
        reception.setEditors(&editors);
        reception.setTools(&tools);
        reception.setAuditCopy([this](const QString& target) {
            audited << target;
            return auditOutcome;
        });
        QObject::connect(&reception, &Reception::finished, [this](const ReceptionOutcome& o) {
            ++finished;
            outcome = o;
        });
    }

    QString target() const { return folder.file("O1000.nc"); }
    void start(const test::MachineKeys& keys = {}, bool binary = false) {
        // The keys are stored first, since the reception works from the stored machine settings.
        test::storeMachineKeys(keys);
        reception.receiveFileToDisk(false, target(), binary);
    }
    // The machine punches bytes; the polling timer takes them.
    void punch(const QByteArray& bytes) {
        // The bytes wait in the port until the tick takes them. Calling port.receive alone leaves
        // them there, which the tests of Stop and of the program's end make use of.
        port.receive(bytes);
        reception.timReceiveFile_Timer();
    }
    // One tick of the one-second timer.
    void second() {
        // The clock moves before the tick, so the tick sees a full second gone by.
        clock.advance(1s);
        reception.Timer1_Timer();
    }
    // Seconds of silence until the reception ended (bounded).
    int secondsToEnd() {
        // Returns the tick at which finished was first found set, so a count left over from an
        // earlier reception would give 1 at once. The result -1 means that the reception was still
        // running after 60 seconds.
        for (int n = 1; n <= 60; ++n) {
            second();
            if (finished)
                return n;
        }
        return -1;
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    // Declared before the reception, so the window is registered as the main window when the
    // reception is constructed and is still there when it is destroyed.
    Window window;
    Editors editors;
    Tools tools;
    platform::FakeSerialPort port;
    PortLayer layer{port};
    Reception reception{port, layer};
    QStringList audited;
    // Read at the moment of the copy, so a test can change it between receptions.
    AuditCopy auditOutcome = AuditCopy::Made;
    int finished = 0;
    ReceptionOutcome outcome;
};

} // namespace

TEST_F(ReceptionTest, SilenceEndsTheReceptionAfterTheWaitTwiceAsLongWithoutEcho) {
    // The seconds are ticks of the one-second timer after the last data: 6 with echo, 10 without.
    // The countdown texts are the same four in both cases.
    const struct {
        const char* echo;
        int seconds;
    } cases[] = {{"1", 6}, {"0", 10}};
    for (const auto& c : cases) {
        finished = 0;
        window.statusTexts.clear();
        start({{"WaitAfterReceive", "0"}, {"EchoReceive", c.echo}});
        ASSERT_TRUE(window.timersOn);
        punch("N1 G1\r\n");
        EXPECT_EQ(secondsToEnd(), c.seconds) << c.echo;
        EXPECT_EQ(window.statusTexts.filter("Timing Down"),
                  QStringList({"Timing Down 4s", "Timing Down 3s", "Timing Down 2s", "Timing Down 1s"}));
        // 7 bytes: N1 G1 is five characters, CR and LF two more.
        EXPECT_EQ(window.statusTexts.last(), "File Received...[7 Bytes]");
        EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::received);
        EXPECT_EQ(outcome.target, target());
        EXPECT_FALSE(window.timersOn);
        EXPECT_EQ(programState().transferMode, -1);
    }
}

TEST_F(ReceptionTest, NoDataNeverEndsTheReception) {
    start({{"WaitAfterReceive", "0"}});
    // The wait runs from received data; with none there is nothing to time, and the 60 ticks pass
    // with the reception still open.
    EXPECT_EQ(secondsToEnd(), -1);
    EXPECT_TRUE(reception.receiving());
}

TEST_F(ReceptionTest, ProgramHoldsTheMachineWhileItEmptiesANearlyFullBuffer) {
    // InBufferSize 0 gives 1024 bytes here. 511 waiting leave 513 free and nothing is sent; 512
    // leave 512 free, below the limit, so XOFF (0x13) goes out before the buffer is emptied and
    // XON (0x11) after.
    const struct {
        const char* flowMethod;
        qsizetype waiting;
        QByteArray wire;
    } cases[] = {
        {"0", 511, ""},
        {"0", 512, "\x13\x11"}, // 512 free: below 513
        {"1", 2000, ""},        // the port does the flow control
    };
    for (const auto& c : cases) {
        finished = 0;
        // The port and its record of written bytes serve all rows, so the length before the start
        // marks where this row's bytes begin.
        const qsizetype before = port.wire().size();
        start({{"Handshaking", "1"}, {"FlowMethod", c.flowMethod}, {"InBufferSize", "0"}, {"WaitAfterReceive", "0"}});
        punch(QByteArray(c.waiting, 'x'));
        clock.advance(100ms);
        port.settle();
        EXPECT_EQ(port.wire().mid(before), c.wire) << c.waiting;
        // One tick took everything that waited, not just a part.
        EXPECT_EQ(port.inputCount(), 0);
        EXPECT_EQ(reception.receivedByteCount(), c.waiting);
        secondsToEnd();
        EXPECT_EQ(folder.read("O1000.nc").size(), c.waiting);
    }
}

TEST_F(ReceptionTest, TheEndFilesTheCleanedProgramKeepsTheOldOneAndOpensIt) {
    folder.write("O1000.nc", "old\r\n");
    start({{"HeaderReceive", "38"}, {"TrailerReceive", "38"}, {"WaitAfterReceive", "0"}});
    // 0x12 stands before the first % and 0x14 after the last, so the header and trailer cuts take
    // them along. The 38 in the keys is the code of % plus one.
    punch("\x12%\nO1000\n");
    punch("N1 G1\n%\n\x14");
    secondsToEnd();
    EXPECT_EQ(folder.read("O1000.nc"), "\r\nO1000\r\nN1 G1\r\n");
    EXPECT_EQ(audited, QStringList{target()});
    EXPECT_EQ(window.logged, QStringList{target()});
    EXPECT_EQ(tools.swapped.size(), 1);
    EXPECT_TRUE(tools.split.isEmpty());
    // The editors are hidden during the work and shown again at the end; in between the filed
    // program is selected and then loaded, in that order.
    EXPECT_EQ(editors.calls, QStringList({"hide", "select " + target(), "load " + target(), "show"}));
    EXPECT_FALSE(window.receiveLayout);
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(ReceptionTest, AFailedAuditCopyAsksBeforeReplacing) {
    const struct {
        Answer answer;
        QByteArray left;
    } cases[] = {{Answer::Yes, "N2\r\n"}, {Answer::No, "old\r\n"}};
    // Without an audit copy, replacing the old program would lose it, hence the question. Yes
    // replaces it; No leaves it and turns to the file dialog, for which no answer is set here.
    auditOutcome = AuditCopy::Failed;
    for (const auto& c : cases) {
        finished = 0;
        folder.write("O1000.nc", "old\r\n");
        prompts.answer(c.answer);
        start({{"WaitAfterReceive", "0"}});
        punch("N2\r\n");
        secondsToEnd();
        EXPECT_EQ(folder.read("O1000.nc"), c.left);
    }
    // No, and no other name chosen: kept under a name the operator is told, nothing logged.
    EXPECT_EQ(prompts.lastText(), "The Received Data Are Kept In " + folder.file("O1000.nc.received"));
    EXPECT_EQ(folder.read("O1000.nc.received"), "N2\r\n");
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::writeFailed);
    // The one entry is from the row answered with Yes.
    EXPECT_EQ(window.logged.size(), 1);
}

TEST_F(ReceptionTest, ASettingsFileThatCannotBeWrittenStillReceivesAndFilesTheProgram) {
    window.canWrite = false; // the window has warned the operator
    start({{"WaitAfterReceive", "0"}});
    ASSERT_TRUE(reception.receiving());
    punch("N1 G1\r\n");
    secondsToEnd();
    EXPECT_EQ(folder.read("O1000.nc"), "N1 G1\r\n");
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::received);
}

TEST_F(ReceptionTest, AWriteErrorAtTheEndOffersAnotherNameAndPutsTheEditorsBack) {
    const struct {
        QString otherName;
        ReceptionOutcome::Kind kind;
        QString filedIn;
    } cases[] = {{folder.file("O1-saved.nc"), ReceptionOutcome::Kind::received, folder.file("O1-saved.nc")},
                 // None given: kept beside the data in the working folder, since the target's folder is gone.
                 {"", ReceptionOutcome::Kind::writeFailed, folder.file("temp/O1.nc.received")}};
    for (const auto& c : cases) {
        prompts.clear();
        window.logged.clear();
        // Made anew for each row, because the row before removed it during its reception.
        QDir(folder.home()).mkdir("gone");
        test::storeMachineKeys({{"WaitAfterReceive", "0"}});
        reception.receiveFileToDisk(false, folder.file("gone/O1.nc"));
        punch("N1\r\n");
        // The folder had to be there at the start, since a target in a missing folder is refused
        // at once; removed now, it makes the error arise when the program is filed.
        QDir(folder.file("gone")).removeRecursively(); // the folder went away during the reception
        window.dialogAnswers = QStringList{c.otherName};
        finished = 0;
        secondsToEnd();
        EXPECT_TRUE(prompts.texts().first().startsWith("Error Writing Saved File To Disk\nError Code:"));
        EXPECT_TRUE(prompts.texts().first().contains("No such file or directory"))
            << qPrintable(prompts.texts().first());
        // filedIn is an absolute path, while read takes one relative to the home folder, so it is
        // converted.
        EXPECT_EQ(folder.read(QDir(folder.home()).relativeFilePath(c.filedIn)), "N1\r\n");
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(window.logged, c.kind == ReceptionOutcome::Kind::received ? QStringList{c.filedIn} : QStringList());
        EXPECT_EQ(editors.calls.last(), "show");
        EXPECT_FALSE(window.receiveLayout);
    }
}

TEST_F(ReceptionTest, StopAsksToKeepDataThatCame) {
    using Kind = ReceptionOutcome::Kind;
    // Without data there is nothing to ask, and the row has no answer; an answer in the table
    // means that the question must appear.
    const struct {
        QByteArray data;
        std::optional<Answer> answer;
        bool filed;
        Kind kind;
        QString status;
    } cases[] = {{"", std::nullopt, false, Kind::stoppedNotSaved, "Stop Pressed.."},
                 {"N1\r\n", Answer::No, false, Kind::stoppedNotSaved, "Stop Pressed.."},
                 {"N1\r\n", Answer::Yes, true, Kind::stoppedSaved, "Stopped - File Saved...[8 Bytes]"}};
    for (const auto& c : cases) {
        QFile::remove(target());
        prompts.clear();
        if (c.answer)
            prompts.answer(*c.answer);
        start({{"WaitAfterReceive", "3"}}); // a finite wait: asked all the same
        if (!c.data.isEmpty()) {
            punch(c.data);
            port.receive("N2\r\n"); // came after the last tick: kept as well
        }
        // The same call that starts a reception stops one that is running. It first empties the
        // port, so the status counts 8 bytes: 4 from the tick and 4 that were still waiting.
        reception.receiveFileToDisk(false); // the Stop button
        EXPECT_FALSE(reception.receiving());
        EXPECT_EQ(prompts.texts().contains("Do You Want To Save File To Disk ?"), c.answer.has_value());
        EXPECT_EQ(QFileInfo::exists(target()), c.filed);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(window.statusTexts.last(), c.status);
        if (c.filed) {
            EXPECT_EQ(folder.read("O1000.nc"), "N1\r\nN2\r\n");
        }
        // A link without a line for a stopped reception logs nothing rather than a program received whole.
        EXPECT_EQ(window.logged, QStringList());
        EXPECT_FALSE(window.receiveLayout);
        EXPECT_EQ(window.caption, "Receive");
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(programState().transferMode, -1);
    }
}

// A hang-up once the open line had been seen quiet (the machine had ended its program, the countdown runs) files
// the program as received. One while the data still came, one that nobody saw the open line quiet before, or one
// under a wait that never ends keeps what came beside the target, leaves the target alone and logs where.
TEST_F(ReceptionTest, AHangUpFilesTheProgramOnlyWhenTheOpenLineHadBeenSeenQuiet) {
    // A look after 300 ms of silence is too early to call the line quiet, one after 600 ms is
    // enough. What counts is a polling tick that saw the quiet with the line open: in the fourth
    // row two seconds pass, but the first look comes after the hang-up.
    const struct {
        const char* name;
        const char* wait;
        std::optional<std::chrono::milliseconds> lookAt; // a polling tick that finds the open line empty
        std::chrono::milliseconds hangUpAt;              // after the last data
        bool filed;
    } cases[] = {
        {"while the data still came", "0", std::nullopt, 0ms, false},
        {"after a pause too short for a quiet line", "0", 300ms, 400ms, false},
        {"once the line was seen quiet", "0", 600ms, 1s, true},
        {"after a quiet that nobody looked at", "0", std::nullopt, 2s, false},
        {"under a wait that never ends", "26", 600ms, 1s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("O1000.nc", "old\r\n");
        QFile::remove(folder.file("O1000.nc.received"));
        window.logged.clear();
        window.unfiled.clear();
        finished = 0;
        start({{"WaitAfterReceive", c.wait}});
        punch("N1 G1\r\n");
        const auto lastData = clock.monotonic();
        if (c.lookAt) {
            clock.advance(*c.lookAt);
            reception.timReceiveFile_Timer();
        }
        // hangUpAt counts from the last data, so the time already spent on the look is taken off:
        // 1 s less 600 ms leaves 400 ms.
        clock.advance(lastData + c.hangUpAt - clock.monotonic());
        port.unplug();
        // The loss is noticed by the polling tick, and the reception ends within it, without a
        // further tick of the one-second timer.
        reception.timReceiveFile_Timer();

        ASSERT_EQ(finished, 1);
        EXPECT_FALSE(reception.receiving());
        if (c.filed) {
            EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::received);
            EXPECT_EQ(folder.read("O1000.nc"), "N1 G1\r\n");
            EXPECT_EQ(window.logged, QStringList{target()});
            EXPECT_TRUE(window.unfiled.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(folder.file("O1000.nc.received")));
        } else {
            EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::lineLost);
            EXPECT_EQ(folder.read("O1000.nc"), "old\r\n");
            EXPECT_EQ(folder.read("O1000.nc.received"), "N1 G1\r\n");
            EXPECT_TRUE(window.logged.isEmpty());
            EXPECT_EQ(window.unfiled,
                      QStringList{target() + " : Line Lost, Kept In " + folder.file("O1000.nc.received")});
        }
    }
}

// The program asked to end (SIGTERM) while a program came in: nobody says it came whole, so the target stays and
// what came, the bytes waiting in the port included, is kept beside it; the message and the log say where.
TEST_F(ReceptionTest, AnEndOfTheProgramKeepsWhatCameBesideTheTarget) {
    folder.write("O1000.nc", "old\r\n");
    start({{"WaitAfterReceive", "0"}});
    punch("N1\r\n");
    port.receive("N2\r\n");
    // Takes the 4 bytes still in the port before closing it, which makes the 8 of the message, and
    // ends the reception without a further tick.
    reception.endOnRequest();

    ASSERT_EQ(finished, 1);
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::stoppedKept);
    EXPECT_EQ(outcome.keptIn, folder.file("O1000.nc.received"));
    EXPECT_EQ(folder.read("O1000.nc"), "old\r\n");
    EXPECT_EQ(folder.read("O1000.nc.received"), "N1\r\nN2\r\n");
    EXPECT_TRUE(prompts.lastText().contains("The 8 Bytes Received Are Kept In " + folder.file("O1000.nc.received")))
        << qPrintable(prompts.lastText());
    EXPECT_TRUE(prompts.lastText().contains(target() + " Was Not Changed."));
    EXPECT_TRUE(window.logged.isEmpty());
    EXPECT_EQ(window.unfiled, QStringList{target() + " : Stopped, Kept In " + folder.file("O1000.nc.received")});
    EXPECT_EQ(window.statusTexts.last(), "Stopped - The Received Data Are Kept In " + folder.file("O1000.nc.received"));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(programState().transferMode, -1);
}

// The receive file's folder removed while the program came in: what the open file holds is copied out, beside the
// target; a reception that ends whole is filed from there, one that ends otherwise is kept there.
TEST_F(ReceptionTest, AReceptionWhoseFolderWasRemovedStillFilesOrKeepsWhatCame) {
    for (const bool hangUp : {false, true}) {
        SCOPED_TRACE(hangUp);
        folder.write("O1000.nc", "old\r\n");
        QFile::remove(folder.file("O1000.nc.received"));
        finished = 0;
        start({{"WaitAfterReceive", "0"}});
        punch("N1\r\n");
        // On a POSIX system a deleted file lives on while it is open, so the second punch can
        // still be written to it although its path is gone. Reading it back by name at the end
        // would fail.
        ASSERT_TRUE(QDir(QFileInfo(programState().receiveTempFile).absolutePath()).removeRecursively());
        punch("N2\r\n");
        if (hangUp) {
            port.unplug();
            reception.timReceiveFile_Timer();
        } else {
            secondsToEnd();
        }
        ASSERT_EQ(finished, 1);
        if (hangUp) {
            EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::lineLost);
            EXPECT_EQ(outcome.keptIn, folder.file("O1000.nc.received"));
            EXPECT_EQ(folder.read("O1000.nc.received"), "N1\r\nN2\r\n");
            EXPECT_EQ(folder.read("O1000.nc"), "old\r\n");
        } else {
            EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::received);
            EXPECT_EQ(folder.read("O1000.nc"), "N1\r\nN2\r\n");
            EXPECT_FALSE(QFileInfo::exists(folder.file("O1000.nc.received"))); // the copy has served
        }
    }
}

TEST_F(ReceptionTest, NothingIsReceivedWhenTheDataCouldNotBeFiled) {
    const struct {
        QString target;
        test::MachineKeys keys;
        QString message;
    } cases[] = {
        {folder.file("gone/O1.nc"),
         {},
         "The Folder Of '" + folder.file("gone/O1.nc") + "' Does Not Exist\nCan't Receive To That File"},
        {folder.file("O1.nc"), {{"CharacterSet", "1"}}, ""}, // EIA without the code set file
    };
    // Without this file there is no table to translate EIA with, and the second row must be
    // refused. Both rows end before the port is opened, so no byte can come that has nowhere to
    // go.
    QFile::remove(codeSetPath());
    for (const auto& c : cases) {
        prompts.clear();
        test::storeMachineKeys(c.keys);
        reception.receiveFileToDisk(false, c.target);
        EXPECT_EQ(port.openCount(), 0);
        EXPECT_FALSE(reception.receiving());
        EXPECT_FALSE(window.receiveLayout);
        EXPECT_EQ(prompts.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(ReceptionTest, CodesAroundTheReceptionCarryOutTheirPauses) {
    // The list holds decimal character codes, and !500 is a pause of 500 ms between them: 17 and
    // 18 go out as 0x11 and 0x12.
    start({{"ReceiveHeaderSend", "17,!500,18"}, {"ReceiveTrailerSend", "4"}, {"WaitAfterReceive", "0"}});
    port.settle();
    EXPECT_EQ(port.wire(), "\x11\x12");
    std::vector<std::chrono::milliseconds> writes;
    for (const auto& entry : port.log())
        if (entry.what == "write")
            writes.push_back(entry.at);
    // The pause splits the header into two writes, so the gap between their times can be measured.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_GE(writes[1] - writes[0], 500ms);
    punch("N1\r\n");
    secondsToEnd();
    // The trailer code is sent when the reception ends, not with the header.
    EXPECT_EQ(port.wire(), "\x11\x12\x04");
}

TEST_F(ReceptionTest, BinaryReceptionSendsNoCodesAndKeepsTheBytes) {
    // The length 7 is given so that the NUL and the line end behind it belong to the data.
    const QByteArray data("A\tB\0\n\r\r", 7);
    start({{"ReceiveHeaderSend", "17"}, {"ReceiveTrailerSend", "4"}, {"WaitAfterReceive", "0"}}, true);
    punch(data);
    secondsToEnd();
    port.settle();
    EXPECT_EQ(port.wire(), "");
    EXPECT_EQ(folder.read("O1000.nc"), data);
    EXPECT_EQ(window.logged, QStringList{target()});
    // Binary data are filed but neither selected nor loaded into an editor.
    EXPECT_EQ(editors.calls, QStringList({"hide", "show"}));
}

TEST_F(ReceptionTest, ReceiveAllHandsTheCleanedTextToTheSplitterOrKeepsItWhole) {
    test::storeMachineKeys({{"WaitAfterReceive", "0"}, {"OpenEdAfterReceive", "0"}});
    // Called without a target, the reception names a temporary one itself; no file dialog appears
    // as long as the split succeeds.
    reception.receiveFileToDisk(true);
    EXPECT_TRUE(reception.receiveTargetFile().endsWith(".TMP"));
    punch("O1\nN1\nO2\nN1\n");
    secondsToEnd();
    ASSERT_EQ(tools.split.size(), 1);
    EXPECT_EQ(tools.splitText, "O1\r\nN1\r\nO2\r\nN1\r\n");
    EXPECT_TRUE(window.dialogs.isEmpty());
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::received);
    // The status counts the 12 bytes received, not the 16 that cleaning made of them.
    EXPECT_EQ(window.statusTexts.last(), "File Received...[12 Bytes]");
    EXPECT_TRUE(prompts.seen().empty());
    EXPECT_FALSE(QFileInfo::exists(programState().receiveTempFile));

    // A split that could not be done: the whole reception under the name the operator gives.
    tools.splits = false;
    finished = 0;
    window.dialogAnswers = {folder.file("all.nc")};
    reception.receiveFileToDisk(true);
    punch("O3\nN1\n");
    secondsToEnd();
    EXPECT_EQ(folder.read("all.nc"), "O3\r\nN1\r\n");
    EXPECT_EQ(window.logged.last(), folder.file("all.nc"));
    EXPECT_EQ(window.dialogs.last(), "ReceiveDirectory");
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::received);
    EXPECT_EQ(outcome.target, folder.file("all.nc"));

    // Given no name, the operator has let the reception go: nothing is filed.
    finished = 0;
    window.logged.clear();
    reception.receiveFileToDisk(true);
    punch("O4\nN1\n");
    secondsToEnd();
    EXPECT_TRUE(window.logged.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(programState().receiveTempFile));
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::stoppedNotSaved);

    // A split stopped by the operator: every program filed, and the outcome says it was stopped.
    tools.splits = true;
    finished = 0;
    // Answers the question whether to save, which Stop asks because data have come.
    prompts.answer(Answer::Yes);
    reception.receiveFileToDisk(true);
    punch("O5\nN1\n");
    reception.receiveFileToDisk(true); // the Stop button
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::stoppedSaved);
    EXPECT_EQ(window.statusTexts.last(), "Stopped - File Saved...[6 Bytes]");
}

TEST_F(ReceptionTest, AProgramThatCouldNotBeCleanedIsNotFiledAndWhatCameIsKept) {
    folder.write("O1000.nc", "old\r\n");
    // 12 bytes come in and the cleaned copy would have 16. With the limit set at 12 the cleaning
    // fails, while the raw data still fit when they are kept.
    const QByteArray data = "N1\nN2\nN3\nN4\n"; // cleaning makes it longer: each end of block gains a CR
    start({{"WaitAfterReceive", "0"}});
    punch(data);
    {
        // No file may grow past what came: the cleaned copy cannot be written.
        const test::FileSizeLimit limit(data.size());
        secondsToEnd();
    }
    ASSERT_EQ(finished, 1);
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::writeFailed);
    EXPECT_EQ(outcome.reason, QString::fromLocal8Bit(std::strerror(EFBIG))) << qPrintable(outcome.reason);
    EXPECT_EQ(outcome.keptIn, folder.file("O1000.nc.received"));
    EXPECT_EQ(folder.read("O1000.nc.received"), data);
    EXPECT_EQ(folder.read("O1000.nc"), "old\r\n");
    EXPECT_TRUE(window.logged.isEmpty());
    // Cleaning comes before the audit copy and the replacement, so its failure leaves both undone.
    EXPECT_TRUE(audited.isEmpty());
    EXPECT_EQ(prompts.lastText(), "The Received Data Are Kept In " + folder.file("O1000.nc.received"));
    EXPECT_TRUE(window.statusTexts.last().startsWith("Receive Failed: "));
    EXPECT_FALSE(QFileInfo::exists(programState().receiveTempFile));
}

TEST_F(ReceptionTest, ATargetThatCannotBeWrittenWholeIsNotReplaced) {
    // Filed as it came (binary), so the first write at the end is the target's.
    folder.write("O1000.nc", "old\r\n");
    const QByteArray data = "N1\r\nN2\r\n";
    start({{"WaitAfterReceive", "0"}}, true);
    punch(data);
    {
        // Set after the 8 bytes have been received. With the limit at 6 the target cannot be
        // written, and neither could a fresh copy of 8 bytes, so the kept file checked below has
        // to be the received file itself, moved there.
        const test::FileSizeLimit limit(data.size() - 2);
        secondsToEnd();
    }
    ASSERT_EQ(finished, 1);
    EXPECT_TRUE(prompts.texts().first().startsWith("Error Writing Saved File To Disk\nError Code:"));
    EXPECT_TRUE(prompts.texts().first().contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << qPrintable(prompts.texts().first());
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::writeFailed);
    EXPECT_EQ(folder.read("O1000.nc"), "old\r\n");
    EXPECT_EQ(folder.read("O1000.nc.received"), data);
    EXPECT_TRUE(window.logged.isEmpty());
}

TEST_F(ReceptionTest, AnXmodemReceptionThatCannotStartEndsWithItsReason) {
    // Handshaking 4 selects XMODEM, which is handed to a separate receiver instead of the polling.
    // finished must be emitted even when nothing starts, as its outcome carries the reason.
    test::storeMachineKeys({{"Handshaking", "4"}});
    // Without an XMODEM receiver.
    reception.receiveFileToDisk(false, target());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::notStarted);
    EXPECT_EQ(outcome.reason, "Receiving With XMODEM Is Not Available In This Version Of The Program");

    // With one, but no file chosen.
    QStringList started;
    // Records the file it is asked to receive into; it must stay uncalled, since the missing
    // target is noticed first.
    reception.setXmodemReceiver([&](const QString& file) { started << file; });
    finished = 0;
    reception.receiveFileToDisk(false);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::notStarted);
    EXPECT_EQ(outcome.reason, "no file was chosen to receive into");
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(reception.underWay());
}
