/*
 * Ties the editor's find, replace, completion and printing tools to the main window. wire() hands
 * out callbacks to the routes, menu items, pop-up and editor windows; they all capture this
 * object, so it must outlive any call to them. The commands work on whichever editor is current
 * when they run.
 */
#include "app/EditorTools.h"

#include "app/frmMenus.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorFindWindows.h"
#include "editor/ui/EditorIntelliCode.h"
#include "editor/ui/EditorPrinting.h"
#include "editor/ui/EditorWindows.h"
#include "editor/ui/frmIntelli.h"
#include "editor/ui/frmWildcards.h"
#include "foundation/ProgramState.h"
#include "platform/ui/EditControl.h"

namespace lumvo {

// Without the panel, intelli_ stays null and wire() installs no key hook.
EditorTools::EditorTools(frmTerminal& window, EditorWindows& editors)
    : window_(window), editors_(editors), find_(std::make_unique<EditorFindWindows>(editors, &window)) {
    if (QWidget* panel = window.findChild<QWidget*>(QStringLiteral("picIntellisense")))
        intelli_ = new EditorIntelliCode(editors, panel);
}

// The hook goes first because its callback uses intelli_, which is deleted next.
EditorTools::~EditorTools() {
    editors_.setKeyUpTail({});
    delete intelli_; // it works on the editor windows, which go before the panel does
}

// With no current editor, the find window gets an empty search text.
void EditorTools::showFindBox(int mode) {
    platform::EditControl* editor = editors_.currentControl();
    find_->showFindBox(editor ? QString::fromLatin1(editor->SelText()) : QString(), mode);
}

void EditorTools::printWindowSafely(bool inColour) {
    // The qualifier is needed: inside the class, the plain name finds the member, which hides the
    // free function.
    lumvo::printWindowSafely(editors_, *window_.controls().txtSendWindow, inColour);
}

void EditorTools::printerSetup() {
    // The print control holds the printer every print uses.
    window_.controls().txtSendWindow->PrinterSetup();
}

void EditorTools::showIntelli() {
    frmIntelli dialog(editors_, &window_);
    dialog.exec();
}

void EditorTools::showWildcards() {
    // The dialog below is modal and would block a find window left open.
    if (programState().findWindowShown)
        find_->hideFindWindow();
    frmWildcards dialog(editors_, &window_);
    dialog.exec();
}

void EditorTools::wire(frmMenus& menus) {
    TerminalRoutes& routes = window_.routes();
    // This route passes on the caller's text, whereas the menu items take the current editor's
    // selection.
    routes.showFindBox = [this](const QString& selectedText, int mode) { find_->showFindBox(selectedText, mode); };
    routes.printWindowSafely = [this](bool colours) { printWindowSafely(colours); };
    window_.setFindWindowHider([this] { find_->hideFindWindow(); });
    if (intelli_)
        editors_.setKeyUpTail([this](int keyCode) { intelli_->checkTrigger(keyCode); });

    window_.wireCommand(QStringLiteral("mnuPrint(0)"), [this] { printWindowSafely(false); });
    window_.wireCommand(QStringLiteral("mnuPrint(1)"), [this] { printWindowSafely(true); });
    window_.wireCommand(QStringLiteral("mnuPrinterSetup"), [this] { printerSetup(); });
    window_.wireCommand(QStringLiteral("mnuIntelli"), [this] { showIntelli(); });
    window_.wireCommand(QStringLiteral("mnuFind(0)"), [this] { showFindBox(0); });
    window_.wireCommand(QStringLiteral("mnuFind(1)"), [this] { showFindBox(1); });
    window_.wireCommand(QStringLiteral("mnuWildcard"), [this] { showWildcards(); });

    menus.setAction(QStringLiteral("mnuFind(0)"), [this] { showFindBox(0); });
    menus.setAction(QStringLiteral("mnuFind(1)"), [this] { showFindBox(1); });
    menus.setAction(QStringLiteral("mnuPrint"), [this] { printWindowSafely(false); });
}

} // namespace lumvo
