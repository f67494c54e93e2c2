#pragma once
// How the main window starts the programs that stand beside it. Every start is an argument vector handed
// to the system, never a command line for a shell to split.
//
// The FTP program takes one argument: "?file?machine?direction?settings", each field introduced by "?" (the
// file is "!" for its browse window). A "?" or a control character inside a path would shift the fields, so
// such a path is refused.

#include <QString>
#include <QStringList>
#include <functional>

namespace lumvo {

struct CompanionStart {
    enum class Outcome {
        Start,        // program and arguments are set
        NotInstalled, // the program is not in its folder
        NoFile,       // the file to upload does not exist: nothing to do
        Refused,      // a path holds "?" or a control character: refusal says which
        Running,      // the program runs already
    };
    Outcome outcome = Outcome::NotInstalled;
    QString program;
    QStringList arguments;
    QString refusal;

    bool willStart() const { return outcome == Outcome::Start; }
    // The start as one line of text: the program, a space, the arguments joined by spaces; empty when nothing
    // is to start. For people and logs only: the start itself hands the arguments over one by one.
    QString commandLine() const;
};

// The FTP program lumvo-ftp in folder, for direction "U" (to the machine) or "D" (from it), with the file to
// upload or "!" for browsing, the machine's number and the settings file it is to read.
CompanionStart ftpStart(const QString& folder, const QString& direction, const QString& file, int machineNumber,
                        const QString& settingsFile);

// The node monitor lumvo-nodewatch in folder, started without arguments; Running when running() says that a
// monitor answers already (on its own socket).
CompanionStart nodeMonitorStart(const QString& folder, const std::function<bool()>& running);

// The outside shop database program in the program folder, given the editor window's file (empty for a
// window never saved).
QString databaseProgram();
CompanionStart databaseStart(const QString& editorFile);

} // namespace lumvo
