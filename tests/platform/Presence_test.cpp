/*
 * Tests the local socket through which a running program answers "present" and "close", using
 * socat as an independent client. The fixture points XDG_RUNTIME_DIR at a temporary folder, so the
 * sockets do not meet those of the user's session. Server and test share one thread: askWithSocat
 * has to keep the event loop turning while the child waits, or no request would be answered. The
 * tests cover the protocol, the rights on the folder, the takeover of a dead socket and the
 * refusal of another user.
 */
#include "platform/Presence.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace lumvo::platform;

namespace {

// The clients below block while the server answers from the event loop, so they run in a child process:
// socat, a client that is not ours.
QByteArray askWithSocat(const QString& path, const QByteArray& line, const QStringList& prefix = {}) {
    QProcess socat;
    // A prefix such as setpriv with its options comes first and so becomes the program started,
    // with socat as its argument.
    const QStringList arguments =
        prefix + QStringList{QStandardPaths::findExecutable("socat"), "-t", "2", "-", "UNIX-CONNECT:" + path};
    socat.start(arguments.first(), arguments.mid(1));
    // This text matches no expected answer, so a client that did not start is not mistaken for one
    // that got an empty reply.
    if (!socat.waitForStarted(5000))
        return "(not started)";
    socat.write(line);
    // End of input makes socat finish: with -t 2 it waits up to two seconds more for the answer,
    // even if the server keeps the connection open.
    socat.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    while (socat.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        // Lets the server in this process accept and answer, while the short wait below lets
        // QProcess notice that socat has ended.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        socat.waitForFinished(10);
    }
    return socat.readAllStandardOutput();
}

class PresenceTest : public ::testing::Test {
protected:
    PresenceTest() {
        // An unset variable and an empty one are different states, so the old value is kept as an
        // optional and the destructor can restore either.
        if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
            oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
    ~PresenceTest() override {
        if (oldRuntime_)
            qputenv("XDG_RUNTIME_DIR", *oldRuntime_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    // Skipping here rather than in a test keeps the body from running at all.
    void SetUp() override {
        if (QStandardPaths::findExecutable("socat").isEmpty())
            GTEST_SKIP() << "socat is not installed";
    }
    QTemporaryDir runtime_;
    std::optional<QByteArray> oldRuntime_;
};

} // namespace

TEST_F(PresenceTest, AnswersPresentAndCloseInAFolderOnlyTheUserEnters) {
    PresenceServer server;
    QString error;
    ASSERT_TRUE(server.listen("Lumvo : Ping Wireless", &error)) << error.toStdString();
    const QString path = presenceSocketPath("Lumvo : Ping Wireless");
    EXPECT_EQ(server.socketPath(), path);
    EXPECT_EQ(QFileInfo(path).absolutePath(), runtime_.path() + "/lumvo");
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(runtime_.path() + "/lumvo").constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // The names differ only in a character that a plain replacement by "_" would make equal; they
    // must still get separate sockets.
    EXPECT_NE(presenceSocketPath("Lumvo : Ping Wireless"), presenceSocketPath("Lumvo _ Ping Wireless"));
    EXPECT_FALSE(presenceSocketPath("../../x").contains("/../"));

    int closing = 0;
    QObject::connect(&server, &PresenceServer::closeRequested, [&] { ++closing; });
    EXPECT_EQ(askWithSocat(path, "present\n"), "present\n");
    EXPECT_EQ(closing, 0);
    EXPECT_EQ(askWithSocat(path, "hello\n"), "") << "an unknown line is dropped";
    EXPECT_EQ(askWithSocat(path, QByteArray(100, 'p') + "\n"), "") << "an over-long line is dropped";
    EXPECT_EQ(askWithSocat(path, "close\n"), "closing\n");
    QElapsedTimer clock;
    clock.start();
    // The client can have its answer before closeRequested has been raised, so the loop gives the
    // signal time to arrive.
    while (closing == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(closing, 1);
}

TEST_F(PresenceTest, ALiveSocketIsNeverReplacedAStaleOneIs) {
    PresenceServer first;
    ASSERT_TRUE(first.listen("Lathe Monitor"));
    PresenceServer second;
    QString error;
    EXPECT_FALSE(second.listen("Lathe Monitor", &error));
    EXPECT_TRUE(error.contains("already running")) << error.toStdString();
    EXPECT_EQ(askWithSocat(presenceSocketPath("Lathe Monitor"), "present\n"), "present\n") << "the first still answers";

    // A socket file left by a program that died: nobody listens there any more.
    const QString stale = presenceSocketPath("Stale Monitor");
    // bind creates the socket file and close leaves it behind. As listen was never called, a
    // connection to it is refused, just as after a crash.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure was zeroed and one byte is held back, so the path stays terminated.
    std::strncpy(address.sun_path, QFile::encodeName(stale).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(stale));
    PresenceServer taker;
    EXPECT_TRUE(taker.listen("Stale Monitor", &error)) << error.toStdString();
    EXPECT_EQ(askWithSocat(stale, "present\n"), "present\n");
}

TEST_F(PresenceTest, APeerOfAnotherUserIsRefused) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run the client as another user";
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv is not installed";
    PresenceServer server;
    ASSERT_TRUE(server.listen("Guarded"));
    const QString path = presenceSocketPath("Guarded");
    // Opened up for this test only, so that the uid check is what refuses the stranger.
    ::chmod(QFile::encodeName(runtime_.path()).constData(), 0755);
    ::chmod(QFile::encodeName(runtime_.path() + "/lumvo").constData(), 0755);
    ::chmod(QFile::encodeName(path).constData(), 0777);
    int closing = 0;
    QObject::connect(&server, &PresenceServer::closeRequested, [&] { ++closing; });
    // An empty answer alone would not prove the request was ignored, so the signal is counted as
    // well.
    EXPECT_EQ(askWithSocat(path, "close\n", {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"}), "");
    EXPECT_EQ(askWithSocat(path, "present\n"), "present\n") << "our own user is still answered";
    // Delivers a closeRequested that might still be queued before the count is checked for zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(closing, 0);
}
