// The main window's toolbars, the file drop on its Send button and the keys it handles itself. The commands
// do little of their own: each hands over to the part of the program that does the job.
#include "app/frmProperties.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

namespace lumvo {

void frmTerminal::wireCommands() {
    for (int i = 0; i <= 5; ++i)
        wireCommand(QStringLiteral("btnToolBar2(%1)").arg(i), [this, i] { clickToolBar2(i); });

    // The window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
}

void frmTerminal::editorCommand(bool available, const std::function<void()>& run) {
    if (available)
        run();
}

void frmTerminal::showFind(int mode) {
    editorCommand(bool(routes_.showFindBox), [this, mode] { routes_.showFindBox(selectedText(), mode); });
}

void frmTerminal::clickToolBar2(int index) {
    TerminalRoutes& r = routes_;
    switch (index) {
    case 0:
        editorCommand(bool(r.openFileInNewWindow), [&r] { r.openFileInNewWindow(QString()); });
        break;
    case 1:
        editorCommand(bool(r.openFileIntoWindow), [&r] { r.openFileIntoWindow(); });
        break;
    case 2:
        editorCommand(bool(r.saveWindowToFile), [&r] { r.saveWindowToFile(); });
        break;
    case 3:
        editorCommand(bool(r.closeMyFile), [this, &r] {
            r.closeMyFile();
            if (r.windowClosed && r.windowClosed(currentWindow()))
                setWindowTitle(platform::programTitle());
        });
        break;
    case 4:
        showFind(0);
        break;
    case 5:
        editorCommand(bool(r.printWindowSafely), [&r] { r.printWindowSafely(false); });
        break;
    default:
        break;
    }
}

QString frmTerminal::selectedText() const {
    const platform::EditControl* editor = txtTerm_.value(currentWindow());
    return editor ? QString::fromLatin1(editor->SelText()) : QString();
}

// ---- the file drop on the Send button ----

bool frmTerminal::sendButtonDrop(QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    // Anything may be dragged onto the button: what it is is only judged when it is dropped.
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop)
        btnToolBarDrop(0, drop->mimeData());
    return true;
}

void frmTerminal::btnToolBarDrop(int index, const QMimeData* data) {
    ProgramState& st = programState();
    // Only Send takes drops; a running transfer or the open debug terminal ignores them without a word.
    if (index != 0 || st.transferMode != -1)
        return;
    auto tell = [](const char* text) {
        platform::prompts().message(QString::fromLatin1(text), platform::Buttons::Ok, platform::Icon::Information,
                                    platform::programTitle());
    };
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    if (urls.size() > 1) {
        tell("You Can't Drag And Send More Than One File At A Time");
        return;
    }
    // Text without a file list, or a link that is no local file, is nothing to send.
    if (urls.size() != 1 || !urls.first().isLocalFile()) {
        tell("Don't Think This Is A Valid Filetype Bud !");
        return;
    }
    const QString path = urls.first().toLocalFile();
    if (!FileExists(path))
        return; // deleted in the meantime
    st.binaryTransfer = false;
    if (routes_.sendFileNoWindow)
        routes_.sendFileNoWindow(path);
}

// ---- hot keys ----

bool frmTerminal::hotKey(QObject* watched, QKeyEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    // A key travels up from the focused control; it is handled once, where it starts.
    QWidget* focus = QApplication::focusWidget();
    if (widget != (focus && focus->window() == this ? focus : this))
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
        showFind(event->key() == Qt::Key_F ? 0 : 1);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!ctrl)
            return false;
        nextEditorTab();
        return true;
    case Qt::Key_F4:
        if (!stopsReception(event))
            return false;
        btnToolBar_[2]->click();
        return true;
    case Qt::Key_F1:
        if (showHelp_)
            showHelp_(QStringLiteral("o"), objectName() + QStringLiteral(".htm"));
        return true;
    default:
        return false;
    }
}

bool frmTerminal::stopsReception(const QKeyEvent* event) const {
    // While a reception runs the Receive button shows its stop caption.
    return event->key() == Qt::Key_F4 &&
           !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
           btnToolBar_.size() > 2 && btnToolBar_[2]->isEnabled() &&
           btnToolBar_[2]->text() != programState().receiveButtonCaption;
}

void frmTerminal::escapeKey() {
    ProgramState& st = programState();
    // A send through a USB serial adapter is not stopped by Esc: the adapter's buffer would be cut mid-block.
    if (st.transferMode == 0 && propertiesPort_) {
        const QString port = propertiesPort_->portName();
        bool ok = false;
        const int number = port.mid(3).toInt(&ok);
        if (port.startsWith(QLatin1String("COM")) && ok && propertiesPort_->isComPortUsb(number))
            return;
    }
    st.stopRequested = true;
    st.toolCancelled = true;
    platform::yieldEventsNow();
}

int frmTerminal::firstVisibleTab() const {
    for (int i = 1; i < SSTab1_->count(); ++i) {
        if (SSTab1_->isTabVisible(i))
            return i;
    }
    return 0;
}

void frmTerminal::nextEditorTab() {
    const int last = SSTab1_->count() - 1;
    int next = -1;
    for (int i = currentWindow() + 1; i <= last && next < 0; ++i) {
        if (SSTab1_->isTabVisible(i))
            next = i;
    }
    SSTab1_->setCurrentIndex(next >= 0 ? next : firstVisibleTab());
}

} // namespace lumvo
