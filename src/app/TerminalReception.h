#pragma once
// The main window as a reception sees it (its Receive button, layout, debug text box and timers), and the
// audit-trail copy of a target that a reception replaces.

#include "seriallink/ReceptionLinks.h"

#include <QDateTime>
#include <QObject>

class QTimer;

namespace lumvo {

class Reception;
class frmTerminal;

class TerminalReception final : public QObject, public ReceptionWindow {
    Q_OBJECT
public:
    // Connects the window's timers to the reception's ticks.
    // unattended: no operator is there to answer (no display).
    TerminalReception(frmTerminal& terminal, Reception& reception, bool unattended);

    bool chkCanWIni() override;
    void setReceiveButton(const QString& caption, const QString& toolTip) override;
    void showReceiveLayout(bool receiving) override;
    void setToolBarForReceiving(bool receiving) override;
    void formatDebugText(const QByteArray& data, bool binaryTransfer) override;
    QString terminalText() const override;
    void setReceiveTimers(bool polling, int pollingMs, bool endTimer) override;

private:
    frmTerminal& terminal_;
    bool unattended_;
    QTimer* timReceiveFile_ = nullptr;
    QTimer* Timer1_ = nullptr;
    bool debugButtonWasEnabled_ = false;
};

// A copy of target in the audit trail (AuditTrailFileName) when the current machine's AuditTrail is on, with
// whether it was wanted and made: the reception asks before replacing a file whose copy failed.
AuditCopy keepAuditTrailCopy(const QString& target);

} // namespace lumvo
