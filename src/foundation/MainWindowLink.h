#pragma once
// What the lower layers ask of the main window. The main window implements it; tests install a recording
// fake. When no main window exists (the program runs headless), mainWindowLink() is null and callers skip
// the display step.

#include <QString>

namespace lumvo {
class ProgressBox;
}

namespace lumvo {

// What a file dialog is for beyond its purpose key: the callers that preset the last file sent or the
// program name say so themselves, nothing is guessed from the dialog's title.
enum class FileDialogUse { Plain, ToolBreak, FanucName };

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;

    // The status line text.
    virtual void statusbar(const QString& text) = 0;
    // The status line text for a while, then "Ready" again unless something else was written meanwhile: how a
    // transfer ended stays in view without holding the line. A window without a clock keeps the text.
    virtual void statusbarFor(const QString& text, int /*seconds*/) { statusbar(text); }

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

    // The program file dialog for a purpose key ("SendDirectory", "ReceiveDirectory", "ReceiveFanuc", "*",
    // ...): the chosen path, several chosen files as the folder and the names separated by NUL, or an empty
    // text when the operator cancelled.
    virtual QString OpenCNCFile(const QString& purpose, const QString& title,
                                FileDialogUse use = FileDialogUse::Plain) = 0;
    // The path the rename window proposes: the next "ReceiveFanuc" dialog opens in its folder with its name.
    virtual void presetFanucName(const QString& /*path*/) {}
    // The transfer log line for a file sent or received (nothing for a ".TMP" name) and the machine's recent
    // list.
    virtual void writeLogFile(const QString& file) = 0;
    // The line for a reception that was stopped and whose data were filed all the same: it must not read as a
    // program received whole, so a link without such a line writes none.
    virtual void writeStoppedReceptionLog(const QString& /*file*/) {}
    // The line for a reception that ended without filing its program into file (the line lost, the transfer
    // failed); action says how it ended and where what came is kept. No recent-files entry: nothing was filed.
    virtual void writeFailedReceptionLog(const QString& /*file*/, const QString& /*action*/) {}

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
