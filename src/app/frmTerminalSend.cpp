// The main window as a send sees it: locked against other commands while the send runs, its caption and
// machine name.
#include "app/frmTerminal.h"
#include "seriallink/ui/TransferDisplay.h"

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

QString frmTerminal::caption() const {
    return windowTitle();
}

void frmTerminal::setCaption(const QString& text) {
    setWindowTitle(text);
}

void frmTerminal::showSentData(const QByteArray& data) {
    formatDebugText(*textboxTerm_, data, false);
}

void frmTerminal::setMinimized(bool minimized) {
    // A window kept hidden (a send from the command line) stays hidden.
    if (!isVisible() && !QMainWindow::isMinimized())
        return;
    if (minimized)
        showMinimized();
    else
        showNormal();
}

} // namespace lumvo
