// lumvo-ftp as the main program starts it: a separate process, one command-line argument, quiet direct mode.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"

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
