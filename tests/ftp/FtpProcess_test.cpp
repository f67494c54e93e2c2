// lumvo-ftp as the main program starts it: a separate process, one command-line argument, quiet direct mode.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"

#include "support/FtpTestServer.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace lumvo;
using test::FtpTestServer;

namespace {

// Machine 4 of the settings file reaches the server's folder /PROGRAMS/.
void machineOnServer(const QString& settings, const FtpTestServer& server, const QString& password) {
    // SaveSettingX writes to the file named here, so the path is set before the first save. The
    // child process does not share this state and finds the file through its command line.
    programState().settingsFile = settings;
    const QString section = QStringLiteral("Machine4");
    SaveSettingX(section, QStringLiteral("ftp"), QStringLiteral("127.0.0.1"));
    // The port comes from the running server, so callers check started() before they call this.
    SaveSettingX(section, QStringLiteral("port"), server.port());
    SaveSettingX(section, QStringLiteral("username"), server.options().user);
    SaveSettingX(section, QStringLiteral("password"), password);
    SaveSettingX(section, QStringLiteral("initialfolder"), QStringLiteral("/PROGRAMS/"));
    programState().settingsFile.clear();
}

// The -1 stays when the process did not end in time. No row expects it, so such a run fails the
// caller's check as well.
struct Finished {
    int exitCode = -1;
    QByteArray err;
};

// lumvo-ftp as a user starts it from a shell with no display: no DISPLAY, WAYLAND_DISPLAY nor QT_QPA_PLATFORM.
Finished runWithoutDisplay(const test::TempProgramFolder& folder, const QString& commandLine) {
    QProcess ftp;
    ftp.setProcessEnvironment(folder.noDisplayEnvironment());
    // The whole command line is one list element and passes through no shell, so blanks and
    // question marks arrive unchanged.
    ftp.start(QStringLiteral(LUMVO_FTP_EXECUTABLE), {commandLine});
    // After a minute the wait gives up, and the QProcess destructor kills the process that is
    // still running.
    if (!ftp.waitForFinished(60000)) {
        ADD_FAILURE() << "lumvo-ftp did not end";
        return {};
    }
    Finished run{ftp.exitCode(), ftp.readAllStandardError()};
    // An exit code means something only after a normal end, so a crash is reported apart from it.
    EXPECT_EQ(ftp.exitStatus(), QProcess::NormalExit) << run.err.constData();
    // Qt's platform plugin writes this text when it tries to open a display, so its absence shows
    // that the program decided before that.
    EXPECT_FALSE(run.err.contains("could not connect to display")) << run.err.constData();
    return run;
}

} // namespace

// Four runs cover passive and active mode, each with an accepted and a refused login. The program
// reads the same password from the settings in all of them, so it handles the secret text in the
// refused case too.
TEST(FtpProcess, QuietDirectUploadAndThePasswordStaysSecret) {
    // A password no other text of the run could hold by chance.
    const QString password = QStringLiteral("Zx7-secret-Qw93");
    for (const bool passive : {true, false}) {
        for (const bool accepted : {true, false}) {
            SCOPED_TRACE(std::string(passive ? "passive" : "active") + (accepted ? " accepted" : " refused"));
            test::TempProgramFolder folder;
            FtpTestServer::Options options;
            // The refusal is made on the server's side: its password differs, while the settings
            // keep the one searched for below.
            options.password = accepted ? password : QStringLiteral("another-one");
            FtpTestServer server(options);
            ASSERT_TRUE(server.started());
            // Writing a file below PROGRAMS makes the folder exist, which the initial folder
            // needs.
            server.write(QStringLiteral("PROGRAMS/keep"), "");
            const QString settings = folder.file(QStringLiteral("lumvo-settings.ini"));
            programState().settingsFile = settings;
            const QString section = QStringLiteral("Machine4");
            SaveSettingX(section, QStringLiteral("ftp"), QStringLiteral("127.0.0.1"));
            SaveSettingX(section, QStringLiteral("port"), server.port());
            SaveSettingX(section, QStringLiteral("username"), options.user);
            SaveSettingX(section, QStringLiteral("password"), password);
            SaveSettingX(section, QStringLiteral("initialfolder"), QStringLiteral("/PROGRAMS/"));
            // 134217728 is the passive bit alone, and 0 asks for active mode.
            SaveSettingX(section, QStringLiteral("ftpPassive"), passive ? 134217728 : 0);
            programState().settingsFile.clear();
            const QString program = folder.root() + QStringLiteral("/O4711.NC");
            {
                // The block ends the life of the QFile, which flushes and closes it before the
                // child process reads the program.
                QFile file(program);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("%\nO4711\nG0 X0\nM30\n%\n");
            }

            QProcess ftp;
            // LUMVO_HOME moves the program folder, and with it the log, into the temporary folder.
            // The offscreen platform lets Qt start on a machine without a display.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LUMVO_HOME"), folder.home());
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            ftp.setProcessEnvironment(environment);
            // The argument reads "?<program>?4?U?<settings>?1": upload to Machine4 without a final
            // message. Both paths are filled in by one call, so a percent sign in the first cannot
            // be taken for the place of the second.
            ftp.start(QStringLiteral(LUMVO_FTP_EXECUTABLE), {QStringLiteral("?%1?4?U?%2?1").arg(program, settings)});
            ASSERT_TRUE(ftp.waitForFinished(60000));
            const QByteArray out = ftp.readAllStandardOutput();
            const QByteArray err = ftp.readAllStandardError();
            // The log is read after the process has ended, when nothing more can be added to it.
            const QByteArray log = folder.read(QStringLiteral("lumvo.log"));
            EXPECT_EQ(ftp.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(ftp.exitCode(), accepted ? 0 : 1) << err.constData();
            if (accepted) {
                EXPECT_EQ(server.read(QStringLiteral("PROGRAMS/O4711.NC")), "%\nO4711\nG0 X0\nM30\n%\n");
                EXPECT_TRUE(log.startsWith("Machine4 - FTP Upload to /PROGRAMS/ - " + QFile::encodeName(program)))
                    << log.constData();
            } else {
                // The quiet mark leaves out the message of success, but a refused login is still
                // told, here on standard error.
                EXPECT_TRUE(err.contains("Can't Connect To CNC Server")) << err.constData();
                EXPECT_FALSE(server.exists(QStringLiteral("PROGRAMS/O4711.NC")));
            }
            // The refused run is searched as well, as an error text is the likeliest place for
            // login data to slip into.
            for (const QByteArray& text : {out, err, log})
                EXPECT_FALSE(text.contains(password.toUtf8())) << text.constData();
        }
    }
}

TEST(FtpProcess, WithNoDisplayADirectTransferRunsAndReportsOnStandardErrorWhileBrowseModeEnds) {
    const QByteArray program = "%\nO4711\nG0 X0\nM30\n%\n";
    // The four rows tell the exit codes apart: 0 for a finished transfer, 1 for a failed one and 5
    // for browse mode, which needs a window and ends before anything is moved.
    const struct {
        const char* name;
        const char* fields; // behind the local file or "!"
        bool browse;
        bool rightPassword;
        int exitCode;
        const char* said; // on standard error; "": no message of the program (Qt may still note things)
        bool uploaded;
    } cases[] = {
        {"upload", "?4?U?%1", false, true, 0, "ftp: Files Transferred Successfully", true},
        {"quiet upload", "?4?U?%1?1", false, true, 0, "", true},
        {"refused login", "?4?U?%1", false, false, 1, "Can't Connect To CNC Server", false},
        {"browse mode", "?4?D?%1", true, true, 5, "there is no display: browse mode", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempProgramFolder folder;
        FtpTestServer server;
        ASSERT_TRUE(server.started());
        server.write(QStringLiteral("PROGRAMS/keep"), "");
        const QString settings = folder.file(QStringLiteral("lumvo-settings.ini"));
        // Here the settings hold the wrong password and the server keeps its own, so the login
        // fails from the program's side.
        machineOnServer(settings, server, c.rightPassword ? server.options().password : QStringLiteral("wrong"));
        const QString local = folder.root() + QStringLiteral("/O4711.NC");
        {
            QFile file(local);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(program);
        }
        // The settings path is put into the fields before they are joined to the local file, so a
        // percent sign in the file's path is left alone. The first row becomes
        // "?<local>?4?U?<settings>".
        const Finished run = runWithoutDisplay(folder, QLatin1Char('?') + (c.browse ? QStringLiteral("!") : local) +
                                                           QString::fromLatin1(c.fields).arg(settings));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        // An empty text would be found in whatever was written, so the quiet row instead checks
        // that the program's own "ftp:" prefix is absent.
        if (*c.said) {
            EXPECT_TRUE(run.err.contains(c.said)) << run.err.constData();
        } else {
            EXPECT_FALSE(run.err.contains("ftp:")) << run.err.constData();
        }
        EXPECT_EQ(server.exists(QStringLiteral("PROGRAMS/O4711.NC")), c.uploaded);
        if (c.uploaded) {
            EXPECT_EQ(server.read(QStringLiteral("PROGRAMS/O4711.NC")), program);
        }
    }
}

// The desktop entry names no settings file; the program folder's path need not hold the product's name.
TEST(FtpProcess, AnEmptySettingsFieldMeansTheProgramFoldersSettingsAndLog) {
    const struct {
        const char* name;
        const char* settingsField; // %1: an explicit file outside the program folder
        const char* log;
        const char* notLog;
    } cases[] = {
        {"empty field", "", "lumvo.log", "dnc.log"},
        {"empty field, quiet", "?1", "lumvo.log", "dnc.log"},
        {"a file whose path has no edition word", "%1?1", "dnc.log", "lumvo.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempProgramFolder folder;
        // With the word in the folder's path, lumvo.log could come from the path alone, and the
        // rows with an empty field would prove little.
        ASSERT_FALSE(folder.home().toUpper().contains(QLatin1String("LUMVO"))) << "the case needs a folder without";
        FtpTestServer server;
        ASSERT_TRUE(server.started());
        server.write(QStringLiteral("PROGRAMS/keep"), "");
        const QString explicitFile = folder.root() + QStringLiteral("/shop/machines.ini");
        QDir().mkpath(folder.root() + QStringLiteral("/shop"));
        // replace() leaves a field without %1 as it is, where arg() would warn about a missing
        // place.
        const QString settingsField = QString::fromLatin1(c.settingsField).replace(QLatin1String("%1"), explicitFile);
        // The keys go into the one file that the run is expected to read. If it read the other, it
        // would have no server address and the upload would fail.
        machineOnServer(settingsField.startsWith(explicitFile) ? explicitFile
                                                               : folder.file(QStringLiteral("lumvo-settings.ini")),
                        server, server.options().password);
        const QString local = folder.root() + QStringLiteral("/O4711.NC");
        {
            QFile file(local);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("%\nO4711\nM30\n%\n");
        }
        const Finished run = runWithoutDisplay(folder, QStringLiteral("?%1?4?U?").arg(local) + settingsField);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_TRUE(server.exists(QStringLiteral("PROGRAMS/O4711.NC"))) << "the machine's keys were read";
        EXPECT_TRUE(folder.read(QLatin1String(c.log))
                        .startsWith("Machine4 - FTP Upload to /PROGRAMS/ - " + QFile::encodeName(local)));
        // The other edition's log must not exist either, so a line written to both would be
        // noticed.
        EXPECT_FALSE(QFileInfo::exists(folder.file(QLatin1String(c.notLog))));
    }
}
