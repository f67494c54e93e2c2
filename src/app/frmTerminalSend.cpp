// The main window locked against other commands while a send or an XMODEM transfer runs.
#include "app/frmTerminal.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace lumvo {

void frmTerminal::lockForSend(bool locked) {
    platform::EditControl* editor = txtTerm_.value(currentWindow());
    if (locked) {
        textboxTerm_->clear();
        textboxTerm_->hide();
        if (editor)
            firstVisibleBeforeSend_ = editor->FirstVisibleLine();
    }
    SSTab1_->setEnabled(!locked);
    disableMenus(locked);
    if (editor)
        editor->SetEnabled(!locked);
    cmbCNCVisible_->setEnabled(!locked);
    SSTab2_->setEnabled(!locked);
    if (!locked && editor)
        editor->SetFirstVisibleLine(firstVisibleBeforeSend_);
}

QString frmTerminal::machineName() const {
    return cmbCNC_->currentText();
}

} // namespace lumvo
