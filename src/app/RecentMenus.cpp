#include "app/RecentMenus.h"

#include "app/frmTerminal.h"
#include "foundation/EditorWindowsLink.h"
#include "foundation/ProgramState.h"
#include "foundation/RecentFiles.h"
#include "foundation/modIniStorage.h"
#include "platform/Prompts.h"

#include <QAction>

namespace lumvo {

namespace {

// The file an item stands for: its entry as last refreshed (the caption doubles "&").
QString fileOf(frmTerminal& terminal, const QString& item) {
    QAction* action = terminal.controls().menuItems.value(item);
    return action ? action->data().toString() : QString();
}

void mnuClear_Click(frmTerminal& terminal) {
    if (platform::prompts().message(QStringLiteral("Sure You Want To Clear List..?"), platform::Buttons::YesNo,
                                    platform::Icon::None, platform::programTitle()) != platform::Answer::Yes)
        return;
    const QString stem = recentListKey(QStringLiteral("open"));
    for (int n = 1; n <= 4; ++n) {
        SaveSettingX(programState().machineSection, stem + QString::number(n), QString());
        if (QAction* item = terminal.controls().menuItems.value(QStringLiteral("mnuRecentFile(%1)").arg(n))) {
            item->setText(QString());
            item->setData(QString());
            item->setVisible(false);
        }
    }
    terminal.refreshRecentMenu(QStringLiteral("open"));
}

} // namespace

void wireRecentMenus(frmTerminal& terminal, EditorWindowsLink& editors) {
    for (int n = 1; n <= 4; ++n) {
        const QString opened = QStringLiteral("mnuRecentFile(%1)").arg(n);
        terminal.wireCommand(opened, [&terminal, &editors, opened] {
            const QString file = fileOf(terminal, opened);
            if (file.isEmpty())
                return;
            editors.fileAlreadyOpen(file);
            terminal.refreshRecentMenu(QStringLiteral("open"));
        });
    }
    terminal.wireCommand(QStringLiteral("mnuClear"), [&terminal] { mnuClear_Click(terminal); });
}

} // namespace lumvo
