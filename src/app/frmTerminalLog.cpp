// The transfer log line of every file sent or received, and the recent-file menus it keeps up to date.
#include "app/frmTerminal.h"
#include "foundation/AuditTrail.h"
#include "foundation/ProgramState.h"
#include "foundation/RecentFiles.h"
#include "foundation/TransferLog.h"
#include "foundation/modIniStorage.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QAction>

#include <algorithm>

namespace lumvo {

void frmTerminal::writeStoppedReceptionLog(const QString& file) {
    if (isTemporaryName(file))
        return;
    addRecentFile(file, QStringLiteral("receive"));
    refreshRecentMenu(QStringLiteral("receive"));
    const ProgramState& st = programState();
    const QString alias = GetSettingX(st.machineSection, QStringLiteral("Alias"), st.machineSection);
    appendTransferLogLine(transferLogPath(), transferLogLine(alias, QStringLiteral("File Received From CNC (Stopped)"),
                                                             file, platform::clock().wallNow()));
}

void frmTerminal::writeLogFile(const QString& file) {
    if (isTemporaryName(file))
        return;
    const ProgramState& st = programState();
    QString action;
    if (st.transferMode == 0) {
        action = QStringLiteral("Send File To CNC");
        // The senders refresh the sent-files menu after the send.
        addRecentFile(file, QStringLiteral("send"));
    } else {
        action = QStringLiteral("File Received From CNC");
        addRecentFile(file, QStringLiteral("receive"));
        refreshRecentMenu(QStringLiteral("receive"));
    }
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

void frmTerminal::refreshRecentMenu(const QString& which) {
    QString menu;
    if (which == QLatin1String("send"))
        menu = QStringLiteral("mnuRecentSentFile(%1)");
    else if (which == QLatin1String("receive"))
        menu = QStringLiteral("mnuRecentReceiveFile(%1)");
    else if (which == QLatin1String("open"))
        menu = QStringLiteral("mnuRecentFile(%1)");
    else
        return;
    const QStringList files = recentFiles(which);
    for (int n = 1; n <= 4; ++n) {
        QAction* item = controls_.menuItems.value(menu.arg(n));
        if (!item)
            continue;
        const QString& file = files[n - 1];
        // "&" in a path is a letter of it, not a menu accelerator.
        item->setText(file.isEmpty() ? QStringLiteral("(Empty)") : QString(file).replace(QLatin1Char('&'), "&&"));
        item->setData(file);
        // An item shows once its entry has held a file and stays, disabled "(Empty)" when emptied; item 1 always
        // shows. Only the Clear command hides the opened-file items again.
        if (!file.isEmpty() || n == 1)
            item->setVisible(true);
        setItemEnabled(item, !file.isEmpty());
    }
    if (which == QLatin1String("open"))
        setItemEnabled(controls_.menuItems.value(QStringLiteral("mnuClear")),
                       std::any_of(files.begin(), files.end(), [](const QString& f) { return !f.isEmpty(); }));
}

} // namespace lumvo
