// What the machine settings dialog starts: the ping box, the node monitor and the FTP program.
#include "app/MachineDialogCompanions.h"
#include "app/frmXmodemPad.h"
#include "foundation/ProgramState.h"
#include "platform/Presence.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumvo;
using platform::Answer;

namespace {

// Gives each test an empty programs folder, scripted prompts and a set of links, so that whether a
// companion counts as installed depends only on what the test puts into that folder. The links are
// plain functions, which lets a test see what was asked of them.
class CompanionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setProgramTitle(QStringLiteral("Lumvo"));
        prompts.setDefaultAnswer(Answer::Ok);
        links.programsFolder = folder.file("bin");
        // The real ping function still runs; the wrapper only notes the address first, so a test
        // can prove that no ping was asked for.
        links.ping = [this](const QString& address) {
            pinged << address;
            return platform::pingAddress(address);
        };
        links.monitorRunning = [] { return platform::isPresent(platform::nodeMonitorPresence()); };
    }
    // An empty file under the right name is enough to count as installed, because these tests look
    // at the start that was worked out and launch nothing from the folder. Returns the full path,
    // to compare with the program of that start.
    QString install(const char* name) {
        folder.write(QStringLiteral("bin/") + QString::fromLatin1(name), "");
        return folder.file(QStringLiteral("bin/") + QString::fromLatin1(name));
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    WirelessToolLinks links;
    QStringList pinged;
};

} // namespace

TEST_F(CompanionsTest, PingShowsCodeTextAndTimeAndSendsNothingForANonAddress) {
    EXPECT_FALSE(runWirelessTool("PING", "", links).willStart());
    EXPECT_TRUE(prompts.texts().isEmpty()) << "an empty address pings nothing";

    // One is a name and the other the null address. Both still produce a report, with code -1 and
    // 0 ms, and neither leads to a program start.
    for (const char* address : {"cnc1", "0.0.0.0"}) {
        EXPECT_FALSE(runWirelessTool("PING", address, links).willStart());
        EXPECT_EQ(prompts.lastText(),
                  QString("Address to Ping: ") + address +
                      "\nRaw ICMP code: -1\nPing Response Message : Unknown Response\nTime : 0 ms\n");
    }
    ASSERT_EQ(prompts.seen().size(), 2u);
    EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Information);

    platform::PingReply answered;
    // The report text is built from a filled-in reply, so the wording for success and timeout is
    // checked without a network.
    answered.status = 0;
    answered.roundTripMs = 3;
    EXPECT_EQ(pingReport("10.0.0.7", answered),
              "Address to Ping: 10.0.0.7\nRaw ICMP code: 0\nPing Response Message : Success!\nTime : 3 ms\n");
    answered.status = 11010;
    EXPECT_TRUE(pingReport("10.0.0.7", answered).contains("Request Timed Out"));
}

TEST_F(CompanionsTest, MonitorStartsOnceInstalledAndNotAnswering) {
    // The runtime folder is swapped for an empty one before the first probe, so the result does
    // not hang on a monitor that happens to run for the same user.
    QTemporaryDir runtime;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());

    // This has to come before the install below: with no program in the folder the outcome is
    // NotInstalled, and the operator sees no message.
    EXPECT_EQ(runWirelessTool("MONITOR", "", links).outcome, CompanionStart::Outcome::NotInstalled);
    EXPECT_TRUE(prompts.texts().isEmpty());

    const QString monitor = install("lumvo-nodewatch");
    const CompanionStart start = runWirelessTool("MONITOR", "", links);
    EXPECT_TRUE(start.willStart());
    EXPECT_EQ(start.program, monitor);
    EXPECT_TRUE(start.arguments.isEmpty());
    EXPECT_TRUE(prompts.texts().isEmpty());

    // A monitor answering under its title, in a process of its own (the probe waits for the answer).
    const QString socat = QStandardPaths::findExecutable("socat");
    // Without socat on the machine this part is skipped and the rest of the test still counts.
    if (!socat.isEmpty()) {
        const QString socket = platform::presenceSocketPath(platform::nodeMonitorPresence());
        QProcess listener;
        // With "fork" the listener survives its first connection; each one reads a line and is
        // answered with "present".
        listener.start(socat, {"UNIX-LISTEN:" + socket + ",fork", "SYSTEM:read line; echo present"});
        ASSERT_TRUE(listener.waitForStarted(5000));
        // A started process does not yet mean a listening socket, so the probe waits until the
        // socket file exists, for at most ten seconds. The waitForFinished call serves as a 20 ms
        // pause.
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(socket) && !deadline.hasExpired())
            listener.waitForFinished(20);
        EXPECT_FALSE(runWirelessTool("MONITOR", "", links).willStart());
        EXPECT_EQ(prompts.lastText(), "Already Monitoring Wireless Nodes");
        listener.kill();
        listener.waitForFinished(5000);
    }
    // An unknown tool name starts nothing, and the check after it shows that none of the monitor
    // calls went through the ping link.
    EXPECT_FALSE(runWirelessTool("TELNET", "", links).willStart());
    EXPECT_TRUE(pinged.isEmpty());
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

TEST_F(CompanionsTest, FtpStartIsOneArgumentOfFourFieldsOrNothing) {
    const QString settings = folder.file("my settings.ini");
    folder.write("nc/O1 A.NC", "O1\n");
    const QString file = folder.file("nc/O1 A.NC");
    // The function supplies the number that goes into the second field of the argument, hence the
    // 3 in the expected texts below.
    MachineDialogCompanions companions(links, [] { return 3; });
    QStringList started;
    // Replaces the launch with a recorder. Joining with " | " makes a wrongly split argument
    // visible as an extra bar.
    companions.start = [&started](const QString& program, const QStringList& arguments) {
        started << program + " | " + arguments.join(" | ");
        return true;
    };

    EXPECT_EQ(companions.buildFtpCommandLine("FTP", "U", "!", settings).outcome, CompanionStart::Outcome::NotInstalled);
    const QString ftp = install("lumvo-ftp");

    struct Case {
        const char* what;
        QString kind, direction, file, settings;
        CompanionStart::Outcome outcome;
        QStringList arguments;
    };
    // The argument is "?" and then file, number, direction and settings path, joined by "?". With
    // "!" in place of a file, 3, U and the settings path it reads "?!?3?U?" and the path. A "?"
    // inside a path would look like one more field, and a line end would break the single line, so
    // both are refused.
    const Case cases[] = {
        {"browse upload", "FTP", "U", "!", settings, CompanionStart::Outcome::Start, {"?!?3?U?" + settings}},
        {"download of a logged file",
         "FTP",
         "D",
         file,
         settings,
         CompanionStart::Outcome::Start,
         {"?" + file + "?3?D?" + settings}},
        {"another tool", "TELNET", "U", "!", settings, CompanionStart::Outcome::NotInstalled, {}},
        {"a deleted file", "FTP", "U", folder.file("gone.nc"), settings, CompanionStart::Outcome::NoFile, {}},
        {"a settings path with \"?\"", "FTP", "U", "!", folder.file("a?b.ini"), CompanionStart::Outcome::Refused, {}},
        {"a settings path with a line end",
         "FTP",
         "U",
         "!",
         folder.file("a\nb.ini"),
         CompanionStart::Outcome::Refused,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CompanionStart start = companions.buildFtpCommandLine(c.kind, c.direction, c.file, c.settings);
        EXPECT_EQ(start.outcome, c.outcome);
        if (start.willStart()) {
            EXPECT_EQ(start.program, ftp);
            EXPECT_EQ(start.arguments, c.arguments);
        } else {
            // A start that will not happen must give no command text either, so that nobody can
            // run half of one.
            EXPECT_TRUE(start.commandLine().isEmpty());
        }
        if (c.outcome == CompanionStart::Outcome::Refused) {
            EXPECT_FALSE(start.refusal.isEmpty());
        }
    }

    // The text is the one line the FTP program reads; the start hands the one argument over as it is.
    const CompanionStart start = companions.buildFtpCommandLine("FTP", "U", file, settings);
    // Both paths hold a space, yet the text carries no quotes and the recorded start below still
    // has a single argument.
    EXPECT_EQ(start.commandLine(), ftp + " ?" + file + "?3?U?" + settings);
    EXPECT_TRUE(companions.startProgram(start));
    EXPECT_EQ(started, QStringList{ftp + " | ?" + file + "?3?U?" + settings});
}

TEST_F(CompanionsTest, ThePadButtonOfTheMachineDialogOpensThePadWindow) {
    MachineDialogCompanions companions(links, [] { return 1; });
    test::ModalDriver driver;
    // The step is queued before the dialog is shown, since the test's own code does not continue
    // until showXmodemPad returns.
    driver.then([&](QWidget* dialog) {
        auto* pad = qobject_cast<frmXmodemPad*>(dialog);
        // A failed ASSERT leaves only this lambda, not the test, so the driver's counts are
        // checked again at the end.
        ASSERT_NE(pad, nullptr);
        pad->Command1_Click(1);
    });
    companions.showXmodemPad(nullptr);
    EXPECT_EQ(driver.dialogsSeen(), 1);
    EXPECT_TRUE(driver.allStepsDone());
}
