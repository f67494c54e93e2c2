#pragma once
// The FTP program from its command line to its end, returning the exit code so that tests run it in-process.

#include "ftp/FtpProgram.h"

#include <QStringList>
#include <functional>

namespace lumvo::ftp {

struct FtpProgramParts {
    platform::FtpClient* client = nullptr; // null: the libcurl client
    // The browse window: loaded after the connection in browse mode, it runs until closed and gives the
    // exit code. Unset: this build has no browse window, and browse mode says so and ends.
    std::function<int(FtpProgram&)> browseWindow;
    // The program's windows: when set, they connect and run either mode to the end, giving the exit code, in
    // place of the connection and the dispatch above.
    std::function<int(FtpProgram&)> windows;
    int progressStartDelayMs = 1000;
    // False where nothing can be shown (no display): a direct transfer still runs, its messages on standard
    // error; browse mode, which is a window for the operator, says so and ends.
    bool screen = true;
};

// Exit codes: 0 when the program did all it was asked (or had nothing to do), 1 when a connection or a
// transfer failed or was cancelled, 2 for a command line it cannot run, 5 (platform::exitNoDisplay) for browse
// mode with no screen.
int runFtpProgram(const QStringList& arguments, const FtpProgramParts& parts = {});

} // namespace lumvo::ftp
