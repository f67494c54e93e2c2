#pragma once
// The tools of the Tools menu that rewrite the current editor window: the six line transforms, the word
// reformat, the two capital-letter tools and the control-code scan. Each works through a ToolRunHost (the
// main window and the editor windows) and reads its options from the current machine's section at the start
// of every run. An empty window or the editor lock: nothing happens.

#include "nctools/LineRules.h"
#include "nctools/ui/ToolRun.h"

namespace lumvo::nctools {

// The Tools menu's entry: toolIndex 0 to 5 is mode 1 to 6; resequencing takes start, increment and the N
// choice from the machine's keys. The main window is disabled around the run; another index runs nothing.
void clickToolsMenu(ToolRunHost& host, int toolIndex);

// One line transform with the given resequencing values (the other options from the machine's keys). The
// caller disables the main window around it.
ToolRunResult transformLines(ToolRunHost& host, LineMode mode, double start = 0, double increment = 0,
                             bool useN = true);

// The options of a run as the machine's keys hold them now.
SequenceOptions storedSequenceOptions();
WordFormats storedWordFormats();

// The word reformat of the whole window with the stored formats; disables the main window itself.
ToolRunResult formatAxisWords(ToolRunHost& host);

// The window's text in capitals / with A-Z swapped, as one undo step; the window then counts as changed.
// False when nothing was changed (no window, empty, the editor lock, or no letter to change).
bool capitalizeWindow(ToolRunHost& host);
bool reverseCapsWindow(ToolRunHost& host);

// Walks the window block by block, shows each block holding control characters and strips them when the
// operator says so (one line replaced per accepted strip).
void scanCodes(ToolRunHost& host);

} // namespace lumvo::nctools
