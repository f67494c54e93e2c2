// The main window locked against other commands while a send or an XMODEM transfer runs.
#include "app/frmTerminal.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace lumvo {

void frmTerminal::lockForSend(bool locked) {
    platform::EditControl* editor = controls_.txtTerm.value(currentWindow());
    if (locked) {
        controls_.textboxTerm->clear();
        controls_.textboxTerm->hide();
        if (editor)
            firstVisibleBeforeSend_ = editor->FirstVisibleLine();
    }
    controls_.SSTab1->setEnabled(!locked);
    disableMenus(locked);
    if (editor)
        editor->SetEnabled(!locked);
    controls_.cmbCNCVisible->setEnabled(!locked);
    controls_.SSTab2->setEnabled(!locked);
    if (!locked && editor)
        editor->SetFirstVisibleLine(firstVisibleBeforeSend_);
}

QString frmTerminal::machineName() const {
    return controls_.cmbCNC->currentText();
}

} // namespace lumvo
