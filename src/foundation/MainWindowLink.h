#pragma once
// What the lower layers ask of the main window. The main window implements it; tests install a recording
// fake. When no main window exists (the program runs headless), mainWindowLink() is null and callers skip
// the display step.

#include <QString>

namespace lumvo {
class ProgressBox;
}

namespace lumvo {

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;

    // The status line text.
    virtual void statusbar(const QString& text) = 0;

    // Help key and find window
    // F1 handler of the windows: keyCode as on Windows (112 = F1), shift the mask 1 Shift, 2 Ctrl, 4 Alt.
    virtual void handleHelpKey(const QString& windowName, int keyCode, int shift, const QString& helpWindow) = 0;
    // Hides the find window when it is shown (modal dialogs call it first).
    virtual void hideFindWindow() = 0;

    // Serial link: the status line as shown (lblStat(0)), put back word for word after a transfer, and the
    // tool-strip pages that transfers disable (SSTab2).
    virtual QString statusText() const = 0;
    virtual void restoreStatusText(const QString& text) = 0;
    virtual void setToolStripPageEnabled(int page, bool enabled) = 0;

    // Main window: progress bars and the menu, toolbar and window locks around transfers and tools.
    // A link without a window to switch (a headless run, a caller's own fake) leaves them out, as callers do
    // when there is no main window at all.
    virtual void UpdateStatus(ProgressBox& /*box*/, double /*percent*/, bool /*exact*/ = false) {}
    virtual void disableMenus(bool /*needToDisable*/) {}
    virtual void receivingMenuStatus(bool /*enabled*/) {}
    virtual void resetMainButtons(bool /*enable*/) {}
    virtual void setSendheaderMenus() {}
    virtual void disableDuringSeq(bool /*needToDisable*/) {}
};

// services().mainWindow: null when the program runs without a main window.
MainWindowLink* mainWindowLink();

} // namespace lumvo
