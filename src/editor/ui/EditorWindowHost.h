#pragma once
// What the editor window table needs of the window that carries it: the tab strip, the editing controls
// (one per tab, the first one built with the window and never removed) and the places on the main window
// that follow the current editor. The main window implements it; tests use a plain widget host.

#include <QString>

class QTabWidget;

namespace lumvo::platform {
class EditControl;
}

namespace lumvo {

class EditorWindowHost {
public:
    virtual ~EditorWindowHost() = default;

    // The tab strip: one tab per slot, in slot order. Its pages are empty; the controls lie over it.
    virtual QTabWidget* tabStrip() = 0;
    // txtTerm(index), or null for an index without a control (a closed window).
    virtual platform::EditControl* editorControl(int index) const = 0;
    // Makes txtTerm(index) hidden, in the place of txtTerm(0); unloads it again.
    virtual platform::EditControl* loadEditorControl(int index) = 0;
    virtual void unloadEditorControl(int index) = 0;

    // The main caption with the window's file, the Window send button and the send-from-window menus after
    // whether the window holds text.
    virtual void setCaption(int index) = 0;
    // The caption is the program title alone and the window sends are off: no file is current.
    virtual void showNoFileCaption() = 0;
    // The Open command shows the editors: the tab strip comes back, the debug terminal's text box goes.
    virtual void showEditorArea() = 0;
    // An editor got the focus: the tools' progress panel goes.
    virtual void editorFocused() {}
    // "Use Capital Letters" is ticked.
    virtual bool capitalsOn() const = 0;
    // The machine's list of recently opened files and its menu. A host without one skips it.
    virtual void addRecentOpened(const QString& /*file*/) {}
};

} // namespace lumvo
