/*
 * Runs the debug terminal as a mode of the main window: one command opens and closes it, and the
 * shared program state's transferMode tells the rest of the program which it is. While it is open,
 * timer ticks take bytes from the port through conversion, the capped byte store and the text box,
 * and keys pressed in the box travel the other way through the event filter. closeSteps() undoes
 * the opening, both for a normal close and for an opening that fails half-way, so anything added
 * to the opening needs its counterpart there.
 */
#include "app/DebugTerminal.h"

#include "app/frmScrollProtocols.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modIniStorage.h"
#include "machines/EndOfBlockAnalysis.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/SerialPort.h"
#include "seriallink/PortLayer.h"
#include "seriallink/SerialSettings.h"
#include "seriallink/ui/TransferDisplay.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace lumvo {

namespace {

const QString openCaption = QStringLiteral("Open Debug");
const QString closeCaption = QStringLiteral("Close Debug");
constexpr auto statusInterval = std::chrono::milliseconds(100);

// The timer belongs to the main window and is looked up by its object name, so renaming it there
// breaks the terminal.
QTimer* pollingTimer(frmTerminal& terminal) {
    return terminal.findChild<QTimer*>(QStringLiteral("timReceiveFile"));
}

// The wait cursor for the length of a command.
struct BusyCursor {
    // Qt stacks override cursors, so each one set needs one restore; the destructor gives it on
    // the early returns too.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

DebugTerminal::DebugTerminal(frmTerminal& terminal, platform::SerialPort& port, PortLayer& portLayer)
    : QObject(&terminal), terminal_(terminal), SaxComm1(port), portLayer_(portLayer) {
    // Connected once for the object's whole life; the handler itself decides whether a tick
    // concerns the terminal.
    connect(pollingTimer(terminal), &QTimer::timeout, this, &DebugTerminal::timReceiveFile_Timer);
    box_ = terminal.controls().textboxTerm;
    boxViewport_ = terminal.controls().textboxTerm->viewport();
    terminal.controls().textboxTerm->installEventFilter(this);
    terminal.controls().textboxTerm->viewport()->installEventFilter(this);
    terminal.controls().textboxTerm->setContextMenuPolicy(Qt::PreventContextMenu);
    terminal.wireCommand(QStringLiteral("mnuOpenDebug"), [this] { openTerminalWindow(); });
    terminal.wireCommand(QStringLiteral("btnToolBar(5)"), [this] { openTerminalWindow(); });
    terminal.wireCommand(QStringLiteral("mnuClearTerminal"), [this] { clearDebug(); });
    for (int i = 0; i <= 4; ++i)
        terminal.wireCommand(QStringLiteral("mnuDebug(%1)").arg(i), [this, i] { mnuDebug_Click(i); });
}

// The settings window is also a child of the main window. The QPointer turns null if it has
// already gone, and deleting null does nothing.
DebugTerminal::~DebugTerminal() {
    delete protocols_.data();
}

bool DebugTerminal::isOpen() const {
    return programState().transferMode == 1;
}

void DebugTerminal::openTerminalWindow() {
    BusyCursor busy;
    ProgramState& state = programState();
    QPlainTextEdit* box = terminal_.controls().textboxTerm;
    receivedByteCount_ = 0;
    box->setReadOnly(false);
    if (state.findWindowShown)
        terminal_.hideFindWindow();
    // The ticked menu item sets the display mode; with none ticked, the previous mode stays.
    for (int i = 0; i <= 4; ++i) {
        const QAction* item = terminal_.controls().menuItems.value(QStringLiteral("mnuDebug(%1)").arg(i));
        if (item && item->isChecked()) {
            state.debugDisplayMode = i;
            break;
        }
    }

    QToolButton* debugButton = terminal_.controls().btnToolBar.value(5);
    // The button's caption, not transferMode, decides between opening and closing, so closeSteps()
    // must put the same constant back.
    if (debugButton->text() != openCaption) {
        // The settings window asks about changed settings first; the terminal closes whatever the answer.
        if (protocols_ && protocols_->protocolsWindowOpen())
            protocols_->close();
        closeSteps();
        return;
    }

    debugButton->setText(closeCaption);
    debugButton->setToolTip(QStringLiteral("Close Debug Window : F7"));
    terminal_.controls().menuItems.value(QStringLiteral("mnuOpenDebug"))->setText(closeCaption);
    terminal_.controls().cmbCNCVisible->setEnabled(false);
    state.transferMode = 1;

    state.characterSet = static_cast<short>(
        leadingInteger(GetSettingX(state.machineSection, QStringLiteral("CharacterSet"), QStringLiteral("0"))));
    // readStep() needs this table for character set 1. If it cannot be loaded, the captions and
    // mode set above are rolled back before the port is touched.
    if (state.characterSet == 1 && !DimConversions(codeTable_, QStringLiteral("Eia2Ascii"))) {
        closeSteps();
        return;
    }

    terminal_.controls().SSTab1->hide();
    terminal_.resetMainButtons(false);
    box->clear();
    recentBytes_.clear();
    box->show();
    box->setFocus();
    box->raise();
    receivedByteCount_ = 0;
    // Must come before setSendWindowState(), which copies this button's enabled state to the send
    // menu items.
    terminal_.controls().btnToolBar.value(1)->setEnabled(false);
    setSendWindowState();
    terminal_.disableMenus(true);

    portLayer_.openPort();
    // Success is judged by the port itself; the timer starts only when it is really open.
    if (SaxComm1.isOpen()) {
        for (QAbstractButton* flow : terminal_.controls().cmdFlow) {
            flow->show();
            flow->raise();
        }
        terminal_.setToolStripPageEnabled(1, false);
        QTimer* timer = pollingTimer(terminal_);
        timer->setInterval(getTimInterval());
        timer->start();
        terminal_.statusbar(QStringLiteral("Port Open"));
        platform::yieldEventsNow();
    } else {
        closeSteps();
        terminal_.statusbar(QStringLiteral("Failed To Open Port"));
    }
}

// The mode leaves 1 before events are yielded and the port closes, so isOpen() is already false
// for whatever runs in between. The flow buttons are hidden and the tool strip page enabled even
// if the opening never got that far, which does no harm.
void DebugTerminal::closeSteps() {
    terminal_.controls().cmbCNCVisible->setEnabled(true);
    // Stopped before the port closes: nothing is shown from the timer while the port drains.
    pollingTimer(terminal_)->stop();
    QToolButton* debugButton = terminal_.controls().btnToolBar.value(5);
    debugButton->setText(openCaption);
    debugButton->setToolTip(QStringLiteral("Open Debug Window : F7"));
    terminal_.controls().menuItems.value(QStringLiteral("mnuOpenDebug"))->setText(openCaption);
    programState().transferMode = -1;
    terminal_.controls().SSTab1->show();
    terminal_.resetMainButtons(true);
    terminal_.controls().textboxTerm->hide();
    platform::yieldEventsNow();
    portLayer_.closeComPort();
    platform::yieldEventsNow();
    terminal_.statusbar(QStringLiteral("Ready"));
    // The Window commands follow the current editor window's text.
    terminal_.setCaption(terminal_.currentWindow());
    terminal_.disableMenus(false);
    for (QAbstractButton* flow : terminal_.controls().cmdFlow)
        flow->hide();
    terminal_.setToolStripPageEnabled(1, true);
}

void DebugTerminal::setSendWindowState() {
    const bool enabled = terminal_.controls().btnToolBar.value(1)->isEnabled();
    if (QAction* first = terminal_.controls().menuItems.value(QStringLiteral("mnuSendWindow1")))
        first->setEnabled(enabled);
    if (QAction* second = terminal_.controls().menuItems.value(QStringLiteral("mnuSendWindow2")))
        second->setEnabled(enabled);
}

// inTick_ keeps a tick that arrives during a read from starting a second one inside it. The
// isOpen() callback lets the reading notice that the terminal was closed meanwhile.
void DebugTerminal::timReceiveFile_Timer() {
    // A reception uses the same timer; the terminal reads only while it is open.
    if (inTick_ || !isOpen() || !SaxComm1.isOpen() || SaxComm1.inputCount() <= 0)
        return;
    inTick_ = true;
    readPolledInput(
        SaxComm1, [this] { return isOpen(); }, [this] { readStep(); });
    inTick_ = false;
}

void DebugTerminal::readStep() {
    QByteArray data = SaxComm1.readAll();
    if (data.isEmpty())
        return;
    // Conversion comes first, so the count, the stored bytes and the display all work on the
    // converted data.
    if (programState().characterSet == 1)
        data = returnEIA(codeTable_, data);
    receivedByteCount_ += data.size();
    recentBytes_ += data;
    // Drops the oldest bytes: with a cap of 1000, say, 1200 stored bytes lose their first 200.
    if (recentBytes_.size() > debugBoxCap)
        recentBytes_.remove(0, recentBytes_.size() - debugBoxCap);
    formatDebugText(*terminal_.controls().textboxTerm, data, false);
    // The count on the status line at most every 100 ms: a fast line brings many pieces.
    const auto now = platform::clock().monotonic();
    // With the count last shown at 5000 ms, a piece at 5040 is only added, and one at 5100 shows
    // the total of both. The second test covers a clock reading below the stored one, which would
    // otherwise silence the count until the clock caught up.
    if (now - countShownAt_ >= statusInterval || now < countShownAt_) {
        countShownAt_ = now;
        terminal_.statusbar(QStringLiteral("%1 Bytes Received").arg(receivedByteCount_));
    }
}

// Keeps a single item ticked, since openTerminalWindow() reads the mode back from the ticks.
void DebugTerminal::mnuDebug_Click(int index) {
    for (int i = 0; i <= 4; ++i) {
        if (QAction* item = terminal_.controls().menuItems.value(QStringLiteral("mnuDebug(%1)").arg(i)))
            item->setChecked(i == index);
    }
    programState().debugDisplayMode = index;
}

void DebugTerminal::clearDebug() {
    clearText();
    receivedByteCount_ = 0;
}

// The stored bytes go with the text, so getEndOfBlock() never analyses what the user has cleared.
void DebugTerminal::clearText() {
    terminal_.controls().textboxTerm->clear();
    recentBytes_.clear();
}

// Wraps a copy of the stored bytes in the interface the analysis expects; bytes arriving meanwhile
// do not change that copy. An empty box means there is nothing to analyse.
void DebugTerminal::getEndOfBlock() {
    struct Received final : ReceivedTextSource {
        QByteArray bytes;
        QByteArray receivedText() const override { return bytes; }
    } received;
    received.bytes = recentBytes_;
    if (!terminal_.controls().textboxTerm->document()->isEmpty())
        analyseReceivedData(0, received);
}

frmScrollProtocols* DebugTerminal::protocolsWindow() const {
    return protocols_.data();
}

void DebugTerminal::showOnTheFlySettings() {
    if (protocols_ && protocols_->protocolsWindowOpen())
        return;
    // A window closed earlier may still wait for its deletion: each opening loads a fresh one.
    if (protocols_ && !protocols_->isVisible())
        delete protocols_.data();
    // Deleting the old window has cleared the QPointer, so this test also covers a window just
    // removed above.
    if (!protocols_)
        protocols_ = new frmScrollProtocols(SaxComm1, terminal_.controls().cmbCNCVisible, &terminal_);
    protocols_->show();
    protocols_->raise();
    protocols_->activateWindow();
}

// The box's events arrive also while the main window is being destroyed (its widgets go before this object):
// only the pointers taken at the start are compared, the window is never asked.
bool DebugTerminal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::KeyPress) {
        // Each key goes to the line as its character; the box shows it as well (local echo).
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as the arrows, send nothing, and only the first character of a
        // key's text goes out. Returning false afterwards lets the box handle the key itself.
        if (!text.isEmpty() && SaxComm1.isOpen())
            SaxComm1.write(text.left(1).toLatin1());
        return false;
    }
    if (watched == boxViewport_ && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Returning true keeps the press from the box. Without a pop-up set, the press passes
        // through. Mode 2 is what the pop-up is told is a reception.
        if (mouse->button() == Qt::RightButton && popup_) {
            popup_(programState().transferMode == 2, mouse->globalPosition().toPoint());
            return true;
        }
    }
    return false;
}

} // namespace lumvo
