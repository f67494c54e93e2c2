/*
 * Runs a LineServer on a local socket in a temporary runtime directory and checks what clients get
 * back and which requests reach the handler. A test installs the echo handler through serve(),
 * listens on a path from presenceSocketPath, then talks to it through socat or a QLocalSocket.
 * Server and test share one thread, so nothing is answered unless the test keeps processing events
 * while it waits. The requests list records what the handler saw, which tells a dropped request
 * from one that was handled.
 */
#include "platform/LineSocket.h"
#include "platform/Presence.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace lumvo::platform;

namespace {

// The server answers from this process's event loop, so the clients run as child processes (socat).
QByteArray askWithSocat(const QString& path, const QByteArray& line, const QStringList& prefix = {}) {
    QProcess socat;
    // The first element is the program to start: socat itself, or the first word of the prefix,
    // which then gets socat as an argument. With -t 3, socat waits up to three seconds for the
    // reply after its input has ended.
    const QStringList arguments =
        prefix + QStringList{QStandardPaths::findExecutable("socat"), "-t", "3", "-", "UNIX-CONNECT:" + path};
    socat.start(arguments.first(), arguments.mid(1));
    // A text rather than an empty result, so that a socat that did not start cannot pass for a
    // server that stayed silent.
    if (!socat.waitForStarted(5000))
        return "(not started)";
    socat.write(line);
    // The channel closes once the written data has gone out. Socat then sees the end of its input
    // and can finish.
    socat.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    // Each round gives the server a turn in this process's event loop and then serves the child's
    // pipes. Blocking until socat finished would leave the server no chance to answer. After ten
    // seconds the output so far is returned.
    while (socat.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        socat.waitForFinished(10);
    }
    return socat.readAllStandardOutput();
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // Masks off the file type bits. The struct starts zeroed, so a path that cannot be examined
    // gives 0.
    return info.st_mode & 0777;
}

class LineSocketTest : public ::testing::Test {
protected:
    LineSocketTest() {
        // Whether the variable was set is remembered apart from its value, so the destructor can
        // restore an empty variable or remove one that was unset.
        if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
            oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
    ~LineSocketTest() override {
        if (oldRuntime_)
            qputenv("XDG_RUNTIME_DIR", *oldRuntime_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    void SetUp() override {
        if (QStandardPaths::findExecutable("socat").isEmpty())
            GTEST_SKIP() << "socat is not installed";
    }
    // A server that echoes each request back in capitals, after the given delay.
    void serve(LineServer& server, int delayMs = 0) {
        // The delayed branch copies the reply callback and the request into the timer, because the
        // handler has returned by the time it fires. The handler also captures the fixture, which
        // outlives a server declared in a test body.
        server.setHandler([this, delayMs](const QByteArray& request, const LineServer::Reply& reply) {
            requests << request;
            if (delayMs == 0)
                reply(request.toUpper());
            else
                QTimer::singleShot(delayMs, [reply, request] { reply(request.toUpper()); });
        });
    }
    QTemporaryDir runtime_;
    std::optional<QByteArray> oldRuntime_;
    QList<QByteArray> requests;
};

} // namespace

TEST_F(LineSocketTest, OneLineInOneLineOutOnAnOwnerOnlySocket) {
    LineServer server(4096, 5000);
    serve(server);
    const QString path = presenceSocketPath("Remote Test");
    QString error;
    ASSERT_TRUE(server.listen(path, &error)) << error.toStdString();
    EXPECT_EQ(modeOf(runtime_.path() + "/lumvo"), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);

    EXPECT_EQ(askWithSocat(path, "1|0|/tmp/a b.nc\n"), "1|0|/TMP/A B.NC\n");
    // The line end does not count towards the limit: 4096 bytes plus "\n" pass, 4097 plus "\n" do
    // not.
    EXPECT_EQ(askWithSocat(path, QByteArray(4096, 'x') + "\n"), QByteArray(4096, 'X') + "\n") << "4 KiB is allowed";
    EXPECT_EQ(askWithSocat(path, QByteArray(4097, 'x') + "\n"), "") << "longer is dropped unanswered";
    EXPECT_EQ(askWithSocat(path, "no line end"), "") << "a request is a whole line";
    EXPECT_EQ(askWithSocat(path, "/tmp/a\nb.nc\n"), "/TMP/A\nB.NC\n") << "an inner line end stays in the request";
    // Of the five requests three reach the handler, each without its closing line end.
    EXPECT_EQ(requests, QList<QByteArray>({"1|0|/tmp/a b.nc", QByteArray(4096, 'x'), "/tmp/a\nb.nc"}));
}

TEST_F(LineSocketTest, ARequestPastTheLimitIsReadToItsEndAndGetsTheTooLongReply) {
    LineServer server(4096, 5000);
    serve(server);
    // Without this text an oversized request is dropped unanswered, as the test above expects. The
    // line end in the client's output is added by the server.
    server.setTooLongReply("ERR request too long");
    const QString path = presenceSocketPath("Remote Test");
    ASSERT_TRUE(server.listen(path));
    // Far more than the socket buffers hold: the client gets to write it all and then reads the reply.
    for (const qsizetype size : {qsizetype(4097), qsizetype(4 * 1024 * 1024)}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(askWithSocat(path, QByteArray(size, 'x') + "\n"), "ERR request too long\n");
    }
    EXPECT_TRUE(requests.isEmpty());
    // The oversized requests must leave the server able to take the next client.
    EXPECT_EQ(askWithSocat(path, "after\n"), "AFTER\n");
}

TEST_F(LineSocketTest, AReplyGivenLaterStillReachesItsClient) {
    LineServer server(4096, 5000);
    serve(server, 300);
    const QString path = presenceSocketPath("Remote Test");
    ASSERT_TRUE(server.listen(path));
    // The client keeps its side open until the reply comes, as lumvo-remote does.
    QLocalSocket client;
    client.connectToServer(path);
    client.write("slow\n");
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (!reply.contains('\n') && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        reply += client.readAll();
    }
    EXPECT_EQ(reply, "SLOW\n");
    // The handler replies after 300 ms, and 250 leaves some slack for the timer. A lower time
    // would mean that the delay was not used.
    EXPECT_GE(clock.elapsed(), 250);
}

TEST_F(LineSocketTest, ASilentClientIsDropped) {
    LineServer server(4096, 300);
    serve(server);
    const QString path = presenceSocketPath("Remote Test");
    ASSERT_TRUE(server.listen(path));
    QLocalSocket client;
    client.connectToServer(path);
    // No line end, so the request stays incomplete and the server's 300 ms limit has to end the
    // connection.
    client.write("half a line");
    QElapsedTimer clock;
    clock.start();
    while (client.state() != QLocalSocket::UnconnectedState && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(client.state(), QLocalSocket::UnconnectedState) << "the server hung up";
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(LineSocketTest, ALiveSocketIsLeftAloneAStaleOneIsReplaced) {
    const QString path = presenceSocketPath("Remote Test");
    LineServer first(4096, 5000);
    serve(first);
    ASSERT_TRUE(first.listen(path));
    LineServer second(4096, 5000);
    QString error;
    EXPECT_FALSE(second.listen(path, &error));
    EXPECT_TRUE(error.contains("already running")) << error.toStdString();
    // The failed attempt must not have removed or replaced the first server's socket file.
    EXPECT_EQ(askWithSocat(path, "still\n"), "STILL\n");

    const QString stale = presenceSocketPath("Stale Remote");
    // Binding creates the socket file and closing the descriptor leaves it behind, with nobody
    // listening. That is the state a server that died leaves on disk.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and one byte is held back, so the path stays terminated even if it is
    // cut.
    std::strncpy(address.sun_path, QFile::encodeName(stale).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    LineServer taker(4096, 5000);
    serve(taker);
    EXPECT_TRUE(taker.listen(stale, &error)) << error.toStdString();
    EXPECT_EQ(askWithSocat(stale, "new\n"), "NEW\n");
}

TEST_F(LineSocketTest, AClientOfAnotherUserIsRefused) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run the client as another user";
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv is not installed";
    LineServer server(4096, 5000);
    serve(server);
    const QString path = presenceSocketPath("Remote Test");
    ASSERT_TRUE(server.listen(path));
    // Opened up for this test only, so that the uid check is what refuses the stranger.
    ::chmod(QFile::encodeName(runtime_.path()).constData(), 0755);
    ::chmod(QFile::encodeName(runtime_.path() + "/lumvo").constData(), 0755);
    ::chmod(QFile::encodeName(path).constData(), 0777);
    // The prefix makes setpriv the started program, which runs socat under user 65534. The next
    // request, under the test's own user, shows that the server still answers.
    EXPECT_EQ(askWithSocat(path, "1|0|/tmp/x\n", {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"}), "");
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(askWithSocat(path, "ours\n"), "OURS\n");
}
