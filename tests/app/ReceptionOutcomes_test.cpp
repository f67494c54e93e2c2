// How a reception ended, as everything around it tells it: the command line's exit status (the real lumvo
// executable), the remote command's reply (lumvo-remote against the program's socket), the transfer log and the
// status line, over a pseudo-terminal against the simulated control.
#include "app/Program.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "seriallink/Reception.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace lumvo;
using namespace std::chrono_literals;
using platform::Answer;

namespace {

constexpr rlim_t fileLimit = 96 * 1024;
const QByteArray oldProgram = "%\r\nO1\r\nM30\r\n%\r\n";

QByteArray shortProgram() {
    return "%\nO2\nN1 G00 X10.\nN2 M30\n%\n";
}

// Larger than any file may grow under the file-size limit.
QByteArray longProgram() {
    QByteArray program = "%\nO3\n";
    for (int n = 1; program.size() < 3 * qsizetype(fileLimit); ++n)
        program += "N" + QByteArray::number(n) + " G01 X" + QByteArray::number(n % 997) + ".25 F1200\n";
    return program + "M30\n%\n";
}

// How the reception is brought to its end.
enum class Ending {
    silence,        // the machine's silence wait
    stopKeeping,    // the window's Stop, answered Yes
    stopDropping,   // the window's Stop answered No; from the command line, SIGTERM before any data came
    signal,         // SIGTERM while the data came: nobody says they are the whole program
    writeLimit,     // the file-size limit stops the writes
    hangUpMidData,  // the machine hangs up while it still punches
    hangUpAfterEnd, // the machine hangs up a while after its last byte, the countdown running
};

// Where a case runs: the program in this process (its window's Stop, the remote reply), the command line (its
// exit status, standard error and SIGTERM), or both.
enum Runs { inWindow = 1, onCommandLine = 2, both = 3 };

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 90s) {
    QDeadlineTimer deadline(limit);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

// A program folder whose machine 1 (the first visible one) is the simulated control: the program asks it to
// punch with DC1 and ends the reception after ten seconds of silence.
struct Shop {
    Shop() {
        folder.write("lumvo-settings.ini",
                     "[Settings]\nRunBefore=Yes\nUpdateDataSendMode=" +
                         QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toUtf8() +
                         "\n[Ports]\nCOM1=" + control.devicePath().toUtf8() +
                         "\n[Machine1]\nAlias=Simulated CNC\nCommPort=0\niBaudrate=12\nVisible=-1\n"
                         "WaitAfterReceive=5\nOpenEdAfterReceive=0\nReceiveHeaderSend=17\n");
        folder.write("quillon", "#!/bin/sh\n");
        folder.write("O1.nc", oldProgram);
        env = folder.headlessProgramEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
    }
    QString target() const { return folder.file("O1.nc"); }
    QString log() const { return QString::fromUtf8(folder.read("lumvo.log")); }
    // The bytes in the program's receive file so far.
    qint64 receivedOnDisk() const {
        qint64 most = 0;
        for (const QFileInfo& file : QDir(folder.file("temp")).entryInfoList({"dnc*"}, QDir::Files))
            most = std::max(most, file.size());
        return most;
    }
    // What the machine punches for this ending once the program has asked with DC1.
    QByteArray punch(Ending ending) {
        switch (ending) {
        case Ending::stopDropping:
            return {};
        case Ending::writeLimit:
            control.replyAfterPattern("\x11", longProgram());
            return longProgram();
        case Ending::silence:
        case Ending::hangUpAfterEnd:
            control.replyAfterPattern("\x11", shortProgram());
            return shortProgram();
        case Ending::hangUpMidData:
            return longProgram(); // punched at its own pace once the program listens, round and round
        default:
            control.replyAfterPattern("\x11", "%\nO2\nN1 G00 X10.\n");
            return "%\nO2\nN1 G00 X10.\n";
        }
    }
    // The machine ends the line: while it still punches, or a while after its last byte (the machine's own
    // wait before it closes, as some controls do; the countdown runs meanwhile).
    void hangUp(Ending ending, const QByteArray& punched, const std::function<qint64()>& received) {
        if (ending == Ending::hangUpMidData) {
            ASSERT_TRUE(control.waitFor([&] { return control.received().contains('\x11'); }, 60s));
            control.punch(punched, 2ms);
            ASSERT_TRUE(waitUntil([&] { return received() > 200; }));
        } else {
            ASSERT_TRUE(waitUntil([&] { return received() == punched.size(); }));
            // The machine's wait; a program in this process runs meanwhile.
            const QDeadlineTimer machineWait(2s);
            while (!machineWait.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        }
        control.hangUp();
    }

    test::TempProgramFolder folder;
    test::SimulatedControl control;
    QTemporaryDir runtime;
    QProcessEnvironment env;
};

struct Case {
    const char* name;
    Ending ending;
    Runs runs;
    int exitStatus;
    QByteArray reply;  // the remote reply, or how it starts
    QString logAction; // the transfer log's action, or how it starts; empty when nothing is logged
    QString status;    // the status line, or how it starts
    bool targetReplaced;
    bool keptBeside; // what came is kept as <target>.received, and the end says so
};

const Case cases[] = {
    {"received", Ending::silence, both, 0, "OK", "File Received From CNC - ", "File Received...[", true, false},
    {"stopped and saved", Ending::stopKeeping, inWindow, 4, "ERR the reception was stopped; what came is in ",
     "File Received From CNC (Stopped) - ", "Stopped - File Saved...[", true, false},
    {"stopped not saved", Ending::stopDropping, both, 4, "ERR the reception was stopped; nothing was saved", "",
     "Stop Pressed..", false, false},
    {"ended by a signal", Ending::signal, onCommandLine, 4, "", "File Received From CNC : Stopped, Kept In ", "", false,
     true},
    {"write failed", Ending::writeLimit, both, 4,
     "ERR the received data could not be written: File too large; what came is kept in ", "",
     "Receive Failed: File too large", false, true},
    {"line lost while data flow", Ending::hangUpMidData, both, 4, "ERR the line was lost: ",
     "File Received From CNC : Line Lost, Kept In ", "Receive Failed: The line of COM1", false, true},
    {"line closed after the end", Ending::hangUpAfterEnd, both, 0, "OK", "File Received From CNC - ",
     "File Received...[", true, false},
};

void expectLogged(const Shop& shop, const Case& c) {
    if (c.logAction.isEmpty()) {
        EXPECT_FALSE(shop.log().contains("Received")) << qPrintable(shop.log());
        return;
    }
    const QString kept = c.keptBeside ? shop.target() + ".received - " : QString();
    EXPECT_TRUE(shop.log().contains(" - " + c.logAction + kept + shop.target() + " - ")) << qPrintable(shop.log());
    EXPECT_EQ(shop.log().count(" - File Received From CNC"), 1) << qPrintable(shop.log());
}

} // namespace

// The remote command, the log and the status line, from the program running in this process.
TEST(ReceptionOutcomes, TheRemoteReplyTheLogAndTheStatusLineTellHowTheReceptionEnded) {
    for (const Case& c : cases) {
        if (!(c.runs & inWindow))
            continue;
        SCOPED_TRACE(c.name);
        Shop shop;
        const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", shop.runtime.path().toUtf8());
        test::ScriptedPrompts prompts;
        std::optional<test::FileSizeLimit> limit;
        {
            Program::Options options;
            options.findProgram = [](const QString&) { return true; };
            Program program(std::move(options));
            ASSERT_EQ(program.start(QString()), std::nullopt);

            const QByteArray punched = shop.punch(c.ending);
            if (c.ending == Ending::writeLimit) {
                limit.emplace(fileLimit);
                prompts.answer(Answer::Cancel); // no Retry
            }
            QProcess remote;
            remote.setProcessEnvironment(shop.env);
            remote.start(QStringLiteral(LUMVO_REMOTE_EXECUTABLE), {"2|0|" + shop.target()});
            ASSERT_TRUE(remote.waitForStarted(30000));
            ASSERT_TRUE(waitUntil([&] { return program.reception().receiving(); }))
                << remote.readAllStandardOutput().constData();
            const auto received = [&] { return program.reception().receivedByteCount(); };
            if (c.ending == Ending::hangUpMidData || c.ending == Ending::hangUpAfterEnd) {
                shop.hangUp(c.ending, punched, received);
            } else if (c.ending == Ending::stopKeeping || c.ending == Ending::stopDropping) {
                ASSERT_TRUE(waitUntil([&] { return received() == punched.size(); }));
                prompts.answer(c.ending == Ending::stopKeeping ? Answer::Yes : Answer::No);
                program.terminal().controls().btnToolBar.value(2)->click(); // Stop !
            }
            ASSERT_TRUE(waitUntil([&] { return remote.state() == QProcess::NotRunning; }));
            limit.reset();
            const QByteArray reply = remote.readAllStandardOutput().trimmed();
            EXPECT_TRUE(reply.startsWith(c.reply)) << reply.constData();
            EXPECT_EQ(remote.exitCode(), reply == "OK" ? 0 : 1);
            EXPECT_TRUE(program.terminal().statusText().trimmed().startsWith(c.status))
                << qPrintable(program.terminal().statusText());
            EXPECT_EQ(program.reception().lastOutcome().target, shop.target());
            EXPECT_FALSE(program.reception().receiving());
            if (c.keptBeside) {
                EXPECT_TRUE(reply.endsWith(shop.target().toUtf8() + ".received")) << reply.constData();
            }
        }
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
        expectLogged(shop, c);
        EXPECT_EQ(shop.folder.read("O1.nc") != oldProgram, c.targetReplaced);
        EXPECT_EQ(QFileInfo(shop.folder.file("O1.nc.received")).size() > 0, c.keptBeside);
    }
}

// The exit status of lumvo "?1?R?file": without a display the program ends when the reception has ended. Its
// file-size limit is the one a shell's ulimit gives: SIGXFSZ is left at its default, which ends a program that
// does not ignore it.
TEST(ReceptionOutcomes, TheCommandLinesExitStatusTellsHowTheReceptionEnded) {
    for (const Case& c : cases) {
        if (!(c.runs & onCommandLine))
            continue;
        SCOPED_TRACE(c.name);
        Shop shop;
        QProcess lumvo;
        lumvo.setProcessEnvironment(shop.env);
        if (c.ending == Ending::writeLimit)
            lumvo.setChildProcessModifier([] { test::FileSizeLimit::applyInChild(fileLimit); });
        const QByteArray punched = shop.punch(c.ending);
        lumvo.start(QStringLiteral(LUMVO_EXECUTABLE), {"?1?R?" + shop.target()});
        ASSERT_TRUE(lumvo.waitForStarted(30000));
        const auto received = [&] { return shop.receivedOnDisk(); };
        if (c.ending == Ending::stopDropping) {
            ASSERT_TRUE(shop.control.waitFor([&] { return shop.control.received().contains('\x11'); }, 60s));
        } else if (c.ending == Ending::signal) {
            ASSERT_TRUE(waitUntil([&] { return received() == punched.size(); }));
        } else if (c.ending == Ending::hangUpMidData || c.ending == Ending::hangUpAfterEnd) {
            shop.hangUp(c.ending, punched, received);
        }
        if (c.ending == Ending::signal || c.ending == Ending::stopDropping)
            ::kill(pid_t(lumvo.processId()), SIGTERM); // the stop a service manager gives
        ASSERT_TRUE(lumvo.waitForFinished(120000)) << "the program did not end by itself";
        const QString said = QString::fromLocal8Bit(lumvo.readAllStandardError());
        EXPECT_EQ(lumvo.exitStatus(), QProcess::NormalExit) << qPrintable(said);
        EXPECT_EQ(lumvo.exitCode(), c.exitStatus) << qPrintable(said);
        expectLogged(shop, c);
        EXPECT_EQ(shop.folder.read("O1.nc") != oldProgram, c.targetReplaced);
        EXPECT_EQ(QFileInfo(shop.folder.file("O1.nc.received")).size() > 0, c.keptBeside);
        if (c.keptBeside) {
            EXPECT_TRUE(said.contains("Kept In " + shop.target() + ".received")) << qPrintable(said);
        }
        if (c.ending == Ending::writeLimit) {
            EXPECT_TRUE(said.contains("File too large")) << qPrintable(said);
        }
    }
}
