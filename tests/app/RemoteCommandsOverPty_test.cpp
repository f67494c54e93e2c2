// The shop database program's remote commands end to end: lumvo-remote hands a send to the running lumvo,
// which sends over a pseudo-terminal to the simulated control.
#include "platform/LineSocket.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

QByteArray longProgram() {
    QByteArray bytes = "%\nO3000\n";
    for (int n = 1; n <= 2000; ++n)
        bytes += "N" + QByteArray::number(n * 10) + " G01 X" + QByteArray::number(n % 97) + ". Y5. F300\n";
    return bytes + "M30\n%\n";
}

class RemoteCommandsOverPty : public ::testing::Test {
protected:
    RemoteCommandsOverPty() {
        folder.write("lumvo-settings.ini",
                     "[Settings]\nRunBefore=Yes\nUpdateDataSendMode=" +
                         QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toUtf8() +
                         "\n[Ports]\nCOM1=" + control.devicePath().toUtf8() +
                         "\n[Machine1]\nAlias=Simulated CNC\nCommPort=0\niBaudrate=12\nVisible=-1\n");
        // The database program's file: its presence is what makes the main program take remote commands.
        folder.write("quillon", "#!/bin/sh\n");
        env = folder.headlessProgramEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
    }
    ~RemoteCommandsOverPty() override {
        if (lumvo.state() != QProcess::NotRunning) {
            ::kill(pid_t(lumvo.processId()), SIGTERM);
            if (!lumvo.waitForFinished(30000))
                lumvo.kill();
        }
    }
    void startLumvo() {
        lumvo.setProcessEnvironment(env);
        lumvo.start(QStringLiteral(LUMVO_EXECUTABLE), {});
        ASSERT_TRUE(lumvo.waitForStarted(30000));
        QDeadlineTimer deadline(60000);
        while (!QFileInfo::exists(socket) && !deadline.hasExpired() && lumvo.state() == QProcess::Running)
            lumvo.waitForFinished(20);
        ASSERT_TRUE(QFileInfo::exists(socket)) << lumvo.readAllStandardError().constData();
    }
    void startRemote(QProcess& remote, const QString& command) {
        remote.setProcessEnvironment(env);
        remote.start(QStringLiteral(LUMVO_REMOTE_EXECUTABLE), {command});
        ASSERT_TRUE(remote.waitForStarted(30000));
    }
    // The reply line and the exit status.
    std::pair<QByteArray, int> finish(QProcess& remote, int timeoutMs = 120000) {
        EXPECT_TRUE(remote.waitForFinished(timeoutMs));
        return {remote.readAllStandardOutput().trimmed(), remote.exitCode()};
    }

    lumvo::test::TempProgramFolder folder;
    lumvo::test::SimulatedControl control;
    QTemporaryDir runtime;
    const QString socket = runtime.path() + "/lumvo/Invisible%20Window%20to%20Receive%20a%20String.sock";
    QProcessEnvironment env;
    QProcess lumvo;
};

} // namespace

TEST_F(RemoteCommandsOverPty, ASendIsAnsweredOkWhenDoneAndACommandMeanwhileBusy) {
    const QByteArray program = longProgram();
    folder.write("part.nc", program);
    control.replyAfterBytes(20000, "\x13"); // the machine holds the send part way
    startLumvo();

    QProcess send;
    startRemote(send, "1|0|" + folder.file("part.nc"));
    ASSERT_TRUE(control.waitForBytes(20000, 60s));
    EXPECT_EQ(send.state(), QProcess::Running) << "no reply before the send has ended";

    QProcess meanwhile;
    startRemote(meanwhile, "3|0|" + folder.file("part.nc"));
    EXPECT_EQ(finish(meanwhile, 30000), std::make_pair(QByteArray("BUSY"), 2));

    control.send("\x11");
    EXPECT_EQ(finish(send), std::make_pair(QByteArray("OK"), 0)) << lumvo.readAllStandardError().constData();
    QByteArray expected = program;
    expected.replace("\n", "\r\n");
    ASSERT_TRUE(control.waitForBytes(expected.size()));
    EXPECT_EQ(control.received(), expected);

    QProcess refused;
    startRemote(refused, "1|64|" + folder.file("part.nc"));
    const auto [reply, status] = finish(refused, 30000);
    EXPECT_TRUE(reply.startsWith("ERR ")) << reply.constData();
    EXPECT_EQ(status, 1);
}

TEST_F(RemoteCommandsOverPty, ACommandWithAControlCharacterOrPastTheLimitIsRefusedAndNothingIsSent) {
    // A line end in the path once passed "/dir/A" for the whole command and sent that program instead.
    const QByteArray program = "%\nO3001\nN10 G00 X0 Y0\nM30\n%\n";
    folder.write("A", program);
    const QString a = folder.file("A");
    startLumvo();

    // lumvo-remote refuses on its own what it could not hand over as one line; the main program answers the rest.
    const QString padding = "/" + QString(4096, QLatin1Char('x'));
    const struct {
        const char* what;
        QString command;
        const char* reply;
    } cases[] = {
        {"a line end", "1|0|" + a + "\nB", "ERR the request holds control character 0x0a"},
        {"a carriage return", "1|0|" + a + "\r", "ERR the request holds control character 0x0d"},
        {"an escape in the machine", "1|0\x1b|" + a, "ERR the request holds control character 0x1b"},
        {"a delete", "1|0|" + a + "\x7f", "ERR the request holds control character 0x7f"},
        {"one byte past the limit", ("1|0|" + padding).left(4097), "ERR request too long"},
        {"far past it", "1|0|" + padding.repeated(25), "ERR request too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess remote;
        startRemote(remote, c.command);
        const auto [reply, status] = finish(remote, 30000);
        EXPECT_EQ(reply.toStdString(), c.reply);
        EXPECT_EQ(status, 1);
    }
    // At the limit the command is read and checked as any other.
    QProcess atLimit;
    startRemote(atLimit, ("1|0|" + padding).left(4096));
    const auto [reply, status] = finish(atLimit, 30000);
    EXPECT_TRUE(reply.startsWith("ERR no such file: /xxx")) << reply.left(80).constData();
    EXPECT_EQ(status, 1);

    // A client of its own that sends the line end anyway is refused by the main program.
    for (const QByteArray& command : {"1|0|" + a.toUtf8() + "\nB", "1|0|" + a.toUtf8() + "\n"}) {
        const auto reply = lumvo::platform::askLine(socket, command);
        EXPECT_EQ(reply.value_or("(no reply)").toStdString(), "ERR the request holds control character 0x0a");
    }
    // Each reply comes after the send it would have made: the machine has heard nothing, and what it hears
    // next is the one program sent below.
    EXPECT_EQ(control.receivedCount(), 0);

    // The main program still takes commands.
    QProcess send;
    startRemote(send, "1|0|" + a);
    EXPECT_EQ(finish(send), std::make_pair(QByteArray("OK"), 0)) << lumvo.readAllStandardError().constData();
    QByteArray expected = program;
    expected.replace("\n", "\r\n");
    ASSERT_TRUE(control.waitForBytes(expected.size()));
    EXPECT_EQ(control.received(), expected);
}
