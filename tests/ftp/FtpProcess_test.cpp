// lumvo-ftp as the main program starts it: a separate process, one command-line argument, quiet direct mode.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"

#include "support/FileSizeLimit.h"
#include "support/FtpTestServer.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace lumvo;
using test::FtpTestServer;

TEST(FtpProcess, QuietDirectUploadAndThePasswordStaysSecret) {
    // A password no other text of the run could hold by chance.
    const QString password = QStringLiteral("Zx7-secret-Qw93");
    for (const bool passive : {true, false}) {
        for (const bool accepted : {true, false}) {
            SCOPED_TRACE(std::string(passive ? "passive" : "active") + (accepted ? " accepted" : " refused"));
            test::TempProgramFolder folder;
            FtpTestServer::Options options;
            options.password = accepted ? password : QStringLiteral("another-one");
            FtpTestServer server(options);
            ASSERT_TRUE(server.started());
            server.write(QStringLiteral("PROGRAMS/keep"), "");
            const QString settings = folder.file(QStringLiteral("lumvo-settings.ini"));
            programState().settingsFile = settings;
            const QString section = QStringLiteral("Machine4");
            SaveSettingX(section, QStringLiteral("ftp"), QStringLiteral("127.0.0.1"));
            SaveSettingX(section, QStringLiteral("port"), server.port());
            SaveSettingX(section, QStringLiteral("username"), options.user);
            SaveSettingX(section, QStringLiteral("password"), password);
            SaveSettingX(section, QStringLiteral("initialfolder"), QStringLiteral("/PROGRAMS/"));
            SaveSettingX(section, QStringLiteral("ftpPassive"), passive ? 134217728 : 0);
            programState().settingsFile.clear();
            const QString program = folder.root() + QStringLiteral("/O4711.NC");
            {
                QFile file(program);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("%\nO4711\nG0 X0\nM30\n%\n");
            }

            QProcess ftp;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LUMVO_HOME"), folder.home());
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            ftp.setProcessEnvironment(environment);
            ftp.start(QStringLiteral(LUMVO_FTP_EXECUTABLE), {QStringLiteral("?%1?4?U?%2?1").arg(program, settings)});
            ASSERT_TRUE(ftp.waitForFinished(60000));
            const QByteArray out = ftp.readAllStandardOutput();
            const QByteArray err = ftp.readAllStandardError();
            const QByteArray log = folder.read(QStringLiteral("lumvo.log"));
            EXPECT_EQ(ftp.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(ftp.exitCode(), accepted ? 0 : 1) << err.constData();
            if (accepted) {
                EXPECT_EQ(server.read(QStringLiteral("PROGRAMS/O4711.NC")), "%\nO4711\nG0 X0\nM30\n%\n");
                EXPECT_TRUE(log.startsWith("Machine4 - FTP Upload to /PROGRAMS/ - " + QFile::encodeName(program)))
                    << log.constData();
            } else {
                EXPECT_TRUE(err.contains("Can't Connect To CNC Server")) << err.constData();
                EXPECT_FALSE(server.exists(QStringLiteral("PROGRAMS/O4711.NC")));
            }
            for (const QByteArray& text : {out, err, log})
                EXPECT_FALSE(text.contains(password.toUtf8())) << text.constData();
        }
    }
}

// A download past the file-size limit (a shell's ulimit, SIGXFSZ at its default) fails as an incomplete transfer:
// the program is not killed by the limit, and the local file keeps its old program.
TEST(FtpProcess, ADownloadPastTheFileSizeLimitFailsWithItsReason) {
    test::TempProgramFolder folder;
    FtpTestServer::Options options;
    FtpTestServer server(options);
    ASSERT_TRUE(server.started());
    QByteArray program = "%\nO4711\n";
    for (int n = 1; program.size() < 200'000; ++n)
        program += "N" + QByteArray::number(n) + " G01 X" + QByteArray::number(n % 997) + ".25 F1200\n";
    server.write(QStringLiteral("PROGRAMS/O4711.NC"), program);
    const QString settings = folder.file(QStringLiteral("lumvo-settings.ini"));
    programState().settingsFile = settings;
    const QString section = QStringLiteral("Machine4");
    SaveSettingX(section, QStringLiteral("ftp"), QStringLiteral("127.0.0.1"));
    SaveSettingX(section, QStringLiteral("port"), server.port());
    SaveSettingX(section, QStringLiteral("username"), options.user);
    SaveSettingX(section, QStringLiteral("password"), options.password);
    SaveSettingX(section, QStringLiteral("initialfolder"), QStringLiteral("/PROGRAMS/"));
    SaveSettingX(section, QStringLiteral("ftpPassive"), 134217728);
    programState().settingsFile.clear();
    // A direct download replaces a local file that is there.
    const QString local = folder.root() + QStringLiteral("/O4711.NC");
    {
        QFile old(local);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("%\nO4711 (OLD)\n%\n");
    }

    QProcess ftp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMVO_HOME"), folder.home());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ftp.setProcessEnvironment(environment);
    ftp.setChildProcessModifier([] { test::FileSizeLimit::applyInChild(64 * 1024); });
    ftp.start(QStringLiteral(LUMVO_FTP_EXECUTABLE), {QStringLiteral("?%1?4?D?%2?1").arg(local, settings)});
    ASSERT_TRUE(ftp.waitForFinished(60000));
    const QByteArray said = ftp.readAllStandardOutput() + ftp.readAllStandardError();
    EXPECT_EQ(ftp.exitStatus(), QProcess::NormalExit) << said.constData();
    EXPECT_NE(ftp.exitCode(), 0);
    EXPECT_TRUE(said.contains("Transfer Incomplete")) << said.constData();
    QFile kept(local);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "%\nO4711 (OLD)\n%\n");
}
