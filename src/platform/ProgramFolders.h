#pragma once
// Where the program keeps its files on Linux.
//
// Program folder: $LUMVO_HOME, else $XDG_DATA_HOME/lumvo (~/.local/share/lumvo): settings, language file,
// transfer log; temporary files in its subfolder "temp". Created on first use and seeded with the shipped files of
// data/ that it does not hold yet (an operator's edited copy is never overwritten). System folder: $LUMVO_SYSTEM_DIR,
// else $XDG_CONFIG_HOME/lumvo (~/.config/lumvo), owner-only: the administrator password file.

#include <QString>

namespace lumvo::platform {

QString programFolder(); // without a trailing "/"
// The same path, the folder neither made nor seeded: for a program that only looks at it (the diagnostic).
QString programFolderPath();
// The program's working files (receptions in progress, compare copies, send copies): the subfolder "temp" of
// the program folder, owner-only, made on first use. Kept apart so that the operator's folders (the program
// folder is a machine's default send and receive folder) never show them. Without a trailing "/".
QString workFolder();
// Whether a path is one of the program's own working files: the working folder or anything in it, or a file
// this run made for itself elsewhere (noteWorkingFile: a temporary file in a machine's receive folder). File
// dialogs and the file search never offer them to the operator.
bool isWorkingFile(const QString& path);
// The files this run made for itself, in the order they were noted; noted once each.
QStringList workingFilesMadeThisRun();
void noteWorkingFile(const QString& path);
void forgetWorkingFile(const QString& path);
QString systemFolder();     // without a trailing "/"
QString homeFolder();       // the user's home folder, without a trailing "/"
QString executableFolder(); // the folder of the running executable: our other programs are found there

// The folder whose files are shipped into the program folder (data/ beside the executable, else the
// source tree's data/). Empty when neither exists.
QString shippedDataFolder();

// Copies the shipped files that the program folder lacks (the help pages stay where they are shipped).
// Called by programFolder() the first time.
void seedProgramFolder(const QString& folder);

} // namespace lumvo::platform
