#include "app/TerminalHotKeys.h"

#include "app/TerminalEditorCommands.h"
#include "app/frmProperties.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "platform/EventYield.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace lumvo {

TerminalHotKeys::TerminalHotKeys(frmTerminal& window, TerminalEditorCommands& editor, PropertiesPort* usbCheck)
    : window_(window), editor_(editor), usbCheck_(usbCheck) {
    // The window's keys are seen before the control that has the focus.
    qApp->installEventFilter(this);
}

bool TerminalHotKeys::eventFilter(QObject* watched, QEvent* event) {
    // F4 stops a running reception as its button does, although the Receiving menu, and with it F4's item,
    // is disabled meanwhile: the window claims the key from the shortcut, and the hot keys press the button.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::ShortcutOverride && widget && widget->window() == &window_ &&
        stopsReception(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress)
        return hotKey(watched, static_cast<QKeyEvent*>(event));
    return false;
}

bool TerminalHotKeys::hotKey(QObject* watched, QKeyEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &window_)
        return false;
    // A key travels up from the focused control; it is handled once, where it starts.
    QWidget* focus = QApplication::focusWidget();
    if (widget != (focus && focus->window() == &window_ ? focus : &window_))
        return false;
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Escape:
        // Esc that leaves the menu bar (after it closed a menu) belongs to the menus: a running send goes on.
        if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget) || QApplication::activePopupWidget())
            return false;
        escapeKey();
        return false; // the tools panel's Cancel takes it too while the panel is shown
    case Qt::Key_F:
    case Qt::Key_H:
        if (!ctrl)
            return false;
        // A menu item with the same shortcut takes the key first while it is enabled; then this never runs.
        editor_.showFind(event->key() == Qt::Key_F ? 0 : 1);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!ctrl)
            return false;
        editor_.nextEditorTab();
        return true;
    case Qt::Key_F4:
        if (!stopsReception(event))
            return false;
        window_.controls().btnToolBar.value(2)->click();
        return true;
    case Qt::Key_F1:
        window_.handleHelpKey(window_.objectName(), 112, 0, QStringLiteral("o"));
        return true;
    default:
        return false;
    }
}

bool TerminalHotKeys::stopsReception(const QKeyEvent* event) const {
    // While a reception runs the Receive button shows its stop caption.
    return event->key() == Qt::Key_F4 &&
           !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
           window_.controls().btnToolBar.value(2)->isEnabled() &&
           window_.controls().btnToolBar.value(2)->text() != programState().receiveButtonCaption;
}

void TerminalHotKeys::escapeKey() {
    ProgramState& st = programState();
    // A send through a USB serial adapter is not stopped by Esc: the adapter's buffer would be cut mid-block.
    if (st.transferMode == 0 && usbCheck_) {
        const QString port = usbCheck_->portName();
        bool ok = false;
        const int number = port.mid(3).toInt(&ok);
        if (port.startsWith(QLatin1String("COM")) && ok && usbCheck_->isComPortUsb(number))
            return;
    }
    st.stopRequested = true;
    st.toolCancelled = true;
    platform::yieldEventsNow();
}

} // namespace lumvo
