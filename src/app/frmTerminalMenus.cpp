// The menu bar of the main window: every menu and item in bar order, with its name, caption and shortcut.
// Commands are wired by the code that owns them; an item without one stays disabled.
#include "app/frmTerminal.h"
#include "foundation/ui/frmButtonSetup.h"
#include "foundation/ui/frmChangePassword.h"
#include "foundation/ui/modPassword.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace lumvo {

namespace {

// Each value is a bit of its own, so flags can be joined with "|". Submenu and Separator pick the
// kind of entry in buildMenus, while Hidden and Disabled set its state at the load.
enum MenuFlag { Submenu = 1, Hidden = 2, Disabled = 4, Separator = 8, BarCommand = 16 };

// One row of the menu table. Rows are handled from top to bottom, so a menu's row has to stand
// before the rows that name it as parent, and the order of the rows is the order on screen.
struct MenuDef {
    const char* parent; // "" for the bar
    // Serves as the object name and as the key in menuItems, and for a submenu in menus_ too. It
    // has to be unique, as a second row with the same name would replace the first in the maps.
    const char* name;
    // A single "&" marks the letter that picks the entry from the keyboard, and "&&" shows one
    // ampersand. The "-" of a separator row is not displayed.
    const char* caption;
    // Shortcut as text in the form QKeySequence reads, such as "Ctrl+F3"; an empty string means
    // none.
    const char* key;
    // MenuFlag bits; 0 is an ordinary visible command that starts disabled until it is wired.
    int flags;
};

// clang-format off
const MenuDef menuTree[] = {
    {"", "mnuFileHeader", "&File", "", Submenu},
    {"mnuFileHeader", "mnuNew", "&Create A New File", "Ctrl+N", 0},
    {"mnuFileHeader", "mnuOpen", "&Open File", "F9", 0},
    {"mnuFileHeader", "mnuSave", "&Save File", "Ctrl+S", 0},
    {"mnuFileHeader", "mnuSaveAs", "Save &As", "", 0},
    {"mnuFileHeader", "mnuClose", "&Close File", "", 0},
    {"mnuFileHeader", "mnuSep81", "-", "", Separator},
    {"mnuFileHeader", "mnuFindFile", "&Find File", "", 0},
    {"mnuFileHeader", "mnuMerge", "&Merge Several Files Into One", "", 0},
    {"mnuFileHeader", "mnuFC", "File Compa&re", "", 0},
    {"mnuFileHeader", "mnuSync", "S&ynchronize Send/Receive Files", "", 0},
    {"mnuFileHeader", "mnuSep82", "-", "", Separator},
    {"mnuFileHeader", "mnuPrint(0)", "&Print In B&&W", "Ctrl+P", 0},
    {"mnuFileHeader", "mnuPrint(1)", "&Print In Color", "", 0},
    {"mnuFileHeader", "mnuPrinterSetup", "Printer &Setup", "", 0},
    {"mnuFileHeader", "mnuSep9", "-", "", Separator},
    {"mnuFileHeader", "mnuRecentlyOpenHeader", "Recently Opened Files", "", Hidden},
    {"mnuFileHeader", "mnuRecentFile(1)", "(Empty)", "", 0},
    {"mnuFileHeader", "mnuRecentFile(2)", "(Empty)", "", Hidden},
    {"mnuFileHeader", "mnuRecentFile(3)", "(Empty)", "", Hidden},
    {"mnuFileHeader", "mnuRecentFile(4)", "(Empty)", "", Hidden},
    {"mnuFileHeader", "mnuSepClear", "-", "", Separator},
    {"mnuFileHeader", "mnuClear", "&Clear Recently Opened Files List", "", 0},
    {"mnuFileHeader", "mnuSepQuit", "-", "", Separator},
    {"mnuFileHeader", "mnuQuitProgram", "Quit Program", "F8", 0},

    {"", "mnuEditheader", "&Edit", "", Submenu},
    {"mnuEditheader", "mnuCut", "&Cut", "Ctrl+X", 0},
    {"mnuEditheader", "mnuCopy", "&Copy", "Ctrl+C", 0},
    {"mnuEditheader", "mnuPaste", "&Paste", "Ctrl+V", 0},
    {"mnuEditheader", "mnuSep1", "-", "", Separator},
    {"mnuEditheader", "mnuUndo", "&Undo", "Ctrl+Z", 0},
    {"mnuEditheader", "mnuRedo", "&Redo", "", 0},
    {"mnuEditheader", "mnuSep10", "-", "", Separator},
    {"mnuEditheader", "mnuFind(0)", "&Find", "Ctrl+F", 0},
    {"mnuEditheader", "mnuFind(1)", "&Replace", "Ctrl+H", 0},
    {"mnuEditheader", "mnuWildcard", "&Pattern Match", "Ctrl+W", 0},
    {"mnuEditheader", "mnuSep11", "-", "", Separator},
    {"mnuEditheader", "mnuSelectall", "Select All", "Ctrl+A", 0},
    {"mnuEditheader", "mnuSepCap", "-", "", Separator},
    {"mnuEditheader", "mnuCapitalise2", "&Use Capital Letters", "", 0},

    {"", "mnuWizard", "DNC Wi&zard", "", BarCommand},

    {"", "mnuSendHeader", "&Sending To CNC", "", Submenu},
    {"mnuSendHeader", "mnuSendAFile1", "&Send To CNC", "F2", 0},
    {"mnuSendHeader", "mnuSendWindow1", "&Send Whats In The Editor Window To CNC", "F3", 0},
    {"mnuSendHeader", "mnuSendWindow2", "Send From Editor Window &Insertion Point", "Ctrl+F3", 0},
    {"mnuSendHeader", "mnuLastFile", "Recently Sent Files", "", Submenu},
    {"mnuLastFile", "mnuRecentSentFile(1)", "(Empty)", "", 0},
    {"mnuLastFile", "mnuRecentSentFile(2)", "(Empty)", "", Hidden},
    {"mnuLastFile", "mnuRecentSentFile(3)", "(Empty)", "", Hidden},
    {"mnuLastFile", "mnuRecentSentFile(4)", "(Empty)", "", Hidden},
    {"mnuSendHeader", "mnuSep76", "-", "", Separator},
    {"mnuSendHeader", "mnuSendRepeat", "Send With Repeat Count", "Ctrl+R", 0},
    {"mnuSendHeader", "mnuFindFile2", "&Find File And Send To CNC", "", 0},
    {"mnuSendHeader", "mnuRestart", "Restart After Toolbrea&k", "Ctrl+T", 0},
    {"mnuSendHeader", "mnuSepBinasrySend", "-", "", Separator},
    {"mnuSendHeader", "mnuBinaryHeader", "Send Binary", "", Submenu},
    {"mnuBinaryHeader", "mnuBinaryChunk(0)", "In 32 Byte Chunks", "", 0},
    {"mnuBinaryHeader", "mnuBinaryChunk(1)", "In 64 Byte Chunks", "", 0},
    {"mnuBinaryHeader", "mnuBinaryChunk(2)", "In 128 Byte Chunks", "", 0},
    {"mnuBinaryHeader", "mnuBinaryChunk(3)", "In 256 Byte Chunks", "", 0},
    {"mnuBinaryHeader", "mnuBinaryChunk(4)", "In 512 Byte Chunks", "", 0},
    {"mnuBinaryHeader", "mnuBinaryChunk(5)", "In 1024 Byte Chunks", "", 0},
    {"mnuBinaryHeader", "mnuBinaryChunk(6)", "In 2048 Byte Chunks", "", 0},
    {"mnuBinaryHeader", "mnuBinaryChunk(7)", "In 4096 Byte Chunks", "", 0},
    {"mnuBinaryHeader", "mnuBinaryChunk(8)", "In 8192 Byte Chunks", "", 0},
    {"mnuSendHeader", "mnuSepBinary", "-", "", Separator},
    {"mnuSendHeader", "mnuScheduler", "&Queue Files", "Ctrl+Q", 0},
    {"mnuSendHeader", "mnuFTP", "Send Using FTP", "", Submenu},
    {"mnuFTP", "mnuFTPSub(0)", "Window", "Shift+F2", 0},
    {"mnuFTP", "mnuFTPSub(1)", "Select Files", "Shift+F3", 0},
    {"mnuSendHeader", "mnuSepScan", "-", "", Separator},
    {"mnuSendHeader", "mnuFileScan", "Scan Filename", "Shift+F5", 0},
    {"mnuSendHeader", "mnuSep23", "-", "", Separator},
    {"mnuSendHeader", "mnuSwapCNC1", "&Change To A Different CNC", "F5", 0},
    {"mnuSendHeader", "mnuCNCProperties1", "&Change CNC Properties", "F6", 0},
    {"mnuSendHeader", "mnuHide1", "&Hide Or Reveal Available CNC", "", 0},
    {"mnuSendHeader", "mnuCopyDNC", "&Copy DNC settings to another CNC", "", 0},
    {"mnuSendHeader", "mnuSepLog", "-", "", Separator},
    {"mnuSendHeader", "mnuLog1", "View DNC Transfer Log", "", 0},

    {"", "mnuReceiveHeader", "&Receiving From CNC", "", Submenu},
    {"mnuReceiveHeader", "mnuReceive1", "&Receive A File To Disk", "F4", 0},
    {"mnuReceiveHeader", "mnuRecentReceiveFileHeader", "Recently Received Files", "", Submenu},
    {"mnuRecentReceiveFileHeader", "mnuRecentReceiveFile(1)", "(Empty)", "", 0},
    {"mnuRecentReceiveFileHeader", "mnuRecentReceiveFile(2)", "(Empty)", "", Hidden},
    {"mnuRecentReceiveFileHeader", "mnuRecentReceiveFile(3)", "(Empty)", "", Hidden},
    {"mnuRecentReceiveFileHeader", "mnuRecentReceiveFile(4)", "(Empty)", "", Hidden},
    {"mnuReceiveHeader", "mnuSep5", "-", "", Separator},
    {"mnuReceiveHeader", "mnuReceiveAll", "&Receive All From CNC", "", 0},
    {"mnuReceiveHeader", "mnuSepBinary2", "-", "", Separator},
    {"mnuReceiveHeader", "mnuReceiveBinary", "Receive Binary", "", 0},
    {"mnuReceiveHeader", "mnuFTPReceive", "Receive Using FTP", "Shift+F4", 0},
    {"mnuReceiveHeader", "mnuSepFanuc", "-", "", Separator},
    {"mnuReceiveHeader", "mnuSwapCNC2", "&Change To A Different CNC", "", 0},
    {"mnuReceiveHeader", "mnuCNCProperties2", "&Change CNC Properties", "", 0},
    {"mnuReceiveHeader", "mnuHide2", "&Hide Or Reveal Available CNC", "", 0},
    {"mnuReceiveHeader", "mnuCopyDNC2", "&Copy DNC settings to another CNC", "", 0},
    {"mnuReceiveHeader", "mnuSepLog2", "-", "", Separator},
    {"mnuReceiveHeader", "mnuLog2", "View DNC Transfer Log", "", 0},

    {"", "mnuAnalyzeHeader", "&Debug Window", "", Submenu},
    {"mnuAnalyzeHeader", "mnuOpenDebug", "&Open Debug", "F7", 0},
    {"mnuAnalyzeHeader", "mnuLoopBack", "Loop Back Tester", "", 0},
    {"mnuAnalyzeHeader", "mnuClearTerminal", "Clear Debug", "", Disabled},
    {"mnuAnalyzeHeader", "mnuDebug(0)", "Debug Characters 0-31", "", Disabled},
    {"mnuAnalyzeHeader", "mnuDebug(1)", "Show All Characters As Is", "", Disabled},
    {"mnuAnalyzeHeader", "mnuDebug(2)", "Show End-Of-Blocks", "", Disabled},
    {"mnuAnalyzeHeader", "mnuDebug(3)", "Show With Best EOB", "", Disabled},
    {"mnuAnalyzeHeader", "mnuDebug(4)", "Debug All Characters", "", Disabled},

    {"", "mnuToolsheader", "&Tools", "", Submenu},
    {"mnuToolsheader", "mnuTools(0)", "&Resequence File", "", 0},
    {"mnuToolsheader", "mnuTools(1)", "&Desequence File", "", 0},
    {"mnuToolsheader", "mnuTools(2)", "&Insert Spaces", "", 0},
    {"mnuToolsheader", "mnuTools(3)", "&Remove Spaces", "", 0},
    {"mnuToolsheader", "mnuTools(4)", "&Remove Blank Lines", "", 0},
    {"mnuToolsheader", "mnuTools(5)", "&Trim Lines", "", 0},
    {"mnuToolsheader", "mnuTransform", "&Axis Transformation", "", 0},
    {"mnuToolsheader", "mnuReformat", "&Reformat NC Code", "", 0},
    {"mnuToolsheader", "mnuSplit", "Split &Files", "", 0},
    {"mnuToolsheader", "mnuCapitalise", "Capitalize", "", 0},
    {"mnuToolsheader", "mnuReverse", "Re&verse Capitals", "", 0},
    {"mnuToolsheader", "mnuScan", "Scan For Control Codes", "", 0},
    {"mnuToolsheader", "mnuConvEIA", "Convert EIA to ASCII", "", 0},
    {"mnuToolsheader", "mnuSep12", "-", "", Separator},
    {"mnuToolsheader", "mnuReseqOptions", "Re&sequencing Options", "", 0},
    {"mnuToolsheader", "mnuReformatOptions", "Reformat Options", "", 0},
    {"mnuToolsheader", "mnuSep22e", "-", "", Separator},
    {"mnuToolsheader", "mnuDatabse", "Database", "Shift+F12", 0},
    {"mnuToolsheader", "mnuSep892", "-", "", Separator},
    {"mnuToolsheader", "mnuIntelli", "IntelliCode", "", 0},

    {"", "mnuSettings", "&Settings", "", Submenu},
    {"mnuSettings", "mnuSystemSettings", "S&ystem Settings", "", 0},
    {"mnuSettings", "mnuLanguage", "Language Setup", "", 0},
    {"mnuSettings", "mnuSep984", "-", "", Separator},
    {"mnuSettings", "mnuSysInfo", "Comm Logging", "", 0},
    {"mnuSettings", "mnuSepAPss", "-", "", Separator},
    {"mnuSettings", "mnuChangePassword", "Change Password", "", 0},

    {"", "mnuAboutHeader", "&Help", "", BarCommand},
};
// clang-format on

} // namespace

// Works in two stages. The walk through menuTree creates the entries, files them by name and
// disables the commands; after that the entries are looked up by name to make some checkable, give
// tips and connect the commands this window owns. The stages cannot be swapped, because a lookup
// before the walk finds nothing and the walk would disable a command wired earlier.
void frmTerminal::buildMenus() {
    QMenuBar* bar = menuBar();
    // As an example, "mnuFTPSub(0)" finds the menu "mnuFTP" made by the row before it, becomes a
    // plain action there, gets Shift+F2 and is left disabled.
    for (const MenuDef& def : menuTree) {
        const QString name = QString::fromLatin1(def.name);
        const QString parentName = QString::fromLatin1(def.parent);
        // Null stands for the bar itself. A parent name that is not yet in menus_ gives null as
        // well, so a command placed before its menu would end up on the bar.
        QMenu* parent = parentName.isEmpty() ? nullptr : menus_.value(parentName);
        QAction* item = nullptr;
        // Tested first, so a row with the Submenu bit becomes a menu whatever other bits it has.
        // It may hang on the bar or in another menu, as "mnuLastFile" does in "mnuSendHeader".
        if (def.flags & Submenu) {
            QMenu* menu = parent ? parent->addMenu(QString::fromLatin1(def.caption))
                                 : bar->addMenu(QString::fromLatin1(def.caption));
            menu->setObjectName(name);
            menus_.insert(name, menu);
            // The menu's own action stands for it from here on, so headers are named, hidden and
            // listed by the same lines as ordinary items.
            item = menu->menuAction();
            // A header opens its menu; that is its whole command.
            wired_.insert(item);
        } else if (def.flags & Separator) {
            // The parent is used without a null check, so a separator row needs a parent that is
            // already built.
            item = parent->addSeparator();
        } else if (parent) {
            item = parent->addAction(QString::fromLatin1(def.caption));
        } else {
            // Reached by rows with an empty parent and no Submenu bit, such as "mnuWizard": they
            // act directly from the bar instead of opening a list.
            item = bar->addAction(QString::fromLatin1(def.caption));
        }
        item->setObjectName(name);
        // Compares the first character with the terminating zero, so rows with an empty key get no
        // shortcut at all.
        if (def.key[0])
            item->setShortcut(QKeySequence(QString::fromLatin1(def.key)));
        // The mark is kept as a property because the enabled state cannot carry it: below, the
        // other commands are switched off as well, and nothing would tell the two kinds apart.
        if (def.flags & Disabled)
            item->setProperty("disabledAtLoad", true);
        // The item is still created and filed under its name, so it can be found and shown later.
        // The recent-file rows 2 to 4 start this way beside a visible "(Empty)" row.
        if (def.flags & Hidden)
            item->setVisible(false);
        // Separators are filed too. releaseProgramKeys reads the shortcuts from this map so that
        // the editors leave them to the window, hence an item with a shortcut has to be in it.
        controls_.menuItems.insert(name, item);
        // The lookup by name does not preserve the table's order, so the order is kept in this
        // list. The second value is true for entries that stand on the bar itself.
        menuOrder_.append(MenuBarItem{item, parentName.isEmpty()});
        // Submenus and separators have no command to wait for and stay enabled. A disabled action
        // does not answer its shortcut either, so F9 does nothing until "mnuOpen" is wired.
        if (!(def.flags & (Submenu | Separator)))
            item->setEnabled(false); // until its command is wired
    }
    // The bound is inclusive and matches the rows mnuDebug(0) to mnuDebug(4). A name that is not
    // in the table gives a null action, which would be used at once, so table and loops have to
    // change together.
    for (int i = 0; i <= 4; ++i)
        controls_.menuItems.value(QStringLiteral("mnuDebug(%1)").arg(i))->setCheckable(true);
    // Nine rows, 0 to 8, whose captions double from 32 to 8192 bytes: 32 shifted left by the row's
    // number, so row 3 is 256.
    for (int i = 0; i <= 8; ++i)
        controls_.menuItems.value(QStringLiteral("mnuBinaryChunk(%1)").arg(i))->setCheckable(true);
    // A checkable action flips its own mark when it is triggered, before the code connected to it
    // runs.
    controls_.menuItems.value(QStringLiteral("mnuCapitalise2"))->setCheckable(true);
    // "Window" alone does not say what goes where: the FTP items tell it in their tool tips.
    menus_.value(QStringLiteral("mnuFTP"))->setToolTipsVisible(true);
    // Replaces the tip Qt would otherwise derive from the caption, here just "Window".
    controls_.menuItems.value(QStringLiteral("mnuFTPSub(0)"))
        ->setToolTip(QStringLiteral("Send The File Of The Current Editor Window To Your CNC Using FTP: Shift+F2"));
    controls_.menuItems.value(QStringLiteral("mnuFTPSub(1)"))
        ->setToolTip(QStringLiteral("Choose Files To Send To Your CNC Using FTP: Shift+F3"));

    // Gives an item its command: records it in wired_, enables it and connects the trigger. The
    // name has to be in the table, since the action is used without a null check.
    auto wire = [this](const char* name, auto&& command) {
        QAction* item = controls_.menuItems.value(QString::fromLatin1(name));
        wired_.insert(item);
        item->setEnabled(true);
        // The command is copied into the connection, because it has to outlive this call.
        // reachable is asked at each trigger rather than now, so a change in the item's state
        // after the load counts.
        connect(item, &QAction::triggered, this, [this, item, command] {
            if (reachable(item))
                command();
        });
    };
    // Runs modally: exec returns when the dialog closes, and the dialog on the stack is destroyed
    // right after.
    wire("mnuChangePassword", [this] {
        // The dialog asks for the old password itself: no gate here.
        hideFindWindow();
        frmChangePassword dialog(this);
        dialog.exec();
    });
    // Closes the window as the Quit button of the Editor page does, so the window's close handling
    // runs for both and can still refuse.
    wire("mnuQuitProgram", [this] { close(); });
    wire("mnuLanguage", [this] {
        // Comes before anything else happens, so a refused password leaves the find window as it
        // was and opens no dialog.
        if (!checkPassword())
            return;
        hideFindWindow();
        frmButtonSetup dialog(this);
        dialog.exec();
    });

    // aboutToShow is raised just before the menu appears, so its items are brought up to date at
    // each opening rather than when something changes.
    connect(menus_.value(QStringLiteral("mnuSendHeader")), &QMenu::aboutToShow, this, [this] { setSendheaderMenus(); });
    connect(menus_.value(QStringLiteral("mnuFTP")), &QMenu::aboutToShow, this, [this] {
        // Copies the state of btnToolBar[1], the "Window" button that sends from the editor, so
        // both ways of sending it are offered or greyed together. The button is read when the menu
        // opens, so it need not exist while the menus are being built.
        setItemEnabled(controls_.menuItems.value(QStringLiteral("mnuFTPSub(0)")), controls_.btnToolBar[1]->isEnabled());
    });
}

} // namespace lumvo
