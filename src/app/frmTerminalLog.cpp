// The transfer log line of every file sent or received; the received-files menu follows each reception.
#include "app/RecentMenus.h"
#include "app/frmTerminal.h"
#include "foundation/AuditTrail.h"
#include "foundation/ProgramState.h"
#include "foundation/RecentFiles.h"
#include "foundation/TransferLog.h"
#include "foundation/modIniStorage.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

namespace lumvo {

void frmTerminal::writeStoppedReceptionLog(const QString& file) {
    if (isTemporaryName(file))
        return;
    addRecentFile(file, QStringLiteral("receive"));
    refreshRecentMenu(*this, QStringLiteral("receive"));
    writeTransferLogLine(file, QStringLiteral("File Received From CNC (Stopped)"));
}

void frmTerminal::writeFailedReceptionLog(const QString& file, const QString& action) {
    writeTransferLogLine(file, action);
}

void frmTerminal::writeLogFile(const QString& file) {
    if (isTemporaryName(file))
        return;
    QString action;
    if (programState().transferMode == 0) {
        action = QStringLiteral("Send File To CNC");
        // The senders refresh the sent-files menu after the send.
        addRecentFile(file, QStringLiteral("send"));
    } else {
        action = QStringLiteral("File Received From CNC");
        addRecentFile(file, QStringLiteral("receive"));
        refreshRecentMenu(*this, QStringLiteral("receive"));
    }
    writeTransferLogLine(file, action);
}

void frmTerminal::writeTransferLogLine(const QString& file, const QString& action) {
    if (isTemporaryName(file))
        return;
    const ProgramState& st = programState();
    const QString alias = GetSettingX(st.machineSection, QStringLiteral("Alias"), st.machineSection);
    // A log that cannot be written costs the line, never the transfer; the operator hears of it once, not at
    // every transfer of a run, until the log can be written again.
    QString why;
    const QString log = transferLogPath();
    if (appendTransferLogLine(log, transferLogLine(alias, action, file, platform::clock().wallNow()), &why)) {
        logFailureShown_.clear();
    } else if (why != logFailureShown_) {
        logFailureShown_ = why;
        platform::prompts().message(
            QStringLiteral("The Transfer Log %1 Could Not Be Written : %2\nThe Transfer Itself Goes On").arg(log, why),
            platform::Buttons::Ok, platform::Icon::Exclamation, platform::programTitle());
    }
}

} // namespace lumvo
