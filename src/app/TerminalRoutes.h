#pragma once
// What the main window's toolbars, hot keys, file drop and launchers hand over to other parts of the
// program. The composition root fills every entry; a window built without one (a test's) does nothing for
// that command, and nothing pretends to run.

#include <QString>
#include <QStringList>
#include <functional>

namespace lumvo {

struct TerminalRoutes {
    // Editor windows
    std::function<void(const QString& file)> openFileInNewWindow; // empty path: a new untitled window
    std::function<void()> openFileIntoWindow;
    std::function<void()> saveWindowToFile;
    std::function<void()> closeMyFile;
    std::function<bool(int window)> windowClosed;                           // the window's slot is marked closed
    std::function<void(const QString& selectedText, int mode)> showFindBox; // mode 0 find, 1 find and replace
    std::function<void(bool colours)> printWindowSafely;

    // Sending a file without an editor window (a file dropped on the Send button).
    std::function<void(const QString& file)> sendFileNoWindow;

    // Starts a companion program with an argument vector, never through a shell; false when it did not start.
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
    // Where lumvo's own programs lie; empty: beside the running executable.
    QString companionFolder;
};

} // namespace lumvo
