#pragma once
// The editor windows of the main window: the table of open windows (one slot, one tab and one editing
// control per window), the current window, and what the operator does with them: new, open, switch, save,
// save as, close, the clipboard and undo commands, and the events of the editing controls (changed flag,
// capital letters, caret and scroll position on the status line).
//
// Slot 0 is the first window, "Untitled1" at start-up. Its control is never removed: closing it while other
// windows are open only hides its tab, and closing the last other window brings it back empty. Every other
// slot goes from open to closed once and stays in the table, so an index handed out stays valid.
//
// Saves go through a new file renamed over the old one: a write that fails is reported, the old file stays,
// and the window stays marked as changed.

#include "editor/WindowSlots.h"
#include "foundation/EditorWindowsLink.h"

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QVector>

#include <functional>

namespace lumvo::platform {
class EditControl;
}

namespace lumvo {

class EditorWindowHost;

class EditorWindows final : public QObject, public EditorWindowsLink {
    Q_OBJECT
public:
    explicit EditorWindows(EditorWindowHost& host, QObject* parent = nullptr);
    ~EditorWindows() override;

    // The first window as the main window's load leaves it: slot 0 in use, the display settings (font,
    // colours, block colouring) that the load read applied to every control.
    void Form_Load();
    void applyDisplaySettings(platform::EditControl& editor) const;

    // ---- the table ----
    const QVector<EditorSlot>& editorSlots() const { return slots_; }
    int currentWindow() const override { return currentWindow_; }
    platform::ProgramText* currentEditor() override;
    QString currentFilePath() const override;
    platform::EditControl* txtTerm(int index) const;
    platform::EditControl* currentControl() const { return txtTerm(currentWindow_); }

    int addEditorWindowSlot();
    bool openFileInNewWindow(const QString& path) override;
    void fileAlreadyOpen(const QString& path) override;
    void fileAlreadyOpen2(const QString& path) override;
    void loadCurrentFromFile(const QString& path) override;
    // Every window showing exactly this file loads it again from disk (the file was replaced under it); the
    // current window stays current.
    void reloadWindowsShowing(const QString& path);
    // The right mouse button over a window opens the editor's pop-up menu at this screen point.
    void setPopupMenu(std::function<void(const QPoint& at)> show) { popupMenu_ = std::move(show); }
    void openFileIntoWindow(); // the Open command
    // Closes the current window with its save prompts; false when the operator cancelled.
    bool closeMyFile();
    // The shutdown: every window in use in slot order, whatever its tab shows, asked about when changed; false
    // when the operator cancelled one of them (that window is then the current one, on show).
    bool closeAllWindows();
    void hideAllTextBoxes(bool hide, bool disable) override;
    int countOpenWindows() const; // open slots from 1 up; slot 0 never counts
    int getNumberOfWindowsOpen() const { return countOpenWindows(); }
    // The lowest visible tab from 1 up; past the last tab when none is.
    int findFirstVisibleTab() const;
    // Ctrl+Tab: the next visible tab after the current one, wrapping to findFirstVisibleTab.
    void selectNextTab();

    // ---- saving ----
    void saveWindowToFile();               // Save
    bool saveTextBox(const QString& file); // writes a named window; false (reported) when it failed
    void mnuSaveAs();                      // Save As
    // The Save As dialog with the proposed name, and the overwrite question: the chosen path, or "".
    QString askSaveAsName(const QString& name, const QString& ext, bool useExtension);

    // ---- NUL characters ----
    // Before a file opens: true when the operator chose not to load it. Option 1 strips the NULs on disk.
    bool fileHasNullsSoCancel(const QString& file);

    // ---- edit commands ----
    void mnuCutProc();
    void mnuCopyProc();
    void mnuPasteProc();
    void mnuPasteMenu(); // the Paste menu item: the control has already pasted a Ctrl+V it saw
    void mnuUndoProc();
    void mnuRedoProc();
    // A tool's result file replaces the current window's text as one undo step; the clipboard is untouched.
    // False when the file could not be read (error says why); the text then stays.
    bool loadWindowFromFile(bool cancelled, const QString& path, QString* error = nullptr);

    // ---- events ----
    void UpdatePos(int index); // the caret position of the window on the status line
    // The window's changed flag (set by typing, cut and paste, tools; cleared by save).
    bool isModified(int index) const;
    void markModified();
    void markModifiedAt(int index); // a window that may no longer be the current one
    // The last step of a key released in an editor window (the completion list's trigger check), with the key's
    // virtual-key code.
    void setKeyUpTail(std::function<void(int keyCode)> tail) { keyUpTail_ = std::move(tail); }
    bool pasteKeySeen() const { return pasteKeySeen_; }
    // While a tool rewrites the current window the colouring and the scroll status wait.
    void setToolRunning(bool running);

signals:
    // The current window changed (a tab chosen, a window opened or closed).
    void currentWindowChanged(int index);
    // The current window's selection, text or undo history may have changed (its control's EditStateChanged).
    void editStateChanged();

private:
    void connectEvents(int index, platform::EditControl& editor);
    void tabClicked(int index);
    QString tabCaption(int index) const;
    QStringList tabCaptions() const;
    QString sendExtension() const;
    bool writeWindowTo(platform::EditControl& editor, const QString& path);
    void onKeyUp(int index, int keyCode, int shift);
    void onVertScroll(int index);
    void showStatus(const QString& text) const;

    EditorWindowHost& host_;
    QVector<EditorSlot> slots_;
    int currentWindow_ = 0;
    int previousTab_ = 0;
    bool pasteKeySeen_ = false;
    bool toolRunning_ = false;
    bool scrollStatusPending_ = false;
    std::function<void(const QPoint& at)> popupMenu_;
    std::function<void(int keyCode)> keyUpTail_;
};

} // namespace lumvo
