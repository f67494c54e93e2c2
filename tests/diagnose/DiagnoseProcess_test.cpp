// lumvo-diagnose started as a user starts it, from a shell with no display: it prints its findings and its exit
// status says whether every check passed.
//
// The diagnostic tries every serial port of the computer, and a test must reach none but its own pseudo-terminal.
// So the program runs in a mount namespace of its own (unshare, which an unprivileged user may run) in which the
// system's lists of serial devices (/sys/class/tty, /dev/serial) are empty: it sees only the port of [Ports].
#include "platform/IniFile.h"
#include "support/PtyPair.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

using namespace lumvo;

namespace {

const QString hideSerialDevices =
    QStringLiteral("mount -t tmpfs none /sys/class/tty || exit 97; "
                   "if [ -d /dev/serial ]; then mount -t tmpfs none /dev/serial || exit 97; fi; "
                   "[ -z \"$(ls -A /sys/class/tty)\" ] || exit 97; "
                   "exec \"$@\"");

struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the command with the system's serial devices hidden; nullopt when this system cannot hide them.
std::optional<Finished> runWithoutSerialDevices(const QProcessEnvironment& env, const QStringList& command) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        return std::nullopt;
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(unshare,
                  QStringList{"--user", "--map-root-user", "--mount", "sh", "-c", hideSerialDevices, "sh"} + command);
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "the run did not end";
        return std::nullopt;
    }
    Finished run{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << run.err.constData();
    return run;
}

QByteArray readFromMaster(int master) {
    pollfd waiting{master, POLLIN, 0};
    if (::poll(&waiting, 1, 10000) <= 0)
        return {};
    char buffer[64];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

} // namespace

TEST(DiagnoseProcess, WithNoDisplayItPrintsItsFindingsAndTheStatusSaysWhetherAllPassed) {
    {
        // Whether this system lets the test hide its serial devices at all.
        test::TempProgramFolder folder;
        const auto probe = runWithoutSerialDevices(folder.noDisplayEnvironment(), {"true"});
        if (!probe || probe->exitCode != 0)
            GTEST_SKIP() << "no mount namespace for an unprivileged user here (unshare --user --mount): the "
                            "diagnostic would try this computer's own serial ports";
    }
    const struct {
        const char* name;
        bool settingsFile;
        int exitCode;
        const char* ports;
        const char* settings;
    } cases[] = {
        {"all pass", true, 0, "    COM1 - Opens OK\n", "Read & Write OK"},
        {"no settings file (and so no port)", false, 1, "    (none)\n", "INI FILE NOT FOUND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempProgramFolder folder;
        test::PtyPair port;
        ASSERT_TRUE(port.ok());
        if (c.settingsFile)
            platform::IniFile::write(folder.file("lumvo-settings.ini"), "Ports", "COM1", port.slavePath());
        else
            QFile::remove(folder.file("lumvo-settings.ini"));
        const auto run = runWithoutSerialDevices(folder.noDisplayEnvironment(), {LUMVO_DIAGNOSE_EXECUTABLE});
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exitCode, c.exitCode) << run->err.constData();
        EXPECT_EQ(run->out.toStdString(), std::string("Installation Diagnosis Tool\n"
                                                      "Computer Com Ports...\n") +
                                              c.ports +
                                              "Create Temporary Files : OK\n"
                                              "Delete Temporary Files : OK\n"
                                              "Lumvo Settings File : " +
                                              c.settings + "\n");
        EXPECT_FALSE(run->err.contains("could not connect to display")) << run->err.constData();
        if (c.settingsFile) {
            EXPECT_EQ(readFromMaster(port.master()), " ") << "the port took its one character";
        }
        EXPECT_TRUE(QDir(folder.home()).entryList({"*.tmp"}, QDir::Files).isEmpty()) << "no temporary file left";
    }
}
