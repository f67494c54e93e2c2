#pragma once
// The program's start: the start-up check of what this build needs at run time, and the command line.
//
// The command line is the text after the program name, the arguments joined by single spaces. Two shapes:
//   a bare file path (no "?"): opened in an editor window;
//   "[ignored]?machine?action?file": action "S" sends the file with no window and ends the program, "O" opens
//   it in a new editor window, "R" receives into it. The action is compared exactly (upper case); the file
//   field runs to the end of the text, double quotes and further "?" included.
// The machine field must be a whole number from 1 to 64: it names a settings section, and any other text
// would read (and later write) a section that is no machine.

#include "platform/Display.h"

#include <QString>
#include <functional>

class QWidget;

namespace lumvo {

// Exit statuses of the main program.
enum ExitStatus {
    exitOk = 0,             // the program went out completely: closed by the operator, or the file was sent
    exitCommandLine = 2,    // the command line could not be carried out (its message says why)
    exitMissingFile = 3,    // a send command named a file that does not exist or cannot be reached
    exitTransferFailed = 4, // the send failed, was stopped or timed out
    exitNoDisplay = platform::exitNoDisplay, // the command needs a window and there is no display
};

struct CommandLine {
    enum class Kind { Empty, BarePath, Command, Invalid };
    Kind kind = Kind::Empty;
    QString error;        // Invalid: the message shown before the end; empty ends without a message
    QString file;         // BarePath: the path with its double quotes removed; Command: the file field
    QString machineField; // Command: the text between the first and second "?"
    QString action;       // Command: "S", "O" or "R"
    int machine = 0;      // Command: 1..64
};

CommandLine parseCommandLine(const QString& text);

// The messages of the command line, each shown with the error icon.
QString noCncNameMessage();   // no "?", and no file of that name
QString noDirectionMessage(); // only one "?"
QString noFileMessage();      // only two "?"
QString badMachineMessage();  // a machine field that is not 1..64
QString unreachableMessage(const QString& file);

// The start-up check. What this build needs at run time beyond its own libraries: the desktop opener that
// shows documents and help pages (xdg-open, Debian package xdg-utils). findProgram says whether a program
// can be found on the search path; the default looks there.
using ProgramFinder = std::function<bool(const QString& program)>;
bool programOnPath(const QString& program);
// True when at least one required program is missing; all are looked up every time.
bool systemDllsMissing(const ProgramFinder& findProgram = programOnPath);
// The warning the check shows: what is missing and which package to install. Nothing is offered for
// download: packages come from the system's own package manager.
QString servicePackWarningText(const ProgramFinder& findProgram = programOnPath);
// Runs the check when Settings/CheckServicePack reads "0": shows the shared warning box modally (its OK
// stores the "Don't Warn Me Again" box), or, with no operator to read it, writes the text through the
// prompts instead.
void checkServicePack(QWidget* owner, bool unattended, const ProgramFinder& findProgram = programOnPath);

} // namespace lumvo
