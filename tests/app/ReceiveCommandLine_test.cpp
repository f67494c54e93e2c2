// Receiving from the command line with the real lumvo executable, against the simulated control; and the
// audit-trail copy that such a reception leaves of the file it replaced.
#include "app/TerminalReception.h"
#include "foundation/modIniStorage.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

using namespace lumvo;

TEST(AuditTrail, OnlyAMachineThatAsksGetsACopyAndNeverOfATemporaryFile) {
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    clock.setWall(QDateTime(QDate(2026, 1, 2), QTime(8, 0, 0)));
    folder.write("O1.nc", "old");
    folder.write("dnc1.TMP", "old");
    SaveSettingX("Machine1", "Alias", "Mill 2");
    EXPECT_EQ(keepAuditTrailCopy(folder.file("O1.nc")), AuditCopy::NotWanted);
    SaveSettingX("Machine1", "AuditTrail", "1");
    EXPECT_EQ(keepAuditTrailCopy(folder.file("dnc1.TMP")), AuditCopy::NotWanted);
    EXPECT_EQ(keepAuditTrailCopy(folder.file("O1.nc")), AuditCopy::Made);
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
    control.replyAfterPattern("\x11", "%\nO1000\nN1 G00 X10.\nN2 M30\n%\n");
    folder.write("O1000.nc", "old program\r\n");

    QProcess lumvo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LUMVO_HOME", folder.home());
    env.insert("LUMVO_SYSTEM_DIR", folder.system());
    env.insert("XDG_DATA_HOME", folder.root() + "/xdg");
    lumvo.setProcessEnvironment(env);
    lumvo.start(QStringLiteral(LUMVO_EXECUTABLE), {"?1?R?" + folder.file("O1000.nc")});
    ASSERT_TRUE(lumvo.waitForStarted(30000));
    const QByteArray expected = "%\r\nO1000\r\nN1 G00 X10.\r\nN2 M30\r\n%\r\n";
    QDeadlineTimer deadline(60000);
    while (folder.read("O1000.nc") != expected && !deadline.hasExpired() && lumvo.state() == QProcess::Running)
        lumvo.waitForFinished(50);
    EXPECT_EQ(folder.read("O1000.nc"), expected) << lumvo.readAllStandardError().constData();
    const QStringList kept = QDir(folder.file("AuditTrail/Lathe")).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.first().startsWith("O1000[")) << kept.first().toStdString();
    EXPECT_EQ(folder.read("AuditTrail/Lathe/" + kept.first()), "old program\r\n");

    ::kill(pid_t(lumvo.processId()), SIGTERM);
    ASSERT_TRUE(lumvo.waitForFinished(60000));
    EXPECT_EQ(lumvo.exitCode(), 0);
}
