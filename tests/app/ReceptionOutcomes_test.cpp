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
enum class Ending { silence, stopKeeping, stopDropping, writeLimit, hangUp };

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 90s) {
    QDeadlineTimer deadline(limit);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

// A program folder whose machine 1 (the first visible one) is the simulated control: the program asks it to
// punch with DC1 and ends the reception after five seconds of silence.
struct Shop {
    Shop() {
        folder.write("lumvo-settings.ini",
                     "[Settings]\nRunBefore=Yes\nUpdateDataSendMode=" +
                         QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toUtf8() +
                         "\n[Ports]\nCOM1=" + control.devicePath().toUtf8() +
                         "\n[Machine1]\nAlias=Simulated CNC\nCommPort=0\niBaudrate=12\nVisible=-1\n"
                         "WaitAfterReceive=0\nOpenEdAfterReceive=0\nReceiveHeaderSend=17\n");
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

    test::TempProgramFolder folder;
    test::SimulatedControl control;
    QTemporaryDir runtime;
    QProcessEnvironment env;
};

struct Case {
    const char* name;
    Ending ending;
    int exitStatus;
    QByteArray reply;  // the remote reply, or how it starts
    QString logAction; // the transfer log's action, empty when nothing is logged
    QString status;    // the status line, or how it starts
    bool targetReplaced;
};

const Case cases[] = {
    {"received", Ending::silence, 0, "OK", "File Received From CNC", "File Received...[", true},
    {"stopped and saved", Ending::stopKeeping, 4, "ERR the reception was stopped; what came is in ",
     "File Received From CNC (Stopped)", "Stopped - File Saved...[", true},
    {"stopped not saved", Ending::stopDropping, 4, "ERR the reception was stopped; nothing was saved", "",
     "Stop Pressed..", false},
    {"write failed", Ending::writeLimit, 4,
     "ERR the received data could not be written: File too large; what came is kept in ", "",
     "Receive Failed: File too large", false},
    {"line lost", Ending::hangUp, 4, "ERR the line was lost: ", "", "Receive Failed: The line of COM1", false},
};

} // namespace

// The remote command, the log and the status line, from the program running in this process.
TEST(ReceptionOutcomes, TheRemoteReplyTheLogAndTheStatusLineTellHowTheReceptionEnded) {
    for (const Case& c : cases) {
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

            const QByteArray punched = c.ending == Ending::silence      ? shortProgram()
                                       : c.ending == Ending::writeLimit ? longProgram()
                                                                        : QByteArray("%\nO2\nN1 G00 X10.\n");
            shop.control.replyAfterPattern("\x11", punched);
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
            if (c.ending == Ending::stopKeeping || c.ending == Ending::stopDropping || c.ending == Ending::hangUp) {
                ASSERT_TRUE(waitUntil([&] { return program.reception().receivedByteCount() == punched.size(); }));
                if (c.ending == Ending::hangUp) {
                    shop.control.hangUp();
                } else {
                    prompts.answer(c.ending == Ending::stopKeeping ? Answer::Yes : Answer::No);
                    program.terminal().controls().btnToolBar.value(2)->click(); // Stop !
                }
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
        }
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
        if (c.logAction.isEmpty())
            EXPECT_FALSE(shop.log().contains("Received")) << qPrintable(shop.log());
        else
            EXPECT_TRUE(shop.log().contains(" - " + c.logAction + " - " + shop.target() + " - "))
                << qPrintable(shop.log());
        EXPECT_EQ(shop.folder.read("O1.nc") != oldProgram, c.targetReplaced);
        if (c.ending == Ending::writeLimit || c.ending == Ending::hangUp) {
            EXPECT_TRUE(QFileInfo(shop.folder.file("O1.nc.received")).size() > 0);
        }
    }
}

// The exit status of lumvo "?1?R?file": without a display the program ends when the reception has ended.
TEST(ReceptionOutcomes, TheCommandLinesExitStatusTellsHowTheReceptionEnded) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop;
        QProcess lumvo;
        lumvo.setProcessEnvironment(shop.env);
        if (c.ending == Ending::writeLimit)
            lumvo.setChildProcessModifier([] { test::FileSizeLimit::applyInChild(fileLimit); });
        const QByteArray punched = c.ending == Ending::silence      ? shortProgram()
                                   : c.ending == Ending::writeLimit ? longProgram()
                                                                    : QByteArray("%\nO2\nN1 G00 X10.\n");
        if (c.ending != Ending::stopDropping)
            shop.control.replyAfterPattern("\x11", punched);
        lumvo.start(QStringLiteral(LUMVO_EXECUTABLE), {"?1?R?" + shop.target()});
        ASSERT_TRUE(lumvo.waitForStarted(30000));
        if (c.ending == Ending::stopDropping) {
            ASSERT_TRUE(shop.control.waitFor([&] { return shop.control.received().contains('\x11'); }, 60s));
        } else if (c.ending == Ending::stopKeeping || c.ending == Ending::hangUp) {
            ASSERT_TRUE(waitUntil([&] { return shop.receivedOnDisk() == punched.size(); }));
        }
        if (c.ending == Ending::hangUp)
            shop.control.hangUp();
        else if (c.ending == Ending::stopKeeping || c.ending == Ending::stopDropping)
            ::kill(pid_t(lumvo.processId()), SIGTERM); // the operator's stop, as a service manager gives it
        ASSERT_TRUE(lumvo.waitForFinished(120000)) << "the program did not end by itself";
        EXPECT_EQ(lumvo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(lumvo.exitCode(), c.exitStatus) << lumvo.readAllStandardError().constData();
        if (c.logAction.isEmpty())
            EXPECT_FALSE(shop.log().contains("Received")) << qPrintable(shop.log());
        else
            EXPECT_TRUE(shop.log().contains(" - " + c.logAction + " - " + shop.target() + " - "))
                << qPrintable(shop.log());
        EXPECT_EQ(shop.folder.read("O1.nc") != oldProgram, c.targetReplaced);
    }
}
