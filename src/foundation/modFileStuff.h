#pragma once
// Path, file and system helpers shared by every window. Paths use "/" separators; a folder in folder form
// ends with one "/".

#include <QString>
#include <QStringList>

namespace lumvo {

// Appends "/" to the caller's variable when it does not end with one, and returns the new value.
QString AddDirSep(QString& path);
QString AddDirSep(QString&& path);

// An ordinary file exists at path, or a wildcard pattern (* ?) matches one; folders count as absent. A path
// ending with "/" asks whether that folder holds any ordinary file.
bool FileExists(const QString& path);

QString getFileNameFromPath(const QString& path);                // text after the last "/"
QString ExtractFile(const QString& path, bool includeExtension); // name; without extension cut at its first "."
QString getFolderPart(const QString& path);                      // up to and including the last "/"
QString getExtension(const QString& name);                       // after the last "." of the whole text
QString trimAtNull(const QString& text);                         // text before the first NUL

QString getSystemFolder();                     // the folder of the administrator password file, in folder form
QString getWindowsFolder();                    // the user's home folder, in folder form
QString getShortPath(const QString& longPath); // the path itself when it exists, else empty
int getWindowsMajorVersion();                  // a modern value: no old-system branch ever runs

// A new, empty, exclusively created file "<first 3 characters of prefix><1-4 hex digits>.TMP" in the
// program folder, or in the current machine's receive folder when its UseLocalTemp is false and that
// folder is usable. Every name handed out is recorded for the clean-up at exit. Empty when none can be made;
// why then names the folder and the system's reason.
QString GetTempName(const QString& prefix, QString* why = nullptr);

// The temporary files this run made and has not deleted yet; the exit clean-up deletes exactly these.
QStringList tempFilesMadeThisRun();
void forgetTempFile(const QString& path);   // the caller deleted or kept it
void rememberTempFile(const QString& path); // a temporary file made elsewhere, deleted by the clean-up too
int deleteTempFilesMadeThisRun();           // returns how many were deleted

// Shell-style deletion. Flag 64 (allow undo) moves the files to the trash, else they are deleted; without
// flag 16 (no confirmation) the operator is asked first. Returns 0 on success, -99 when the operator
// declined, another code when a file could not be removed.
constexpr int shellAllowUndo = 64;
constexpr int shellNoConfirmation = 16;
constexpr int shellSilent = 4;
constexpr int shellOperationAborted = -99;
constexpr int shellOperationFailed = 1026;
int deleteFilesByShell(int flags, const QStringList& paths);

// Makes a text safe as a file name in a folder: / \ : ? * " > < | and NUL become "!", and a whole name
// of "." or ".." becomes "!" or "!!".
QString removeInvalidFileCharacters(const QString& text);

// True when the path cannot lie on a usable volume: not absolute, or the mount holding it cannot be listed.
// A path holding "//" (a network form) counts as valid. mountTable is for tests.
bool notValidDrive(const QString& path, const QString& mountTable = QStringLiteral("/proc/self/mounts"));

// The help. Every window has a page named after its form name ("frmSystem.htm"); the shipped pages stay in the
// read-only help folder of the shipped data, with "contents.htm" listing them all. A page "help.help.htm" put
// in the program folder replaces the whole help: it opens whatever the topic. windowType names the help
// window the callers ask for ("o"); the pages open in the desktop's viewer for web pages, so it is not used.
// Errors are not reported: a help that cannot open shows nothing.
void showHelp(const QString& windowType, const QString& topic);
// The file showHelp opens for a topic; empty when there is no help at all.
QString helpPageFor(const QString& topic);

} // namespace lumvo
