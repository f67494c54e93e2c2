/*
 * Carries out on the main window what a reception needs: button captions, the switch between
 * editor tabs and receive box, and the two timers whose ticks drive the reception.
 * setToolBarForReceiving must be called with true before false, because the first call records the
 * debug button's state and the second restores it. keepAuditTrailCopy stands apart and uses no
 * window, only the target name and the current machine's setting.
 */
#include "app/TerminalReception.h"

#include "app/frmTerminal.h"
#include "foundation/AuditTrail.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/modRegStuff.h"
#include "machines/MachineProfile.h"
#include "platform/Clock.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"
#include "seriallink/Reception.h"
#include "seriallink/ui/TransferDisplay.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace lumvo {

// The timers are looked up by object name once, so the window must have created them before this
// constructor runs.
TerminalReception::TerminalReception(frmTerminal& terminal, Reception& reception, bool unattended)
    : terminal_(terminal), unattended_(unattended),
      timReceiveFile_(terminal.findChild<QTimer*>(QStringLiteral("timReceiveFile"))),
      Timer1_(terminal.findChild<QTimer*>(QStringLiteral("Timer1"))) {
    connect(timReceiveFile_, &QTimer::timeout, &reception, &Reception::timReceiveFile_Timer);
    connect(Timer1_, &QTimer::timeout, &reception, &Reception::Timer1_Timer);
}

bool TerminalReception::chkCanWIni() {
    return lumvo::chkCanWIni(unattended_);
}

void TerminalReception::setReceiveButton(const QString& caption, const QString& toolTip) {
    if (QToolButton* button = terminal_.controls().btnToolBar.value(2)) {
        button->setText(caption);
        button->setToolTip(toolTip);
    }
}

void TerminalReception::showReceiveLayout(bool receiving) {
    terminal_.controls().SSTab1->setVisible(!receiving);
    QPlainTextEdit* box = terminal_.controls().textboxTerm;
    // The box is emptied in both directions, so received text has to be fetched with terminalText
    // before the layout is switched back.
    box->clear();
    box->setReadOnly(receiving);
    box->setVisible(receiving);
    if (receiving) {
        box->raise();
        box->setFocus();
    }
    terminal_.controls().cmbCNCVisible->setEnabled(!receiving);
    terminal_.setToolStripPageEnabled(1, !receiving);
}

void TerminalReception::setToolBarForReceiving(bool receiving) {
    QToolButton* debugButton = terminal_.controls().btnToolBar.value(5);
    if (receiving) {
        // Recorded before the loop below disables the button. Of buttons 0 to 6 only Receive,
        // index 2, stays enabled, as it is what stops the reception.
        debugButtonWasEnabled_ = debugButton && debugButton->isEnabled();
        for (int i = 0; i <= 6; ++i) {
            if (QToolButton* button = terminal_.controls().btnToolBar.value(i))
                button->setEnabled(i == 2);
        }
        return;
    }
    // The general reset goes first, so that the remembered state of the debug button has the last
    // word over it.
    terminal_.resetMainButtons(true);
    if (debugButton)
        debugButton->setEnabled(debugButtonWasEnabled_);
    // The Window commands follow the current editor window's text.
    terminal_.setCaption(terminal_.currentWindow());
}

void TerminalReception::formatDebugText(const QByteArray& data, bool binaryTransfer) {
    lumvo::formatDebugText(*terminal_.controls().textboxTerm, data, binaryTransfer);
}

QString TerminalReception::terminalText() const {
    return terminal_.controls().textboxTerm->toPlainText();
}

// Each call sets both timers, so a caller that changes one must also pass the wanted state of the
// other. Starting a timer that already runs begins its interval anew, and pollingMs counts only
// while polling is true.
void TerminalReception::setReceiveTimers(bool polling, int pollingMs, bool endTimer) {
    if (polling) {
        timReceiveFile_->setInterval(pollingMs);
        timReceiveFile_->start();
    } else {
        timReceiveFile_->stop();
    }
    if (endTimer)
        Timer1_->start();
    else
        Timer1_->stop();
}

AuditCopy keepAuditTrailCopy(const QString& target) {
    // A temporary target is ruled out before the setting is read, so it gets no copy whatever the
    // machine's setting says.
    if (isTemporaryName(target))
        return AuditCopy::NotWanted;
    const QString section = programState().machineSection;
    // Any number but 0 asks for a copy; a machine without the setting falls back to "0" and gets
    // none.
    if (leadingInteger(GetSettingX(section, QStringLiteral("AuditTrail"), QStringLiteral("0"))) == 0)
        return AuditCopy::NotWanted;
    // Only whether the returned name is empty matters here: empty counts as a failed copy,
    // anything else as a made one.
    return AuditTrailFileName(target).isEmpty() ? AuditCopy::Failed : AuditCopy::Made;
}

} // namespace lumvo
