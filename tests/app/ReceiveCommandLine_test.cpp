// Receiving from the command line with the real lumvo executable, against the simulated control; and the
// audit-trail copy that such a reception leaves of the file it replaced. Without a display the program ends
// when the reception has ended.
#include "app/TerminalReception.h"
#include "foundation/modIniStorage.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace lumvo;

TEST(AuditTrail, OnlyAMachineThatAsksGetsACopyAndNeverOfATemporaryFile) {
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    // The copy's name contains the time, so the wall clock is fixed to make that name predictable.
    clock.setWall(QDateTime(QDate(2026, 1, 2), QTime(8, 0, 0)));
    folder.write("O1.nc", "old");
    folder.write("dnc1.TMP", "old");
    SaveSettingX("Machine1", "Alias", "Mill 2");
    // Only the alias is set at this point, and an alias alone does not ask for a copy.
    EXPECT_EQ(keepAuditTrailCopy(folder.file("O1.nc")), AuditCopy::NotWanted);
    SaveSettingX("Machine1", "AuditTrail", "1");
    // The machine asks for copies by now, so the refusal here comes from the file being a .TMP
    // one.
    EXPECT_EQ(keepAuditTrailCopy(folder.file("dnc1.TMP")), AuditCopy::NotWanted);
    EXPECT_EQ(keepAuditTrailCopy(folder.file("O1.nc")), AuditCopy::Made);
    // The folder is named by the machine's alias, and the stamp sits between base name and
    // extension: 2 January 2026, 08:00:00 becomes [02-Jan-2026@08-00-00 AM].
    EXPECT_EQ(folder.read("AuditTrail/Mill 2/O1[02-Jan-2026@08-00-00 AM].nc"), "old");
}

TEST(ReceiveCommandLine, TheProgramReceivesAPunchedProgramIntoTheNamedFileAndKeepsTheOldOne) {
    test::TempProgramFolder folder;
    test::SimulatedControl control;
    SaveSettingX("Settings", "RunBefore", "Yes");
    SaveSettingX("Ports", "COM1", control.devicePath());
    SaveSettingX("Machine1", "Alias", "Lathe");
    SaveSettingX("Machine1", "AuditTrail", "1");
    SaveSettingX("Machine1", "WaitAfterReceive", "0");
    SaveSettingX("Machine1", "OpenEdAfterReceive", "0");
    // The program asks the machine to punch once it listens (DC1 before receiving, as tape readers did).
    SaveSettingX("Machine1", "ReceiveHeaderSend", "17");
    // "\x11" is 17 in decimal, the value stored as ReceiveHeaderSend above. The control stays
    // silent until that byte arrives, so nothing is punched before the program is ready for it.
    control.replyAfterPattern("\x11", "%\nO1000\nN1 G00 X10.\nN2 M30\n%\n");
    folder.write("O1000.nc", "old program\r\n");

    QProcess lumvo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The child process shares no memory with the test; these variables point it at the test's own
    // folders, where the settings and the old program lie.
    env.insert("LUMVO_HOME", folder.home());
    env.insert("LUMVO_SYSTEM_DIR", folder.system());
    env.insert("XDG_DATA_HOME", folder.root() + "/xdg");
    lumvo.setProcessEnvironment(env);
    lumvo.start(QStringLiteral(LUMVO_EXECUTABLE), {"?1?R?" + folder.file("O1000.nc")});
    ASSERT_TRUE(lumvo.waitForStarted(30000));
    // The control sends bare line feeds, but the filed program has CR LF line ends.
    const QByteArray expected = "%\r\nO1000\r\nN1 G00 X10.\r\nN2 M30\r\n%\r\n";
    QDeadlineTimer deadline(60000);
    // Polls for the finished content, with the 50 ms wait serving as the pause. The loop also
    // stops at the deadline or when the program ends, and the comparison after it then decides.
    while (folder.read("O1000.nc") != expected && !deadline.hasExpired() && lumvo.state() == QProcess::Running)
        lumvo.waitForFinished(50);
    EXPECT_EQ(folder.read("O1000.nc"), expected) << lumvo.readAllStandardError().constData();
    const QStringList kept = QDir(folder.file("AuditTrail/Lathe")).entryList(QDir::Files);
    // This must stop the test on failure, since first() may not be called on an empty list.
    ASSERT_EQ(kept.size(), 1);
    // The program runs on the real clock here, so only the part of the name before the stamp can
    // be checked.
    EXPECT_TRUE(kept.first().startsWith("O1000[")) << kept.first().toStdString();
    EXPECT_EQ(folder.read("AuditTrail/Lathe/" + kept.first()), "old program\r\n");

    // It may have ended already while the loop above watched the file.
    ASSERT_TRUE(lumvo.state() == QProcess::NotRunning || lumvo.waitForFinished(60000))
        << "the program did not end after the reception";
    // An exit code means something only after a normal exit, so the kind of exit is checked as
    // well.
    EXPECT_EQ(lumvo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lumvo.exitCode(), 0);
}

namespace {

// The command line's reception of a program punched after DC1, in a program folder that the caller prepares.
class CommandLineReception : public ::testing::Test {
protected:
    // Call this before receive(), which uses the environment and home_ set here. The settings are
    // written straight into the given home, because that may be a mounted directory outside the
    // fixture's folder.
    void prepare(const QString& home) {
        home_ = home;
        write("lumvo-settings.ini", "[Settings]\nRunBefore=Yes\n[Ports]\nCOM1=" + control.devicePath().toUtf8() +
                                        "\n[Machine1]\nAlias=Lathe\nWaitAfterReceive=0\nOpenEdAfterReceive=0\n"
                                        "ReceiveHeaderSend=17\n");
        write("O1.nc", "old program\r\n");
        env = QProcessEnvironment::systemEnvironment();
        // With these inherited from a desktop session the program could find a display, and would
        // then not be bound to end after the reception.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LUMVO_HOME", home);
        env.insert("LUMVO_SYSTEM_DIR", folder.system());
        env.insert("XDG_DATA_HOME", folder.root() + "/xdg");
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(home_ + "/" + name);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that is missing or cannot be opened reads as empty, the same as an empty file.
    QByteArray read(const QString& name) const {
        QFile file(home_ + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Runs lumvo "?1?R?<home>/O1.nc" to its end: its exit status, and what it said on standard error.
    std::pair<int, QString> receive() {
        QProcess lumvo;
        lumvo.setProcessEnvironment(env);
        lumvo.start(QStringLiteral(LUMVO_EXECUTABLE), {"?1?R?" + home_ + "/O1.nc"});
        EXPECT_TRUE(lumvo.waitForStarted(30000));
        // After two minutes the program is killed and waited for, so that no process outlives the
        // test; the status is then -1, which no expected status matches.
        const bool ended = lumvo.waitForFinished(120000);
        if (!ended) {
            ::kill(pid_t(lumvo.processId()), SIGKILL);
            lumvo.waitForFinished(30000);
        }
        EXPECT_TRUE(ended) << "the program did not end by itself";
        return {ended ? lumvo.exitCode() : -1, QString::fromLocal8Bit(lumvo.readAllStandardError())};
    }

    test::TempProgramFolder folder;
    test::SimulatedControl control;
    QProcessEnvironment env;
    QString home_;
};

} // namespace

TEST_F(CommandLineReception, AFullDiskNeverReplacesTheTargetKeepsWhatCameAndEndsWithStatus4) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root (the file-size limit tests cover the same path)";
    QTemporaryDir mountPoint;
    QProcess mount;
    // The file system holds 256 KiB, or 262,144 bytes, against a program of at least 600,000, so
    // the space runs out in the middle of the reception.
    mount.start("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", mountPoint.path()});
    if (!mount.waitForFinished(30000) || mount.exitCode() != 0)
        GTEST_SKIP() << "no tmpfs could be mounted here: " << mount.readAllStandardError().constData();
    // Declared after mountPoint and therefore destroyed before it: the file system is unmounted
    // before the temporary directory is removed, also when an assertion leaves the test early.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{mountPoint.path()};
    prepare(mountPoint.path());
    QByteArray program = "%\nO2\n";
    // Each line has its own N number, the first being "N1 G01 X1.25 F1200", so a lost or reordered
    // line would show up in the prefix comparison below.
    for (int n = 1; program.size() < 600'000; ++n)
        program += "N" + QByteArray::number(n) + " G01 X" + QByteArray::number(n % 997) + ".25 F1200\n";
    control.replyAfterPattern("\x11", program + "M30\n%\n");

    const auto [status, said] = receive();
    EXPECT_EQ(status, 4);
    EXPECT_EQ(read("O1.nc"), "old program\r\n");
    EXPECT_TRUE(said.contains("No space left on device")) << qPrintable(said);
    EXPECT_FALSE(said.contains("Unknown error")) << qPrintable(said);
    EXPECT_TRUE(said.contains(home_ + "/O1.nc.received")) << qPrintable(said);
    // What came is kept beside the target under an added ".received". It is compared with the
    // bytes as punched, so its line feeds must not have been turned into CR LF.
    const QByteArray kept = read("O1.nc.received");
    EXPECT_GT(kept.size(), 0);
    EXPECT_TRUE(program.startsWith(kept)) << "what came is kept as it came, in order";
    EXPECT_FALSE(read("lumvo.log").contains("Received"));
}

TEST_F(CommandLineReception, AReadOnlySettingsFileStillFilesTheProgramWithoutWaitingOnAWindow) {
    // Root is not held back by the file's permissions, so the failing write could not be brought
    // about.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes a read-only file; scripts/test runs this again as an ordinary dialout user";
    prepare(folder.home());
    control.replyAfterPattern("\x11", "%\nO2\nN1 M30\n%\n");
    // Only after prepare(), which itself has to write this file.
    QFile(folder.file("lumvo-settings.ini")).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray settings = read("lumvo-settings.ini");

    const auto [status, said] = receive();
    EXPECT_EQ(status, 0) << qPrintable(said);
    EXPECT_EQ(read("O1.nc"), "%\r\nO2\r\nN1 M30\r\n%\r\n");
    EXPECT_TRUE(said.contains("Can't Write To Settings File")) << qPrintable(said);
    EXPECT_EQ(read("lumvo-settings.ini"), settings);
}

TEST_F(CommandLineReception, AReceptionCutOffByAKillIsNamedAtTheNextStartAndKept) {
    prepare(folder.home());
    // Replaces the settings from prepare(), with WaitAfterReceive at 600 instead of 0: the
    // reception must still be open when the kill comes, although the machine has stopped sending.
    write("lumvo-settings.ini", "[Settings]\nRunBefore=Yes\n[Ports]\nCOM1=" + control.devicePath().toUtf8() +
                                    "\n[Machine1]\nAlias=Lathe\nWaitAfterReceive=600\nOpenEdAfterReceive=0\n"
                                    "ReceiveHeaderSend=17\n");
    const QByteArray punched = "%\nO1000\nN1 G00 X10.\n"; // the machine stops before the end of the program
    control.replyAfterPattern("\x11", punched);
    // A start that sends a file that is not there: it ends at once, after the start-up, saying what it found.
    const auto startsAgain = [this] {
        QProcess lumvo;
        lumvo.setProcessEnvironment(env);
        lumvo.start(QStringLiteral(LUMVO_EXECUTABLE), {"?1?S?" + home_ + "/gone.nc"});
        EXPECT_TRUE(lumvo.waitForFinished(120000));
        return QString::fromLocal8Bit(lumvo.readAllStandardError());
    };
    // Lists the working files in the home's temp folder. Empty ones are skipped, so a result means
    // that bytes have already reached the disk.
    const auto receptionFiles = [this] {
        QStringList files;
        const QDir work(home_ + "/temp");
        for (const QString& name : work.entryList({"dnc*.TMP"}, QDir::Files))
            if (QFileInfo(work.filePath(name)).size() > 0)
                files << work.filePath(name);
        return files;
    };

    QProcess receiving;
    receiving.setProcessEnvironment(env);
    receiving.start(QStringLiteral(LUMVO_EXECUTABLE), {"?1?R?" + home_ + "/O1.nc"});
    ASSERT_TRUE(receiving.waitForStarted(30000));
    QDeadlineTimer deadline(60000);
    while (receptionFiles().isEmpty() && !deadline.hasExpired() && receiving.state() == QProcess::Running)
        receiving.waitForFinished(50);
    const QStringList files = receptionFiles();
    ASSERT_EQ(files.size(), 1) << receiving.readAllStandardError().constData();
    const QString cutOff = files.first();
    // Waits until everything punched, 20 bytes, is on disk, within what is left of the same 60
    // seconds. Comparing with "less than" also lets the loop end if the file holds more.
    while (QFileInfo(cutOff).size() < punched.size() && !deadline.hasExpired())
        receiving.waitForFinished(50);

    // A second program started meanwhile leaves the reception under way alone.
    EXPECT_FALSE(startsAgain().contains(cutOff));

    // On Unix this sends SIGKILL, which the program cannot catch, so none of its own clean-up
    // runs. The wait that follows makes sure the process is gone before the next start looks for
    // cut-off receptions.
    receiving.kill();
    ASSERT_TRUE(receiving.waitForFinished(30000));
    const QString said = startsAgain();
    // The size is read from the file itself, so the notice must name both the exact path and the
    // bytes really kept.
    EXPECT_TRUE(said.contains("A reception was cut off when the program last ended. What came is kept in:\n" + cutOff +
                              " (" + QString::number(QFileInfo(cutOff).size()) + " bytes)"))
        << qPrintable(said);
    EXPECT_FALSE(startsAgain().contains("cut off")) << "named once";
    // Being named does not use the file up: it outlasts both later starts, and the target still
    // holds the old program.
    EXPECT_TRUE(QFile::exists(cutOff));
    EXPECT_EQ(read("O1.nc"), "old program\r\n");
}
