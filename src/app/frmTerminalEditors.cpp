// The main window's side of the editor windows: the controls from txtTerm(1) up, made and removed as the
// window table opens and closes windows.
#include "app/frmTerminal.h"

#include <QWidget>

namespace lumvo {

platform::EditControl* frmTerminal::addEditorControl(int index) {
    if (index <= 0)
        return txtTerm_.value(0);
    if (txtTerm_.size() <= index)
        txtTerm_.resize(index + 1);
    if (txtTerm_[index])
        return txtTerm_[index];
    auto* editor = new platform::EditControl(client_);
    editor->widget()->setObjectName(QStringLiteral("txtTerm(%1)").arg(index));
    setTwipsRect(editor->widget(), placeOf(txtTerm_[0]->widget()));
    editor->widget()->hide();
    txtTerm_[index] = editor;
    return editor;
}

void frmTerminal::removeEditorControl(int index) {
    if (index <= 0 || index >= txtTerm_.size() || !txtTerm_[index])
        return;
    platform::EditControl* editor = txtTerm_[index];
    txtTerm_[index] = nullptr;
    editor->widget()->hide();
    // The close may run inside one of the control's own events: it goes once that event is over.
    editor->deleteLater();
}

} // namespace lumvo
