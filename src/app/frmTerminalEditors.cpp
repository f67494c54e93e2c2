// The main window's side of the editor windows: the controls from txtTerm(1) up, made and removed as the
// window table opens and closes windows.
#include "app/TwipsPlacement.h"
#include "app/frmTerminal.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace lumvo {

platform::EditControl* frmTerminal::addEditorControl(int index) {
    if (index <= 0)
        return controls_.txtTerm.value(0);
    if (controls_.txtTerm.size() <= index)
        controls_.txtTerm.resize(index + 1);
    if (controls_.txtTerm[index])
        return controls_.txtTerm[index];
    auto* editor = new platform::EditControl(controls_.client);
    editor->widget()->setObjectName(QStringLiteral("txtTerm(%1)").arg(index));
    layout::setTwipsRect(editor->widget(), placeOf(controls_.txtTerm[0]->widget()));
    editor->widget()->hide();
    releaseProgramKeys(editor);
    controls_.txtTerm[index] = editor;
    return editor;
}

void frmTerminal::releaseProgramKeys(platform::EditControl* editor) const {
    // The hot keys the window handles itself, then every menu shortcut.
    QList<QKeySequence> keys = {QKeySequence(Qt::Key_Escape),
                                QKeySequence(Qt::CTRL | Qt::Key_F),
                                QKeySequence(Qt::CTRL | Qt::Key_H),
                                QKeySequence(Qt::CTRL | Qt::Key_Tab),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                QKeySequence(Qt::Key_F1)};
    for (const QAction* item : controls_.menuItems)
        keys += item->shortcuts();
    editor->ReleaseKeys(keys);
}

void frmTerminal::removeEditorControl(int index) {
    if (index <= 0 || index >= controls_.txtTerm.size() || !controls_.txtTerm[index])
        return;
    platform::EditControl* editor = controls_.txtTerm[index];
    controls_.txtTerm[index] = nullptr;
    editor->widget()->hide();
    // The close may run inside one of the control's own events: it goes once that event is over.
    editor->deleteLater();
}

} // namespace lumvo
