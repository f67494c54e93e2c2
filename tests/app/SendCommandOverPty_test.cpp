// The real lumvo executable sends from the command line over a pseudo-terminal to the simulated control.
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;
using Control = lumvo::test::SimulatedControl;

namespace {

// A program long enough to be held part way: 2000 blocks, about 50 KB.
QByteArray longProgram(int blocks = 2000) {
    QByteArray bytes = "%\nO3000\n";
    for (int n = 1; n <= blocks; ++n)
        bytes += "N" + QByteArray::number(n * 10) + " G01 X" + QByteArray::number(n % 97) + ". Y5. F300\n";
    return bytes + "M30\n%\n";
}

QByteArray withCrLf(const QByteArray& program) {
    QByteArray out = program;
    return out.replace("\n", "\r\n");
}

class SendCommandOverPty : public ::testing::Test {
protected:
    SendCommandOverPty() { machine({}); }
    // The simulated control's machine, with keys of its own after the usual ones.
    void machine(const QByteArray& keys) {
        folder.write("lumvo-settings.ini",
                     "[Settings]\nRunBefore=Yes\nUpdateDataSendMode=" +
                         QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toUtf8() +
                         "\n[Ports]\nCOM1=" + control.devicePath().toUtf8() +
                         "\n[Machine1]\nAlias=Simulated CNC\nCommPort=0\niBaudrate=12\nVisible=-1\n" + keys);
    }
    // Starts the send of the program; the test acts on the control meanwhile and then calls finish().
    void start(const QByteArray& program) {
        folder.write("part.nc", program);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LUMVO_HOME", folder.home());
        env.insert("LUMVO_SYSTEM_DIR", folder.system());
        lumvo.setProcessEnvironment(env);
        lumvo.start(QStringLiteral(LUMVO_EXECUTABLE), {"?1?S?" + folder.file("part.nc")});
        ASSERT_TRUE(lumvo.waitForStarted(30000));
    }
    int finish() {
        EXPECT_TRUE(lumvo.waitForFinished(120000));
        EXPECT_EQ(lumvo.exitStatus(), QProcess::NormalExit);
        return lumvo.exitCode();
    }

    lumvo::test::TempProgramFolder folder;
    Control control;
    QProcess lumvo;
};

} // namespace

TEST_F(SendCommandOverPty, TheMachineGetsTheProgramByteForByteAndTheExitSaysSo) {
    const QByteArray program = lumvo::test::fixture("DiskSend/O2000.nc");
    start(program);
    EXPECT_EQ(finish(), 0) << lumvo.readAllStandardError().constData();
    ASSERT_TRUE(control.waitForBytes(withCrLf(program).size()));
    EXPECT_EQ(control.received(), withCrLf(program));
}

TEST_F(SendCommandOverPty, AnXoffHoldOfTwoSecondsMidProgramStillDeliversItWhole) {
    const QByteArray program = longProgram();
    control.replyAfterBytes(20000, "\x13");
    start(program);
    ASSERT_TRUE(control.waitForBytes(20000, 60s));
    const auto heldAt = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(2s); // the machine's hold itself
    const qint64 duringHold = control.receivedCount();
    control.send("\x11");
    EXPECT_EQ(finish(), 0) << lumvo.readAllStandardError().constData();
    ASSERT_TRUE(control.waitForBytes(withCrLf(program).size()));
    EXPECT_EQ(control.received(), withCrLf(program));
    // Whatever came after the hold's start had been on its way already, or came after the XON.
    qint64 total = 0;
    for (const auto& a : control.arrivals()) {
        total += a.bytes.size();
        if (total > duringHold) {
            EXPECT_GE(a.at - heldAt, 2s);
            break;
        }
    }
}

TEST_F(SendCommandOverPty, AHangUpMidProgramEndsWithAFailure) {
    // The machine stops reading after 20 KB, so the hang-up surely comes mid-program: the pseudo-terminal holds
    // some tens of kilobytes more, and the program is half a megabyte.
    const QByteArray program = longProgram(20000);
    control.stopReadingAfterBytes(20000);
    start(program);
    ASSERT_TRUE(control.waitForBytes(20000, 60s));
    control.hangUp();
    EXPECT_EQ(finish(), 4);
    EXPECT_LT(control.receivedCount(), withCrLf(program).size());
    const QString errors = QString::fromLocal8Bit(lumvo.readAllStandardError());
    EXPECT_TRUE(errors.contains("The File Has Not Been Sent Completely")) << errors.toStdString();
}

TEST_F(SendCommandOverPty, AMachineThatReadsTheEndAfterTheProgramEndedStillGetsEveryByte) {
    // A busy machine takes nothing off the line until the program has ended: the whole program waits in the
    // kernel's queues, which the port's output count cannot see, while the port closes and the program exits.
    // More than the far end's read buffer holds (4 KB), well less than the pseudo-terminal takes with nobody
    // reading.
    QByteArray program = "%\nO3001\n";
    for (int n = 1; n <= 400; ++n)
        program += "N" + QByteArray::number(n * 10) + " G01 X" + QByteArray::number(n % 97) + ".\n";
    program += "M30\n%\n";
    ASSERT_GT(withCrLf(program).size(), 6000);
    ASSERT_LT(withCrLf(program).size(), 8192);
    control.setReading(false);
    start(program);
    EXPECT_EQ(finish(), 0) << lumvo.readAllStandardError().constData();
    control.setReading(true);
    ASSERT_TRUE(control.waitForBytes(withCrLf(program).size()));
    EXPECT_EQ(control.received(), withCrLf(program));
}

TEST_F(SendCommandOverPty, ALogThatCannotBeWrittenIsReportedAndTheSendStillGoes) {
    // The program folder's disk is full: the log line is lost, the operator hears why, the program arrives.
    ASSERT_TRUE(QFile::link("/dev/full", folder.file("lumvo.log")));
    const QByteArray program = "%\nO3002\nN10 G00 X0 Y0\nM30\n%\n";
    start(program);
    EXPECT_EQ(finish(), 0);
    const QString errors = QString::fromLocal8Bit(lumvo.readAllStandardError());
    EXPECT_TRUE(errors.contains("lumvo.log")) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << errors.toStdString();
    ASSERT_TRUE(control.waitForBytes(withCrLf(program).size()));
    EXPECT_EQ(control.received(), withCrLf(program));
}

TEST_F(SendCommandOverPty, AMachineThatKeepsItsPortOpenGetsTheProgramAndThePortClosesBeforeTheExit) {
    machine("KeepAlive=1\n");
    const QByteArray program = lumvo::test::fixture("DiskSend/O2000.nc");
    start(program);
    EXPECT_EQ(finish(), 0) << lumvo.readAllStandardError().constData();
    ASSERT_TRUE(control.waitForBytes(withCrLf(program).size()));
    EXPECT_EQ(control.received(), withCrLf(program));
    EXPECT_FALSE(control.portOpen());
}

TEST_F(SendCommandOverPty, AnEndHeldPastTheSendTimeOutOnAKeptOpenPortIsLostAndTheExitSaysSo) {
    // The machine takes the program but holds its end with XOFF and never lets it go: the end is thrown away
    // when the time-out runs out, the operator hears it once, and the exit is a failure.
    machine("KeepAlive=1\nHandshaking=1\nSendTimeOut=2\n");
    const QByteArray program = longProgram();
    const qint64 whole = withCrLf(program).size();
    control.replyAfterBytes(whole - 200, "\x13");
    start(program);
    EXPECT_EQ(finish(), 4); // the send failed
    const QString errors = QString::fromLocal8Bit(lumvo.readAllStandardError());
    EXPECT_EQ(errors.count("Transfer Automatically Timed Out After"), 1) << errors.toStdString();
    control.send("\x11");
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(control.receivedCount(), whole);
}

TEST_F(SendCommandOverPty, AMachineThatHangsUpAfterTheLastByteGotAWholeProgram) {
    // The port is kept open 30 s after the program; the machine closes its line 2 s after the last byte. Every
    // byte arrived, so the send is complete and logged so.
    machine("WaitAfterSending=29\n");
    const QByteArray program = lumvo::test::fixture("DiskSend/O2000.nc");
    control.hangUpAfterBytes(withCrLf(program).size(), 2s);
    start(program);
    EXPECT_EQ(finish(), 0) << lumvo.readAllStandardError().constData();
    EXPECT_EQ(control.received(), withCrLf(program));
    EXPECT_TRUE(folder.read("lumvo.log").contains(" - Send File To CNC : Completed - "))
        << folder.read("lumvo.log").constData();
}

TEST_F(SendCommandOverPty, AFileOfOneLongLineGoesOutByteForByte) {
    // 32 MB of NUL bytes and not one line end, as a file that is no program at all may be: it goes out as it is
    // read, and the end of block follows its last byte only.
    const QByteArray program(32 << 20, '\0');
    start(program);
    EXPECT_EQ(finish(), 0) << lumvo.readAllStandardError().constData();
    ASSERT_TRUE(control.waitForBytes(program.size() + 2));
    const QByteArray received = control.received();
    EXPECT_EQ(received.size(), program.size() + 2);
    EXPECT_TRUE(received == program + "\r\n");
}

TEST_F(SendCommandOverPty, AStopPartWayThroughALongLineSaysHowMuchOfItWentOut) {
    // 16 MB without a line end; the machine gets busy after 4 MB and takes no more, and the program is asked to
    // end (SIGTERM): the send says the share that left the port, a quarter, not the whole line it had begun.
    const QByteArray program(16 << 20, 'X');
    control.stopReadingAfterBytes(4 << 20);
    start(program);
    ASSERT_TRUE(control.waitForBytes(4 << 20, 60s));
    ::kill(pid_t(lumvo.processId()), SIGTERM);
    EXPECT_EQ(finish(), 4);
    const QString errors = QString::fromLocal8Bit(lumvo.readAllStandardError());
    const QRegularExpressionMatch said = QRegularExpression("Transfer Cancelled At (\\d+) %").match(errors);
    ASSERT_TRUE(said.hasMatch()) << errors.toStdString();
    // Beyond what the machine read, the pseudo-terminal holds at most some kilobytes that left the port.
    const double read = double(control.receivedCount()) / double(program.size()) * 100.0;
    EXPECT_NEAR(said.captured(1).toInt(), read, 2.0) << errors.toStdString();
}
