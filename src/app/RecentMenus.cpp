/*
 * Keeps the recent-file menu items in step with the stored lists, four items to a list. A refresh
 * writes each path into its item twice: as a caption altered for display, and unaltered as the
 * item's data, which is what a click reads back. The wired commands hold references to the window
 * and the editors, so both must outlive them.
 */
#include "app/RecentMenus.h"

#include "app/frmTerminal.h"
#include "foundation/EditorWindowsLink.h"
#include "foundation/ProgramState.h"
#include "foundation/RecentFiles.h"
#include "foundation/modIniStorage.h"
#include "platform/Prompts.h"

#include <QAction>

#include <algorithm>

namespace lumvo {

namespace {

void mnuClear_Click(frmTerminal& terminal) {
    if (platform::prompts().message(QStringLiteral("Sure You Want To Clear List..?"), platform::Buttons::YesNo,
                                    platform::Icon::None, platform::programTitle()) != platform::Answer::Yes)
        return;
    const QString stem = recentListKey(QStringLiteral("open"));
    for (int n = 1; n <= 4; ++n) {
        // The stored entries are emptied first because the refresh at the end works from the
        // stored lists.
        SaveSettingX(programState().machineSection, stem + QString::number(n), QString());
        if (QAction* item = terminal.controls().menuItems.value(QStringLiteral("mnuRecentFile(%1)").arg(n))) {
            item->setText(QString());
            item->setData(QString());
            // Hiding has to happen here, as refreshRecentMenu() only ever shows items. The refresh
            // then brings item 1 back.
            item->setVisible(false);
        }
    }
    refreshRecentMenu(terminal, QStringLiteral("open"));
}

} // namespace

void wireRecentMenus(frmTerminal& terminal, EditorWindowsLink& editors) {
    for (int n = 1; n <= 4; ++n) {
        const QString opened = QStringLiteral("mnuRecentFile(%1)").arg(n);
        // The item's name is copied into the command, but the file is looked up at the click, so
        // one wiring serves whatever the item holds later.
        terminal.wireCommand(opened, [&terminal, &editors, opened] {
            const QString file = recentMenuFile(terminal, opened);
            if (file.isEmpty())
                return;
            editors.fileAlreadyOpen(file);
            refreshRecentMenu(terminal, QStringLiteral("open"));
        });
    }
    terminal.wireCommand(QStringLiteral("mnuClear"), [&terminal] { mnuClear_Click(terminal); });
}

QString recentMenuFile(const frmTerminal& terminal, const QString& item) {
    const QAction* action = terminal.controls().menuItems.value(item);
    return action ? action->data().toString() : QString();
}

// An unrecognised list name changes nothing, and items missing from the window are skipped.
void refreshRecentMenu(frmTerminal& terminal, const QString& which) {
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
        QAction* item = terminal.controls().menuItems.value(menu.arg(n));
        if (!item)
            continue;
        // Indexed without a size test: recentFiles() has to give at least four entries, with empty
        // strings for unused places.
        const QString& file = files[n - 1];
        // "&" in a path is a letter of it, not a menu accelerator.
        item->setText(file.isEmpty() ? QStringLiteral("(Empty)") : QString(file).replace(QLatin1Char('&'), "&&"));
        // Keeps the path as it is: "A&B.NC" is captioned "A&&B.NC" but still opened as "A&B.NC".
        item->setData(file);
        // An item shows once its entry has held a file and stays, disabled "(Empty)" when emptied; item 1 always
        // shows. Only the Clear command hides the opened-file items again.
        if (!file.isEmpty() || n == 1)
            item->setVisible(true);
        terminal.setItemEnabled(item, !file.isEmpty());
    }
    if (which == QLatin1String("open"))
        terminal.setItemEnabled(terminal.controls().menuItems.value(QStringLiteral("mnuClear")),
                                std::any_of(files.begin(), files.end(), [](const QString& f) { return !f.isEmpty(); }));
}

} // namespace lumvo
