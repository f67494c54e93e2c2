#include "app/TerminalReceiveCommands.h"
#include "app/RecentMenus.h"

#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modIniStorage.h"
#include "seriallink/Reception.h"

#include <QToolButton>

namespace lumvo {

TerminalReceiveCommands::TerminalReceiveCommands(frmTerminal& window, Reception& reception)
    : window_(window), reception_(reception) {
    window_.wireCommand(QStringLiteral("btnToolBar(2)"), [this] { receiveCommand(); });
    window_.wireCommand(QStringLiteral("mnuReceive1"), [this] { receiveFileToDisk(false); });
    window_.wireCommand(QStringLiteral("mnuReceiveAll"), [this] { receiveFileToDisk(true); });
    window_.wireCommand(QStringLiteral("mnuReceiveBinary"), [this] { reception_.receiveFileToDisk(false, {}, true); });
    // A recently received file is received again into the same file.
    for (int n = 1; n <= 4; ++n) {
        const QString name = QStringLiteral("mnuRecentReceiveFile(%1)").arg(n);
        window_.wireCommand(name, [this, name] {
            const QString file = recentMenuFile(window_, name);
            if (!file.isEmpty())
                receiveFileToDisk(false, file);
        });
    }
}

void TerminalReceiveCommands::receiveFileToDisk(bool receiveAll, const QString& targetFile) {
    reception_.receiveFileToDisk(receiveAll, targetFile);
}

void TerminalReceiveCommands::receiveCommand() {
    ProgramState& st = programState();
    // While a reception runs the button shows the stop caption: pressing it stops, and the flag stays.
    if (window_.controls().btnToolBar.value(2)->text() == st.receiveButtonCaption)
        st.binaryTransfer = false;
    // Only the stored 1 means receive all; anything else (a text that is no number too) is one file.
    const bool receiveAll =
        leadingInteger(GetSettingX(st.machineSection, QStringLiteral("FanucSaveAll"), QStringLiteral("0"))) == 1;
    receiveFileToDisk(receiveAll);
}

} // namespace lumvo
