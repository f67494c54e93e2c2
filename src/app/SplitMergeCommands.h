#pragma once
// The NC tools that work on files, put into the main window: the split of Receive All receptions and of the
// editor's text (Split Files), the program-number swap of receptions, and the merge of several files.

#include "seriallink/ReceptionLinks.h"

class QWidget;

namespace lumvo {

class EditorWindowsLink;
class EditorWindows;
class SendEngine;
class frmTerminal;

// What a reception hands to the tools: the split of a Receive All reception into the machine's receive
// folder, and the program-number letter as the machine's SwapO asks.
class ReceivedProgramSplit final : public ReceivedProgramTools {
public:
    ReceivedProgramSplit(QWidget* window, EditorWindowsLink* editors) : window_(window), editors_(editors) {}

    bool splitFileUp(const QString& file) override;
    void swapFanucProgs(const QString& file) override;

private:
    QWidget* window_;
    EditorWindowsLink* editors_;
};

// Split Files on the current editor window.
void splitEditorText(frmTerminal& window, EditorWindows& editors);

// Split Files (Tools menu) and Merge Several Files Into One (File menu).
void wireSplitAndMerge(frmTerminal& window, EditorWindows& editors, SendEngine& engine);

} // namespace lumvo
