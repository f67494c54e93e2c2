#pragma once
// What the lower layers ask of the main window. The main window implements it; tests install a recording
// fake. When no main window exists (the program runs headless), mainWindowLink() is null and callers skip
// the display step.

#include <QString>

namespace lumvo { class ProgressBox; }

namespace lumvo {

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;

    // The status line text.
    virtual void statusbar(const QString& text) = 0;

    // Main window: progress bars and the menu, toolbar and window locks around transfers and tools
    virtual void UpdateStatus(ProgressBox& box, double percent, bool exact = false) = 0;
    virtual void disableMenus(bool needToDisable) = 0;
    virtual void receivingMenuStatus(bool enabled) = 0;
    virtual void resetMainButtons(bool enable) = 0;
    virtual void setSendheaderMenus() = 0;
    virtual void disableDuringSeq(bool needToDisable) = 0;
};

MainWindowLink* mainWindowLink();
void setMainWindowLink(MainWindowLink* link);

} // namespace lumvo
