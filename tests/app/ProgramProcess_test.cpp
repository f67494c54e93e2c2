// The real lumvo executable as a process, in a scratch program folder.
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ProgramProcessTest : public ::testing::Test {
protected:
    // The environment of a run: the scratch folders, and the display as given (none when display is empty).
    QProcessEnvironment environment(const QString& platform) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (!platform.isEmpty())
            env.insert("QT_QPA_PLATFORM", platform);
        env.insert("LUMVO_HOME", folder.home());
        env.insert("LUMVO_SYSTEM_DIR", folder.system());
        env.insert("XDG_DATA_HOME", folder.root() + "/xdg");
        return env;
    }

    void run(QProcess& process, const QStringList& arguments, const QString& platform = "offscreen") {
        process.setProcessEnvironment(environment(platform));
        process.start(QStringLiteral(LUMVO_EXECUTABLE), arguments);
        ASSERT_TRUE(process.waitForStarted(30000));
    }

    QString setting(const QString& section, const QString& key) const {
        const QString text = QString::fromUtf8(folder.read("lumvo-settings.ini"));
        const qsizetype at = text.indexOf("[" + section + "]");
        if (at < 0)
            return "(missing)";
        const qsizetype end = text.indexOf("\n[", at + 1);
        for (const QString& line : text.mid(at, end < 0 ? -1 : end - at).split('\n'))
            if (line.startsWith(key + "="))
                return line.mid(key.size() + 1).trimmed();
        return "(missing)";
    }

    // Runs the program with arguments given as bytes (QProcess takes only text) to its end: its exit status (-1
    // when it did not end within a minute) and what it said on standard error.
    std::pair<int, QByteArray> runWithBytes(const QList<QByteArray>& arguments) const {
        QList<QByteArray> args{QByteArray(LUMVO_EXECUTABLE)};
        args += arguments;
        QList<QByteArray> vars;
        for (const QString& var : environment("offscreen").toStringList())
            vars << var.toLocal8Bit();
        std::vector<char*> argv, envp;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (QByteArray& v : vars)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        int errors[2];
        if (::pipe2(errors, O_CLOEXEC) != 0)
            return {-1, "no pipe"};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(errors[1]);
        QByteArray said;
        QDeadlineTimer deadline(60000);
        for (char buffer[4096]; spawned == 0 && !deadline.hasExpired();) {
            pollfd fd{errors[0], POLLIN, 0};
            if (::poll(&fd, 1, int(std::min<qint64>(deadline.remainingTime(), 1000))) <= 0)
                continue;
            const ssize_t got = ::read(errors[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            said.append(buffer, got);
        }
        ::close(errors[0]);
        if (spawned != 0)
            return {-1, "not started"};
        int status = 0;
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return {-1, said};
        }
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
    }

    lumvo::test::TempProgramFolder folder;
};

TEST_F(ProgramProcessTest, StartsOnAFreshFolderHoldsTheMachineListAndEndsCleanlyOnSigterm) {
    QProcess lumvo;
    run(lumvo, {});
    // The program's settings reach the file during the start-up, after the program listens for SIGTERM (the
    // folder held only the test's port map before); a request that comes during the start-up is carried out
    // once it has finished.
    QDeadlineTimer deadline(60000);
    while (setting("Storage", "UpdateStorage") == "(missing)" && !deadline.hasExpired() &&
           lumvo.state() == QProcess::Running)
        lumvo.waitForFinished(20);
    ASSERT_EQ(lumvo.state(), QProcess::Running) << lumvo.readAllStandardError().constData();
    ::kill(pid_t(lumvo.processId()), SIGTERM);
    ASSERT_TRUE(lumvo.waitForFinished(60000));
    EXPECT_EQ(lumvo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lumvo.exitCode(), 0) << lumvo.readAllStandardError().constData();

    // The first run wrote the profiles; the shutdown wrote back the main window's machine list.
    EXPECT_EQ(setting("Settings", "RunBefore"), "Yes");
    EXPECT_EQ(setting("Machine8", "SendExtension1"), "TXT");
    for (int n = 1; n <= 64; ++n) {
        EXPECT_EQ(setting(QStringLiteral("Machine%1").arg(n), "Alias"), QStringLiteral("Machine%1").arg(n));
        EXPECT_EQ(setting(QStringLiteral("Machine%1").arg(n), "Visible"), "-1") << n;
    }
    EXPECT_EQ(setting("Settings", "LastCNC"), "0");
}

TEST_F(ProgramProcessTest, BadCommandLinesShowNothingAndEndWithTheirMessageOnStandardError) {
    struct Case {
        QStringList arguments;
        QString platform;
        QString message;
        int status;
    };
    const QString gone = folder.file("gone.nc");
    const Case cases[] = {
        {{"?1"}, "offscreen", "Invalid Command String Received - No Direction", 2},
        {{"?3x?S?/p.nc"}, "offscreen", "Invalid Command String Received - The CNC Must Be A Number From 1 To 64", 2},
        {{"?1?S?" + gone}, "offscreen", gone + " Does Not Exist Or Is Unreachable", 3},
        // With no display at all the send still runs, on the offscreen platform.
        {{"?1?S?" + gone}, "", gone + " Does Not Exist Or Is Unreachable", 3},
        {{}, "", "there is no display", 5},
    };
    for (const Case& c : cases) {
        QProcess lumvo;
        run(lumvo, c.arguments, c.platform);
        ASSERT_TRUE(lumvo.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(lumvo.readAllStandardError());
        EXPECT_EQ(lumvo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(lumvo.exitCode(), c.status) << qPrintable(c.arguments.join(' ')) << qPrintable(errors);
        EXPECT_TRUE(errors.contains(c.message)) << qPrintable(errors);
    }
}

// A file whose name is not UTF-8: decoded, it would be another file's name (a send would not find it, a
// reception would make a new one). The command line names it with its bytes and the reason, and touches nothing.
TEST_F(ProgramProcessTest, AFileNameThatIsNotUtf8IsRefusedForWhatItIs) {
    lumvo::test::SimulatedControl control;
    folder.write("lumvo-settings.ini", "[Settings]\nRunBefore=Yes\n[Ports]\nCOM1=" + control.devicePath().toUtf8() +
                                           "\n[Machine1]\nAlias=Lathe\nOpenEdAfterReceive=0\n");
    const QByteArray name = QFile::encodeName(folder.root()) + "/O\xE4.nc";
    {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "G1 X1\n", 6), 6);
        ::close(fd);
    }
    const QString shown = folder.root() + "/O\\xE4.nc";
    const struct {
        QByteArray argument;
        int status;
    } cases[] = {{"?1?S?" + name, 3}, {"?1?R?" + name, 2}, {"\"" + name + "\"", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument.constData());
        const auto [status, said] = runWithBytes({c.argument});
        EXPECT_EQ(status, c.status) << said.constData();
        EXPECT_TRUE(QString::fromUtf8(said).contains(
            shown + " Can't Be Reached: The Name Is Not UTF-8 Text (Each \\xNN Is A Byte That Is Not)"))
            << said.constData();
    }
    // Listed by bytes: Qt's listing leaves out names that are not UTF-8, and could not remove them either.
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(QFile::encodeName(folder.root()).constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] == 'O')
                names << QByteArray(entry->d_name);
        ::closedir(dir);
    }
    EXPECT_EQ(names, QList<QByteArray>{"O\xE4.nc"}) << "no file of another name was made";
    EXPECT_EQ(control.receivedCount(), 0) << "nothing was sent";
    ::unlink(name.constData());
}

} // namespace
