// The real lumvo executable as a process, in a scratch program folder.
#include "support/TempProgramFolder.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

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

} // namespace
