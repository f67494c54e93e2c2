/*
 * Runs the FTP program from its arguments to its exit code. The joined line is parsed, the
 * settings access is pointed at the file it names, and only then is the file filter read, because
 * it comes from that file. After that either the windows part takes over whole, or the connection
 * is made here and leads to the browse window or to one direct transfer.
 */
#include "ftp/FtpMain.h"

#include "foundation/ProgramState.h"
#include "platform/CurlFtpClient.h"
#include "platform/Display.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"

#include <cstdio>
#include <memory>

namespace lumvo::ftp {

namespace {

// The settings access addresses the command line's file while the program runs.
class SettingsFileScope {
public:
    // The old path is saved in the initialiser, before the body replaces it, so that the
    // destructor can put it back.
    explicit SettingsFileScope(const QString& path) : previous_(programState().settingsFile) {
        programState().settingsFile = path;
    }
    ~SettingsFileScope() { programState().settingsFile = previous_; }
    // A copy would restore the path a second time, perhaps after someone else had changed it.
    SettingsFileScope(const SettingsFileScope&) = delete;
    SettingsFileScope& operator=(const SettingsFileScope&) = delete;

private:
    QString previous_;
};

} // namespace

int runFtpProgram(const QStringList& arguments, const FtpProgramParts& parts) {
    // The main program passes the whole command as one argument; a shell-typed line arrives in pieces.
    const QString commandLine = arguments.join(QLatin1Char(' '));
    if (commandLine.isEmpty())
        return 0;
    ParsedCommandLine parsed = parseFtpCommandLine(commandLine);
    if (parsed.outcome == ParsedCommandLine::Outcome::Invalid) {
        platform::prompts().message(QStringLiteral("Invalid Command String"), platform::Buttons::Ok,
                                    platform::Icon::Critical, QStringLiteral("ftp"));
        return 2;
    }
    if (parsed.outcome == ParsedCommandLine::Outcome::EndSilent)
        return 2;
    if (parsed.values.browseMode() && !parts.screen) {
        std::fputs("lumvo-ftp: there is no display: browse mode (?!?machine?U|D?settings) needs one; only a direct "
                   "transfer (?file?machine?U|D?settings) runs without one\n",
                   stderr);
        return platform::exitNoDisplay;
    }
    // Stays in scope to the end of the function, so the path is restored on each return below.
    const SettingsFileScope settings(parsed.values.settingsPath);
    parsed.values.fileFilter = fileFilterFor(parsed.values);
    // Checked before connecting, so the browse window can be called further down without another
    // test.
    if (parsed.values.browseMode() && !parts.browseWindow && !parts.windows) {
        platform::prompts().message(QStringLiteral("This installation has no FTP browse window"), platform::Buttons::Ok,
                                    platform::Icon::Critical, QStringLiteral("ftp"));
        return 2;
    }
    platform::yieldEventsNow();

    // Declared before program, which keeps a reference to the client, so the client is destroyed
    // after it.
    std::unique_ptr<platform::CurlFtpClient> ownClient;
    platform::FtpClient* client = parts.client;
    if (!client) {
        ownClient = std::make_unique<platform::CurlFtpClient>();
        client = ownClient.get();
    }
    FtpProgram program(parsed.values, *client);
    program.progressStartDelayMs = parts.progressStartDelayMs;
    if (parts.windows)
        return parts.windows(program);
    if (!program.connectToCnc())
        return 1;
    if (program.values.browseMode())
        return parts.browseWindow(program);
    const RunOutcome outcome =
        program.values.transferDirection == 0 ? program.prepareUpload() : program.prepareDownload();
    // The outcome is already held, so closing the connection cannot change the exit code;
    // Cancelled, Incomplete and Stopped all give 1.
    program.disconnectFtp();
    return outcome == RunOutcome::Complete ? 0 : 1;
}

} // namespace lumvo::ftp
