/*
 * Offers completion codes beside the caret and puts the chosen one into the program line.
 * checkTrigger compares a released key with the setting, takes the character before it and passes
 * the group name to loadIntelliCodeList, which fills the list, places the panel and gives the list
 * the focus. From there the event filter takes over: Enter leads to choose(), Escape and a lost
 * focus to close(). The list is looked up by object name and may be null.
 */
#include "editor/ui/EditorIntelliCode.h"

#include "editor/IntelliCodeList.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/ProgramFolders.h"
#include "platform/ui/EditControl.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QWidget>

#include <algorithm>

namespace lumvo {

EditorIntelliCode::EditorIntelliCode(EditorWindows& editors, QWidget* panel)
    : QObject(panel), editors_(editors), panel_(panel),
      list_(panel->findChild<QListWidget*>(QStringLiteral("lstIntellisense"))) {
    if (list_) {
        list_->installEventFilter(this);
        connect(list_, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
    }
    panel_->hide();
}

void EditorIntelliCode::checkTrigger(int keyCode) {
    // Shift, Ctrl and Alt alone are part of typing a key, not a key of their own: the Shift of "?" released
    // after the "?" must not close the list it opened.
    if (keyCode == 16 || keyCode == 17 || keyCode == 18)
        return;
    bool ok = false;
    const int trap = GetSettingX(QStringLiteral("Settings"), QStringLiteral("intelliTrap"), QStringLiteral("191"))
                         .trimmed()
                         .toInt(&ok);
    if (!ok || trap != keyCode) {
        showIntelliCodeList(false);
        return;
    }
    const QString path = platform::programFolder() + QLatin1Char('/') + programState().intelliCodeFileName;
    if (programState().intelliCodeFileName.isEmpty() || !FileExists(path)) {
        showIntelliCodeList(false);
        return;
    }
    platform::EditControl* editor = editors_.currentControl();
    if (!editor)
        return;
    editor->GetSelection();
    const QByteArray line = editor->GetLine(editor->StartLine());
    // The caret stands after the key just typed; the character before that one names the group.
    const int before = editor->EndPos() - 2;
    if (before < 0 || before >= line.size())
        return;
    loadIntelliCodeList(path, QString(QLatin1Char(line[before])) + QLatin1Char('?'));
}

void EditorIntelliCode::loadIntelliCodeList(const QString& path, const QString& trigger) {
    if (!list_)
        return;
    list_->clear();
    const QStringList entries = readIntelliCodeGroup(path, trigger);
    if (entries.isEmpty())
        return;
    list_->addItems(entries);
    // Sorted before row 0 is chosen: sorting afterwards could carry the current entry away from
    // the top.
    list_->sortItems();
    // The first entry is the current one, marked as chosen: what the list shows as current is what Enter takes.
    list_->setCurrentRow(0);
    platform::EditControl* editor = editors_.currentControl();
    QWidget* area = panel_->parentWidget();
    if (!editor || !area)
        return;
    // The caret point is relative to the editor and has to be in the coordinates of the panel's
    // parent, where move() works.
    const QPoint caret = editor->widget()->mapTo(area, editor->CaretPoint());
    const int lineHeight = QFontMetrics(editor->widget()->font()).height();
    showIntelliCodeList(true, placePanel(caret, lineHeight, panel_->size(), area->size()));
}

QPoint EditorIntelliCode::placePanel(QPoint caret, int lineHeight, QSize panel, QSize area) {
    constexpr int gap = 3;
    int left = caret.x() + gap;
    // With an area 800 wide, a panel 200 wide and the caret at 700, the right edge would fall at
    // 903, so the panel starts at 497 instead.
    if (left + panel.width() > area.width())
        left = caret.x() - gap - panel.width();
    int top = caret.y() + lineHeight + gap;
    if (top + panel.height() > area.height())
        top = caret.y() - gap - panel.height();
    // std::clamp needs an upper bound that is not below the lower one, hence the max with 0; a
    // panel larger than the area starts at 0.
    return {std::clamp(left, 0, std::max(0, area.width() - panel.width())),
            std::clamp(top, 0, std::max(0, area.height() - panel.height()))};
}

void EditorIntelliCode::showIntelliCodeList(bool show, QPoint at) {
    if (!show) {
        panel_->hide();
        return;
    }
    panel_->move(at);
    if (QWidget* container = panel_->findChild<QWidget*>(QStringLiteral("picIListCont")))
        container->setGeometry(0, 0, panel_->width(), panel_->height());
    if (list_)
        list_->setGeometry(0, 0, panel_->width(), panel_->height());
    panel_->show();
    panel_->raise();
    if (list_)
        list_->setFocus();
}

void EditorIntelliCode::choose() {
    platform::EditControl* editor = editors_.currentControl();
    if (editor) {
        editor->GetSelection();
        const int ln = editor->StartLine();
        // Without a current entry the code is empty, and intelliCodeEdit still decides the line
        // and the caret column.
        const QListWidgetItem* item = list_ ? list_->currentItem() : nullptr;
        const QByteArray code = item ? getUpToColon(item->text()).toLatin1() : QByteArray();
        const IntelliEdit edit = intelliCodeEdit(editor->GetLine(ln), editor->StartPos(), code);
        editor->ReplaceLine(ln, edit.line);
        editor->SetSelection(ln, edit.caretColumn, ln, edit.caretColumn);
        editors_.markModified();
    }
    close();
}

void EditorIntelliCode::close() {
    panel_->hide();
    if (platform::EditControl* editor = editors_.currentControl())
        editor->widget()->setFocus();
}

bool EditorIntelliCode::eventFilter(QObject* watched, QEvent* event) {
    if (watched != list_)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && panel_->isVisible()) {
        // The visibility test above leaves a focus loss alone once the panel is hidden, as after a
        // choice.
        close();
    }
    return false;
}

} // namespace lumvo
