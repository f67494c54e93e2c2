#pragma once
// The main window and its editor windows as the NC program tools see them: the current editor, the editor
// lock, the tool progress panel, the status line and the window locks around a run.

#include "nctools/ui/ToolRun.h"

namespace lumvo {

class EditorWindows;
class frmTerminal;

class TerminalToolHost final : public nctools::ToolRunHost {
public:
    // editors: the editor window table (null: the permanent window txtTerm(0) is the current one).
    TerminalToolHost(frmTerminal& window, EditorWindows* editors) : window_(window), editors_(editors) {}

    platform::EditControl* currentEditor() override;
    bool editorLocked() const override;
    void disableDuringSeq(bool needToDisable) override;
    void hideFindWindow() override;
    void setToolCaption(const QString& caption) override;
    void showProgress(double percent) override;
    void statusbar(const QString& text) override;
    void setToolRunning(bool running) override;
    bool loadWindowFromFile(bool cancelled, const QString& path, QString* error) override;
    void markModified() override;
    void markModifiedOf(platform::EditControl& editor) override;

private:
    frmTerminal& window_;
    EditorWindows* editors_;
};

} // namespace lumvo
