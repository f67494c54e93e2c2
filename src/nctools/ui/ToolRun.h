#pragma once
// The frame of every tool that rewrites the current editor window line by line (line transforms, word
// reformat, control-code scan, and the axis transformation after them).
//
// A tool reaches the main window and the editor only through ToolRunHost. Around a run the caller holds a
// ToolWindowLock: menus, tool tabs, machine selector and the editor are disabled and the progress panel is
// shown. Inside it, a ToolRun marks the run (toolRunning in the program state and on the control, the
// control's colouring off), clears toolCancelled, which the panel's Cancel and Esc set, reports progress at
// the style's steps and tells the caller to stop at the first line it sees the cancel. end() puts the view
// back and reports the time taken.
//
// transformWindow is the whole run of a line rule: the window's lines, copied out a piece of whole lines at a
// time (never the whole text), go one at a time through the rule into a temporary file written with CR LF line
// ends; unless cancelled, the file's text then replaces the window's text as one undo step (loadWindowFromFile),
// never through the clipboard. A temporary file that cannot be made or fully written leaves the text as it was,
// and the operator is told.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace lumvo::platform {
class EditControl;
}

namespace lumvo::nctools {

class ToolRunHost {
public:
    virtual ~ToolRunHost() = default;

    // The current editor window's control; null when there is none.
    virtual platform::EditControl* currentEditor() = 0;
    // The editor lock: the first editor window is read-only. Tools that rewrite text then do nothing.
    virtual bool editorLocked() const = 0;

    // The main window around a run (menus, tool tabs, machine selector and editor; the progress panel).
    virtual void disableDuringSeq(bool needToDisable) = 0;
    virtual void hideFindWindow() = 0;
    // The progress panel's caption and bar, and the status line (which lets pending events run).
    virtual void setToolCaption(const QString& caption) = 0;
    virtual void showProgress(double percent) = 0;
    virtual void statusbar(const QString& text) = 0;

    // The current window's colouring and line-position display pause while a tool rewrites it.
    virtual void setToolRunning(bool running) = 0;
    // The file's text replaces the current window's text as one undo step; nothing when cancelled. False,
    // with the reason in error, when the file could not be read.
    virtual bool loadWindowFromFile(bool cancelled, const QString& path, QString* error) = 0;
    // The current window counts as changed.
    virtual void markModified() = 0;
    // A window that may no longer be the current one counts as changed; by default only the current one.
    virtual void markModifiedOf(platform::EditControl& editor);
    // The file's text replaces the text of this window (current or not) as one undo step, the window then
    // counts as changed. False, with the reason in error, when the file could not be read.
    bool loadEditorFromFile(platform::EditControl& editor, const QString& path, QString* error);

    // A new, empty temporary file for a result; empty when none can be made.
    virtual QString makeTempFile();
};

// Disables the main window for a tool from construction to destruction (hiding the find window first).
class ToolWindowLock {
public:
    explicit ToolWindowLock(ToolRunHost& host);
    ~ToolWindowLock();
    ToolWindowLock(const ToolWindowLock&) = delete;
    ToolWindowLock& operator=(const ToolWindowLock&) = delete;

private:
    ToolRunHost& host_;
};

struct ToolRunStyle {
    // The panel caption during the run; empty leaves it as it is.
    QString caption;
    // How often progress is shown: every hundredth part of the lines (on every line below 100 lines), every
    // 100th line, or every progressLines lines.
    enum class Progress { Hundredths, Every100Lines, EveryNLines } progress = Progress::Hundredths;
    int progressLines = 1;
    // At each progress step: "Line i of N" on the status line and the window scrolled to line i.
    bool lineStatus = true;
    // The window's first visible line follows every line.
    bool followEveryLine = false;
    // After a replaced text the window goes back to the line it showed (else it stays at the top).
    bool keepViewAfterResult = true;
    // "Took <secs> secs..." on the status line at the end.
    bool reportTime = true;
};

// One run on the current editor window, from its start to end().
class ToolRun {
public:
    ToolRun(ToolRunHost& host, platform::EditControl& editor, ToolRunStyle style);
    ~ToolRun();
    ToolRun(const ToolRun&) = delete;
    ToolRun& operator=(const ToolRun&) = delete;

    // The window stays the run's even when another one becomes current; it may be closed during the run,
    // which ends it as cancelled (editorGone).
    platform::EditControl& editor();
    bool editorGone() const { return editor_.isNull(); }
    int lineCount() const { return lineCount_; }
    // Progress for line i (1 to lineCount) at the style's steps; false when the operator has cancelled and
    // the run must stop before working on line i.
    bool atLine(int i);
    bool cancelled() const;
    // The bar at 100, colouring back on, the view restored (unless a replaced text keeps the top), the time
    // reported, toolRunning cleared.
    void end(bool textReplaced);

private:
    ToolRunHost& host_;
    QPointer<platform::EditControl> editor_;
    ToolRunStyle style_;
    int lineCount_ = 0;
    int interval_ = 0;
    int firstVisible_ = 1;
    std::chrono::milliseconds started_{};
    bool ended_ = false;
};

// A tool's result file: lines with CR LF ends, gathered into pieces so that a large program costs few writes.
// The first failure stops the writing and is kept.
class ToolResultFile {
public:
    // An empty path means no temporary file could be made.
    explicit ToolResultFile(const QString& path);
    // Nothing more is written once a write failed.
    void appendLine(const QByteArray& line);
    // Writes what is gathered, flushes and closes; false when anything failed.
    bool finish();
    // "path: reason", or the reason alone when there was no file.
    QString error() const;

private:
    void writePiece();

    QString path_;
    QFile file_;
    QByteArray piece_;
    bool ok_ = false;
    QString why_;
};

struct ToolRunResult {
    bool ran = false;       // false: no window, an empty window or the editor lock
    bool cancelled = false; // the operator cancelled; the text is unchanged
    bool replaced = false;  // the window holds the result
    QString error;          // why a finished run left the text unchanged
};

// A line rule: the line to write, or nullopt to drop the line. The line's bytes are good for the call only; a
// rule that keeps a line copies it.
using LineRule = std::function<std::optional<QByteArray>(QByteArrayView line)>;

// The window's lines through the rule, the result back as one undo step. A final empty line is not passed
// to the rule; every written line ends with CR LF.
ToolRunResult transformWindow(ToolRunHost& host, const ToolRunStyle& style, const LineRule& rule);

// "Took 1.5 secs..." for the seconds elapsed.
QString tookText(double seconds);

} // namespace lumvo::nctools
