/*
 * Answers the NC tools' requests by passing them to the main window or to the editor window table.
 * Without a table, the current editor and the running mark fall back on the window's own txtTerm
 * controls, loading a file fails with an error text, and modified marks are dropped.
 */
#include "app/TerminalToolHost.h"

#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "platform/ui/EditControl.h"

#include <QLabel>

namespace lumvo {

platform::EditControl* TerminalToolHost::currentEditor() {
    if (EditorWindows* editors = editors_)
        return editors->currentControl();
    return window_.controls().txtTerm.value(window_.currentWindow());
}

// The read-only state of txtTerm(0) stands for the lock of all editor windows; if that control is
// missing, the answer is unlocked.
bool TerminalToolHost::editorLocked() const {
    const platform::EditControl* first = window_.controls().txtTerm.value(0);
    return first && first->ReadOnly();
}

void TerminalToolHost::disableDuringSeq(bool needToDisable) {
    window_.disableDuringSeq(needToDisable);
}

void TerminalToolHost::hideFindWindow() {
    window_.hideFindWindow();
}

void TerminalToolHost::setToolCaption(const QString& caption) {
    window_.controls().lblToolsRunning->setText(caption);
}

void TerminalToolHost::showProgress(double percent) {
    window_.UpdateStatus(*window_.controls().picture1, percent);
}

void TerminalToolHost::statusbar(const QString& text) {
    window_.statusbar(text);
}

void TerminalToolHost::setToolRunning(bool running) {
    if (EditorWindows* editors = editors_)
        editors->setToolRunning(running);
    else if (platform::EditControl* editor = currentEditor())
        editor->SetToolRunning(running);
}

bool TerminalToolHost::loadWindowFromFile(bool cancelled, const QString& path, QString* error) {
    if (EditorWindows* editors = editors_)
        return editors->loadWindowFromFile(cancelled, path, error);
    // The caller may pass null when it needs only the result.
    if (error)
        *error = QStringLiteral("no editor window");
    return false;
}

void TerminalToolHost::markModified() {
    if (EditorWindows* editors = editors_)
        editors->markModified();
}

void TerminalToolHost::markModifiedOf(platform::EditControl& editor) {
    EditorWindows* editors = editors_;
    if (!editors)
        return;
    // The table marks by index, so the control is matched by address to find its slot. An editor
    // outside the table marks nothing.
    for (int i = 0; i < editors->editorSlots().size(); ++i) {
        if (editors->txtTerm(i) == &editor)
            editors->markModifiedAt(i);
    }
}

} // namespace lumvo
