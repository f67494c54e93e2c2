// How a send ended, as everyone who reports it tells it, for every transfer mode and every way a send ends,
// through the real program: the command line as a process (its exit status and its log line), and the remote
// command of the shop database program through the real lumvo-remote and the real socket into the Program
// (its reply, its log line, the status line). The machine is the simulated control on a pseudo-terminal, or
// lrzsz's rx for XMODEM.
#include "app/Program.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "platform/PortMap.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortLayer.h"
#include "support/PeerProcess.h"
#include "support/PtyPair.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

enum class End { completed, stopped, cancelled, timedOut, lineLost, portMissing, fileMissing };
enum class Machine { control, rx };

struct Cell {
    const char* mode;
    const char* keys; // the machine keys of the mode
    Machine machine;
    End end;
    int exitStatus;     // of the command line; -1: no command-line run (no status window to press Cancel in)
    const char* reply;  // pattern of lumvo-remote's reply
    const char* logEnd; // pattern of the action of the log line that says how it ended; null: nothing logged
    const char* status; // pattern of the status line after the send
};

void PrintTo(const Cell& cell, std::ostream* out) {
    static const char* const ends[] = {"completed", "stopped",      "cancelled",   "timed out",
                                       "line lost", "port missing", "file missing"};
    *out << cell.mode << " / " << ends[int(cell.end)];
}

// A program long enough to be held part way at holdAt bytes.
QByteArray program() {
    QByteArray bytes = "%\nO3000\n";
    for (int n = 1; n <= 1000; ++n)
        bytes += "N" + QByteArray::number(n * 10) + " G01 X" + QByteArray::number(n % 97) + ". Y5. F300\n";
    return bytes + "M30\n%\n";
}
constexpr qint64 holdAt = 3000;

QByteArray onTheWire(QByteArray bytes) {
    return bytes.replace("\n", "\r\n");
}

class SendOutcomeTable : public ::testing::TestWithParam<Cell> {
protected:
    SendOutcomeTable() {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        folder.write("part.nc", GetParam().machine == Machine::rx ? QByteArray(1000, 'x') : program());
        folder.write("quillon", "#!/bin/sh\n"); // the database program: the main program takes remote commands
        env = folder.headlessProgramEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        prompts.setDefaultAnswer(platform::Answer::Ok);
        platform::PortMap::setDiscovery([] { return QStringList(); });
    }
    ~SendOutcomeTable() override {
        lumvoProgram.reset();
        platform::PortMap::setDiscovery(nullptr);
        qunsetenv("XDG_RUNTIME_DIR");
    }

    QString file() const {
        return GetParam().end == End::fileMissing ? folder.file("gone.nc") : folder.file("part.nc");
    }

    // A new machine on the line and the settings that lead to it.
    void newMachine() {
        const Cell& cell = GetParam();
        control.reset();
        rx.reset();
        pty.reset();
        QString device;
        if (cell.machine == Machine::control) {
            control.emplace();
            device = control->devicePath();
        } else {
            pty.emplace();
            device = pty->slavePath();
        }
        if (cell.end == End::portMissing)
            device = folder.file("no-such-device");
        // The mode's keys first: the first of two equal keys holds.
        QByteArray keys = QByteArray(cell.keys) + "\nHandshaking=1";
        if (cell.end == End::timedOut)
            keys += "\nSendTimeOut=2";
        folder.write("lumvo-settings.ini",
                     "[Settings]\nRunBefore=Yes\nDNCStatus=2\nUpdateDataSendMode=" +
                         QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toUtf8() +
                         "\n[Ports]\nCOM1=" + device.toUtf8() +
                         "\n[Machine1]\nAlias=Simulated CNC\nCommPort=0\niBaudrate=12\nVisible=-1\nKeepAlive=0\n" +
                         keys + "\n");
        QFile::remove(folder.file("lumvo.log"));
        if (control && cell.end != End::completed)
            control->replyAfterBytes(holdAt, "\x13"); // the machine holds the send part way
    }
    // The moment to stop, cancel or hang up: the machine holds the send part way; an XMODEM send with no
    // receiver started waits for its first invitation as soon as its port is open.
    bool heldPartWay() const {
        return control ? control->receivedCount() >= holdAt : pty && rx == std::nullopt && pty->slaveRaw();
    }
    // rx is started once the port is open, as a machine is started after the program: an invitation that came
    // before is gone with the port's flush, and rx repeats it only after ten seconds.
    void startReceiverOnceOpen() {
        if (pty && !rx && GetParam().end == End::completed && pty->slaveRaw())
            rx.emplace(pty->master(), "socat", QStringList{"-", "EXEC:rx -b -q -c in.nc"}, folder.home());
    }

    // The log lines' actions: the lines that began a send, and the action of the line that says how it ended.
    std::pair<int, QString> logged() const {
        int starts = 0;
        QString end;
        for (const QByteArray& line : folder.read("lumvo.log").split('\n')) {
            const QStringList fields = QString::fromUtf8(line.trimmed()).split(" - ");
            if (fields.size() != 4)
                continue;
            if (fields[1] == "Send File To CNC")
                ++starts;
            else
                end = fields[1];
        }
        return {starts, end};
    }
    void expectLogged(const char* how) const {
        const auto [starts, end] = logged();
        if (!GetParam().logEnd) {
            EXPECT_EQ(starts, 0) << how;
            EXPECT_EQ(end, QString()) << how;
            return;
        }
        EXPECT_EQ(starts, 1) << how;
        EXPECT_TRUE(QRegularExpression(GetParam().logEnd).match(end).hasMatch()) << how << ": " << end.toStdString();
    }

    // The send from the command line; its exit status.
    int sendFromCommandLine() {
        newMachine();
        QProcess lumvo;
        lumvo.setProcessEnvironment(env);
        lumvo.start(QStringLiteral(LUMVO_EXECUTABLE), {"?1?S?" + file()});
        EXPECT_TRUE(lumvo.waitForStarted(30000));
        QDeadlineTimer opened(60000);
        while (pty && !rx && GetParam().end == End::completed && !opened.hasExpired() &&
               lumvo.state() != QProcess::NotRunning) {
            startReceiverOnceOpen();
            lumvo.waitForFinished(5);
        }
        if (GetParam().end == End::stopped || GetParam().end == End::lineLost) {
            QDeadlineTimer held(60000);
            while (!heldPartWay() && !held.hasExpired() && lumvo.state() != QProcess::NotRunning)
                lumvo.waitForFinished(5);
            EXPECT_TRUE(heldPartWay());
            if (GetParam().end == End::stopped)
                ::kill(pid_t(lumvo.processId()), SIGTERM); // a stop request: the program ends after the send
            else
                control->hangUp();
        }
        EXPECT_TRUE(lumvo.waitForFinished(120000));
        EXPECT_EQ(lumvo.exitStatus(), QProcess::NormalExit);
        if (rx)
            rx->wait(20'000);
        stderrText = lumvo.readAllStandardError();
        return lumvo.exitCode();
    }

    // The send by the remote command into the Program of this process; its reply.
    QString sendByRemoteCommand() {
        newMachine();
        Program::Options options;
        options.port = makeSerialPort();
        options.findProgram = [](const QString&) { return true; };
        lumvoProgram = std::make_unique<Program>(std::move(options));
        EXPECT_EQ(lumvoProgram->start(QString()), std::nullopt);
        // The operator's act once the machine holds the send; the send runs inside the command's handler, so
        // this runs on a timer inside its waits.
        QTimer act;
        bool acted = false;
        QObject::connect(&act, &QTimer::timeout, [&] {
            startReceiverOnceOpen();
            if (acted || !heldPartWay())
                return;
            // Cancel is pressed once it can be.
            if (GetParam().end == End::cancelled && !(cancelButton() && cancelButton()->isEnabled()))
                return;
            acted = true;
            switch (GetParam().end) {
            case End::stopped:
                escape();
                break;
            case End::cancelled:
                if (QPushButton* cancel = cancelButton())
                    cancel->click();
                else
                    ADD_FAILURE() << "no Cancel to press";
                break;
            case End::lineLost:
                control->hangUp();
                break;
            default:
                break;
            }
        });
        act.start(5);
        QProcess remote;
        remote.setProcessEnvironment(env);
        remote.start(QStringLiteral(LUMVO_REMOTE_EXECUTABLE), {"1|0|" + file()});
        EXPECT_TRUE(remote.waitForStarted(30000));
        QDeadlineTimer deadline(120000);
        while (remote.state() != QProcess::NotRunning && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (rx)
            rx->wait(20'000);
        return QString::fromUtf8(remote.readAllStandardOutput().trimmed());
    }
    void escape() {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus && focus->window() == &lumvoProgram->terminal() ? focus : &lumvoProgram->terminal();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    QPushButton* cancelButton() const {
        // XMODEM: the send panel's Cancel; every other mode: the send status window's.
        if (GetParam().machine == Machine::rx)
            return lumvoProgram->terminal().findChild<QPushButton*>("cmdXModemSendCancel");
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "frmCancelSend" && window->isVisible())
                return window->findChild<QPushButton*>("Command1");
        return nullptr;
    }
    QString statusLine() const { return lumvoProgram->terminal().findChild<QLabel*>("lblStat(0)")->text().trimmed(); }

    test::TempProgramFolder folder;
    QTemporaryDir runtime;
    QProcessEnvironment env;
    test::ScriptedPrompts prompts;
    std::optional<test::SimulatedControl> control;
    std::optional<test::PtyPair> pty;
    std::optional<test::PeerProcess> rx;
    std::unique_ptr<Program> lumvoProgram;
    QByteArray stderrText;
};

TEST_P(SendOutcomeTable, ExitStatusReplyLogAndStatusLineTellTheSameEnd) {
    const Cell& cell = GetParam();
    if (cell.exitStatus >= 0) {
        EXPECT_EQ(sendFromCommandLine(), cell.exitStatus) << stderrText.constData();
        expectLogged("command line");
        if (cell.end == End::completed && control) {
            // The whole program: each block as the mode rewrites its end (the line by line send with CR LF).
            ASSERT_TRUE(control->waitForBytes(program().size()));
            EXPECT_TRUE(control->received().endsWith("M30\r\n%\r\n") || control->received().endsWith("M30\n%\n"));
            if (QByteArray(cell.keys).isEmpty()) {
                EXPECT_EQ(control->received(), onTheWire(program()));
            }
        }
    }
    const QString reply = sendByRemoteCommand();
    EXPECT_TRUE(QRegularExpression(cell.reply).match(reply).hasMatch()) << reply.toStdString();
    expectLogged("remote command");
    EXPECT_TRUE(QRegularExpression(cell.status).match(statusLine()).hasMatch()) << statusLine().toStdString();
    if (cell.end == End::completed && rx) {
        EXPECT_EQ(folder.read("in.nc"), QByteArray(1000, 'x') + QByteArray(24, ' '));
    }
}

// Patterns of a part-way percentage, and of the words each end gives.
#define PART "([1-9]|[1-9][0-9])"
#define COMPLETED 0, "^OK$", "^Send File To CNC : Completed$", "^Transfer Completed$"
// Stopped (SIGTERM, Esc) and cancelled (the status window's Cancel) read the same.
#define STOPPED                                                                                                        \
    4, "^ERR Transfer Cancelled At " PART " %$", "^Send File To CNC : Cancelled At " PART " %$",                       \
        "^Transfer Cancelled At " PART " %$"
#define CANCELLED                                                                                                      \
    -1, "^ERR Transfer Cancelled At " PART " %$", "^Send File To CNC : Cancelled At " PART " %$",                      \
        "^Transfer Cancelled At " PART " %$"
#define TIMED_OUT                                                                                                      \
    4, "^ERR Transfer Timed Out At " PART " %$", "^Send File To CNC : Timed Out At " PART " %$",                       \
        "^Transfer Timed Out At " PART " %$"
#define LINE_LOST                                                                                                      \
    4, "^ERR Transfer Failed : The line of COM1 .* was lost", "^Send File To CNC : Failed At " PART " %$",             \
        "^Transfer Failed : The line of COM1 .* was lost"
// XMODEM stopped or cancelled while it waits for the receiver's first invitation.
#define STOPPED_XMODEM                                                                                                 \
    4, "^ERR Transfer Cancelled At 0 %$", "^Send File To CNC : Cancelled At 0 %$", "^Transfer Cancelled At 0 %$"
#define CANCELLED_XMODEM                                                                                               \
    -1, "^ERR Transfer Cancelled At 0 %$", "^Send File To CNC : Cancelled At 0 %$", "^Transfer Cancelled At 0 %$"
// Nothing reaches the machine; the senders that log before they open the port log the failure too.
#define PORT_MISSING 4, "^ERR Transfer Failed : Can't Open COM1", nullptr, "^Transfer Failed : Can't Open COM1"
#define PORT_MISSING_LOGGED                                                                                            \
    4, "^ERR Transfer Failed : Can't Open COM1", "^Send File To CNC : Failed At 0 %$",                                 \
        "^Transfer Failed : Can't Open COM1"
#define FILE_MISSING 3, "^ERR no such file: ", nullptr, "^Ready$"

constexpr const char* lineByLine = "";
constexpr const char* dripFeed = "DripFeedPacketSize=2";
constexpr const char* executiveTape = "DripFeedPacketSize=1";
constexpr const char* packets = "DripFeedPacketSize=67";
constexpr const char* turbo = "DripFeedPacketSize=3";
constexpr const char* xmodem = "Handshaking=4";
constexpr const char* xmodemFadal = "Handshaking=6";

INSTANTIATE_TEST_SUITE_P(
    EveryModeEveryEnd, SendOutcomeTable,
    ::testing::Values(
        // mode, keys, machine, end, exit status, remote reply, log end line, status line
        Cell{"line by line", lineByLine, Machine::control, End::completed, COMPLETED},
        Cell{"line by line", lineByLine, Machine::control, End::stopped, STOPPED},
        Cell{"line by line", lineByLine, Machine::control, End::cancelled, CANCELLED},
        Cell{"line by line", lineByLine, Machine::control, End::timedOut, TIMED_OUT},
        Cell{"line by line", lineByLine, Machine::control, End::lineLost, LINE_LOST},
        Cell{"line by line", lineByLine, Machine::control, End::portMissing, PORT_MISSING},
        Cell{"line by line", lineByLine, Machine::control, End::fileMissing, FILE_MISSING},

        Cell{"drip feed", dripFeed, Machine::control, End::completed, COMPLETED},
        Cell{"drip feed", dripFeed, Machine::control, End::stopped, STOPPED},
        Cell{"drip feed", dripFeed, Machine::control, End::cancelled, CANCELLED},
        Cell{"drip feed", dripFeed, Machine::control, End::timedOut, TIMED_OUT},
        Cell{"drip feed", dripFeed, Machine::control, End::lineLost, LINE_LOST},
        Cell{"drip feed", dripFeed, Machine::control, End::portMissing, PORT_MISSING},
        Cell{"drip feed", dripFeed, Machine::control, End::fileMissing, FILE_MISSING},

        Cell{"chunk (executive tape)", executiveTape, Machine::control, End::completed, COMPLETED},
        Cell{"chunk (executive tape)", executiveTape, Machine::control, End::stopped, STOPPED},
        Cell{"chunk (executive tape)", executiveTape, Machine::control, End::timedOut, TIMED_OUT},
        Cell{"chunk (executive tape)", executiveTape, Machine::control, End::portMissing, PORT_MISSING},
        Cell{"chunk (executive tape)", executiveTape, Machine::control, End::fileMissing, FILE_MISSING},

        Cell{"packets", packets, Machine::control, End::completed, COMPLETED},
        Cell{"packets", packets, Machine::control, End::stopped, STOPPED},
        Cell{"packets", packets, Machine::control, End::lineLost, LINE_LOST},
        Cell{"packets", packets, Machine::control, End::timedOut, TIMED_OUT},
        Cell{"packets", packets, Machine::control, End::portMissing, PORT_MISSING},
        Cell{"packets", packets, Machine::control, End::fileMissing, FILE_MISSING},

        // Turbo: no inactivity time-out; a machine holding the line holds the send until the operator stops it.
        Cell{"turbo", turbo, Machine::control, End::completed, COMPLETED},
        Cell{"turbo", turbo, Machine::control, End::stopped, STOPPED},
        Cell{"turbo", turbo, Machine::control, End::lineLost, LINE_LOST},
        Cell{"turbo", turbo, Machine::control, End::portMissing, PORT_MISSING},
        Cell{"turbo", turbo, Machine::control, End::fileMissing, FILE_MISSING},

        // XMODEM: stopped and cancelled (the panel's Cancel) before the machine's first invitation; given up,
        // stopped answering and cancelled by the machine are told by XmodemPanels_test and SendOutcome_test on the
        // fake port. Timed out: it waits a minute for the first invitation, told by Xmodem_test on the virtual
        // clock.
        Cell{"XMODEM", xmodem, Machine::rx, End::completed, COMPLETED},
        Cell{"XMODEM", xmodem, Machine::rx, End::stopped, STOPPED_XMODEM},
        Cell{"XMODEM", xmodem, Machine::rx, End::cancelled, CANCELLED_XMODEM},
        Cell{"XMODEM", xmodem, Machine::rx, End::portMissing, PORT_MISSING_LOGGED},
        Cell{"XMODEM", xmodem, Machine::rx, End::fileMissing, FILE_MISSING},
        Cell{"XMODEM (Fadal)", xmodemFadal, Machine::rx, End::completed, COMPLETED},
        Cell{"XMODEM (Fadal)", xmodemFadal, Machine::rx, End::portMissing, PORT_MISSING_LOGGED},

        // Blockwise: logged before the port opens. It waits for the machine's ACK of each block with no
        // time-out of its own; its completed, stopped and checksum ends are told by BlockwiseSend_test.
        Cell{"blockwise", "Handshaking=5", Machine::control, End::portMissing, PORT_MISSING_LOGGED},
        Cell{"blockwise", "Handshaking=5", Machine::control, End::fileMissing, FILE_MISSING}

        // Not reachable from the command line or a remote command, and so not in this table:
        // - binary (Send Binary menu), paper tape (punched by the editor window's send), restart (Ctrl+T): menu
        //   commands of the main window; their sends end through the same frame and outcome;
        // - queue and repeat: runs of the sends above, deciding from each send's outcome (QueueRun_test,
        //   SendRuns_test);
        // - cancelled from the command line: it has no status window and so no Cancel; SIGTERM stops it.
        ));

} // namespace
