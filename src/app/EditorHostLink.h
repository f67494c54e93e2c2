#pragma once
// The main window as the editor window table sees it, and the editor commands of its menus and keys. The
// composition root makes one of each and hands the table to the main window.

#include "editor/ui/EditorWindowHost.h"

#include <functional>

namespace lumvo {

class EditorWindows;
class frmTerminal;

class EditorHostLink final : public EditorWindowHost {
public:
    explicit EditorHostLink(frmTerminal& window) : window_(window) {}

    QTabWidget* tabStrip() override;
    platform::EditControl* editorControl(int index) const override;
    platform::EditControl* loadEditorControl(int index) override;
    void unloadEditorControl(int index) override;
    void setCaption(int index) override;
    void showNoFileCaption() override;
    void showEditorArea() override;
    void editorFocused() override;
    bool capitalsOn() const override;
    void addRecentOpened(const QString& file) override; // to the top of the machine's list and its menu

private:
    frmTerminal& window_;
};

// New, Open, Save, Save As, Close, Cut, Copy, Paste, Undo, Redo and "Use Capital Letters" of the menus; the
// clipboard and undo items enabled as the current window and the clipboard allow, kept so as these change; the
// synchronise item set when the File or Edit menu opens.
void wireEditorCommands(frmTerminal& window, EditorWindows& editors);

} // namespace lumvo
