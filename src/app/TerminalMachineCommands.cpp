/*
 * Opens the machine dialogs modally from the main window's buttons and menu items. The settings
 * and copy dialogs ask for the password first, then hide the find window, and only then are built;
 * the visibility dialog leaves the password to its own class. The links given at construction are
 * kept and handed to the settings dialog at each opening.
 */
#include "app/TerminalMachineCommands.h"

#include "app/frmSelectCNC.h"
#include "app/frmTerminal.h"
#include "app/frmVisibleCNC.h"
#include "foundation/ui/modPassword.h"
#include "machines/ui/frmCopyDNC.h"
#include "platform/EventYield.h"
#include "platform/ui/EditControl.h"

#include <QApplication>

namespace lumvo {

TerminalMachineCommands::TerminalMachineCommands(frmTerminal& window, PropertiesLinks links)
    : window_(window), links_(std::move(links)) {
    for (const char* item : {"btnToolBar(3)", "mnuSwapCNC1", "mnuSwapCNC2"})
        window_.wireCommand(QString::fromLatin1(item), [this] { showSelectCNC(); });
    // Unlike the menu items for the same dialog, this button moves the focus to the current editor
    // window once the dialog has closed.
    window_.wireCommand(QStringLiteral("btnToolBar(4)"), [this] {
        // A refused password leaves the focus where it was.
        if (!showProperties())
            return;
        if (platform::EditControl* editor = window_.controls().txtTerm.value(window_.currentWindow()))
            editor->widget()->setFocus();
    });
    for (const char* item : {"mnuCNCProperties1", "mnuCNCProperties2"})
        window_.wireCommand(QString::fromLatin1(item), [this] { showProperties(); });
    for (const char* item : {"mnuCopyDNC", "mnuCopyDNC2"})
        window_.wireCommand(QString::fromLatin1(item), [this] { showCopyDNC(); });
    for (const char* item : {"mnuHide1", "mnuHide2"})
        window_.wireCommand(QString::fromLatin1(item), [this] { showVisibleCNC(); });
}

void TerminalMachineCommands::showSelectCNC() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* chooser = new frmSelectCNC(&window_);
    chooser->exec();
    // Deleted once control is back in the main loop, never inside a nested one.
    chooser->deleteLater();
}

void TerminalMachineCommands::showVisibleCNC() {
    frmVisibleCNC::openBehindPassword(&window_, nullptr);
}

bool TerminalMachineCommands::showProperties() {
    // Asked before anything is touched, so a refusal leaves the find window and the pointer as
    // they were.
    if (!checkPassword())
        return false;
    window_.hideFindWindow();
    QApplication::setOverrideCursor(Qt::WaitCursor); // the dialog gives the normal pointer back when shown
    // Pending events run here, before the dialog is built, so that the hidden find window can
    // disappear from the screen first.
    platform::yieldEventsNow();
    auto* dialog = new frmProperties(window_.controls().cmbCNC, window_.controls().cmbCNCVisible, &window_, links_);
    dialog->exec();
    dialog->deleteLater();
    // True means only that the dialog was opened and closed again; what the operator chose in it
    // is not reported.
    return true;
}

void TerminalMachineCommands::showCopyDNC() {
    if (!checkPassword())
        return;
    window_.hideFindWindow();
    auto* dialog = new frmCopyDNC(&window_);
    dialog->exec();
    dialog->deleteLater();
}

} // namespace lumvo
