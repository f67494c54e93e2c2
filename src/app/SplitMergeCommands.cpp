/*
 * Connects the split, swap and merge tools to the main window and to receptions. Both kinds of
 * split get their links from one helper, so they show their list of parts in the same way. The
 * wired commands keep plain pointers to the window, the editors and the engine, which must all
 * outlive them.
 */
#include "app/SplitMergeCommands.h"

#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/ui/DialogParts.h"
#include "nctools/ProgramNumberSwap.h"
#include "nctools/ProgramSplit.h"
#include "nctools/ui/frmFanucSplitFiles.h"
#include "nctools/ui/frmMerge.h"
#include "platform/ui/EditControl.h"
#include "transmit/SendEngine.h"

namespace lumvo {

namespace {

SplitResultLinks splitLinks(QWidget* window, EditorWindowsLink* editors) {
    SplitResultLinks links;
    links.editors = editors;
    links.showList = [window](const QString& caption, const QString& heading, const QStringList& parts) {
        showSplitList(caption, heading, parts, window);
    };
    return links;
}

} // namespace

bool ReceivedProgramSplit::splitFileUp(const QString& file) {
    ProgramState& state = programState();
    // The earlier value is put back afterwards instead of false, so a split started while the mode
    // is already on does not switch it off.
    const bool wasSplitting = state.fanucSplitMode;
    state.fanucSplitMode = true;
    dialog::busyMousePointer();
    const bool split = lumvo::splitFileUp(file, nullptr, QString(), splitLinks(window_, editors_));
    dialog::restoreMousePointer();
    state.fanucSplitMode = wasSplitting;
    return split;
}

void ReceivedProgramSplit::swapFanucProgs(const QString& file) {
    // The lumvo:: prefix is essential: the bare name would find this method and call it without
    // end.
    lumvo::swapFanucProgs(file);
}

void splitEditorText(frmTerminal& window, EditorWindows& editors) {
    mnuSplitFile(editors, splitLinks(&window, &editors), &window);
}

void wireSplitAndMerge(frmTerminal& window, EditorWindows& editors, SendEngine& engine) {
    frmTerminal* w = &window;
    EditorWindows* e = &editors;
    window.wireCommand(QStringLiteral("mnuSplit"), [w, e] { splitEditorText(*w, *e); });

    SendEngine* engine_ = &engine;
    window.wireCommand(QStringLiteral("mnuMerge"), [w, e, engine_] {
        mnuMerge(e, w, [w, engine_](const QString& file) {
            // A local copy, since the file arrives as const; the block count is not used
            // afterwards.
            QString path = file;
            int blockCount = 0;
            engine_->sendTextBlock(path, false, *w->controls().txtSendWindow, blockCount);
            programState().transferMode = -1;
        });
    });
}

} // namespace lumvo
