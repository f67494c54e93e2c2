/*
 * Builds three drop-down menus and keeps their items in tables keyed by item name, so captions,
 * enabled states and actions can be changed later by name alone. A chosen item looks its name up
 * in actions_ and runs what it finds there. Items start disabled and setAction brings them to
 * life; wired_ remembers which ones have been given an action, so that setItemEnabled cannot
 * switch on an item that would do nothing. The prepare methods are to be called before showPopup,
 * which only displays the menu as it stands.
 */
#include "app/frmMenus.h"

#include "app/frmTerminal.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace lumvo {

namespace {

struct EditorItem {
    // The key in items_, or one of the marks that steer the building loop.
    const char* name;
    const char* source; // the main window's item whose caption seedMenus copies; "" for none
    const char* caption;
};

// The editor menu in its order; "-" is a separator, ">" opens the Tools submenu and "<" closes it.
const EditorItem editorItems[] = {
    {"mnuCut", "mnuCut", "Cut"},
    {"mnuCopy", "mnuCopy", "Copy"},
    {"mnuPaste", "mnuPaste", "Paste"},
    {"-", "", ""},
    {"mnuSelectAll", "mnuSelectall", "Select All\tCtrl+A"},
    {"-", "", ""},
    {"mnuUndo", "mnuUndo", "Undo"},
    {"mnuRedo", "mnuRedo", "Redo"},
    {"-", "", ""},
    {"mnuFind(0)", "mnuFind(0)", "Find"},
    {"mnuFind(1)", "mnuFind(1)", "Replace"},
    {"mnuPrint", "mnuPrint(0)", "Print"},
    {"mnuSave", "mnuSave", "Save"},
    {"mnuOpenFile", "mnuOpen", "&Open File"},
    {"mnuClose", "mnuClose", "&Close File"},
    {"mnuReload", "", "Re&load File"},
    {"mnuScan", "", "Scan For Control Codes"},
    {"mnuConvEIAtoASCII", "", "Convert EIA to ASCII"},
    {"mnuCompare", "mnuFC", "Co&mpare File"},
    {"-", "", ""},
    {"mnuSendToCNC", "", "Send To"},
    {"-", "", ""},
    {">", "mnuToolsheader", "Tools"},
    {"mnuSubTools(1)", "mnuTools(0)", "Resequence"},
    {"mnuSubTools(2)", "mnuTools(1)", "Desequence"},
    {"mnuSubTools(3)", "mnuTools(2)", "Insert Spaces"},
    {"mnuSubTools(4)", "mnuTools(3)", "Delete Spaces"},
    {"mnuSubTools(5)", "mnuTools(4)", "Delete Blank Lines"},
    {"mnuSubTools(6)", "mnuReformat", "Reformat File"},
    {"mnuSubTools(7)", "mnuTools(5)", "Trim Lines"},
    {"<", "", ""},
    {"mnuTransform", "mnuTransform", "Axis Transformation"},
    {"mnuSplit", "mnuSplit", "Split &Files"},
    {"mnuCapitalize", "mnuCapitalise", "Capitalize"},
    {"mnuReverse", "mnuReverse", "Reverse Capitals"},
    {"mnuOffsets", "", "Change Offsets"},
    {"-", "", ""},
    {"mnuCancel", "", "Cancel"},
};

// The items that need text in the current editor window.
const char* const needText[] = {"mnuSendToCNC", "mnuTools",   "mnuReload",  "mnuScan", "mnuClose",
                                "mnuCompare",   "mnuFind(0)", "mnuFind(1)", "mnuSave"};

// The control characters the terminal's menu sends, in its order: DC1 (XON), DC3 (XOFF), DC2, DC4, ACK, NAK.
const struct {
    // A row's position is also the number in its item name and the argument of sendCharacter: row
    // 2 is "mnuCharSend(2)" and sends 18. New rows belong at the end, or the later names shift.
    char code;
    const char* caption;
} characterItems[] = {{17, "Send DC1 (Xon)"}, {19, "Send DC3 (Xoff)"}, {18, "Send DC2"},
                      {20, "Send DC4"},       {6, "Send Ack"},         {21, "Send Nak"}};

} // namespace

// The main window's terminal box must exist by now, since the terminal actions take its pointer
// here.
frmMenus::frmMenus(frmTerminal& mainWindow, platform::SerialPort& port, QWidget* parent)
    : QWidget(parent), mainWindow_(mainWindow), SaxComm1(port) {
    setObjectName(QStringLiteral("frmMenus"));
    setWindowTitle(QStringLiteral("Form2"));
    hide(); // a host for the menus, never shown
    auto* bar = new QMenuBar(this);
    auto addMenu = [&](int index, const char* name, const char* caption) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(caption));
        menu->setObjectName(QString::fromLatin1(name));
        menus_.insert(index, menu);
        return menu;
    };

    QMenu* editor = addMenu(0, "mnuHeaders", "FileStuff");
    // The menu that receives the next item: the editor menu itself, or the Tools submenu between
    // ">" and "<".
    QMenu* into = editor;
    for (const EditorItem& e : editorItems) {
        const QString name = QString::fromLatin1(e.name);
        if (name == QLatin1String("-")) {
            into->addSeparator();
        } else if (name == QLatin1String(">")) {
            into = editor->addMenu(QString::fromLatin1(e.caption));
            into->setObjectName(QStringLiteral("mnuTools"));
            // The submenu is registered through its menu action, so captions and enabled state
            // work on it as on an item. It does not pass through addItem, so it starts enabled and
            // has no entry in wired_.
            items_.insert(QStringLiteral("mnuTools"), into->menuAction());
            designCaptions_.insert(QStringLiteral("mnuTools"), QString::fromLatin1(e.caption));
        } else if (name == QLatin1String("<")) {
            into = editor;
        } else {
            addItem(into, name, QString::fromLatin1(e.caption));
        }
    }
    // The lookup is used unchecked, so this name has to stay in editorItems.
    items_.value(QStringLiteral("mnuOffsets"))->setVisible(false);
    setAction(QStringLiteral("mnuOffsets"), [] {});
    setAction(QStringLiteral("mnuCancel"), [this] { resetCaptions(); });

    QMenu* terminal = addMenu(1, "mnuDebugHeader", "DEBUGStuff");
    // Fetched once and held by the clear, cut, copy and paste actions, so the box must live as
    // long as these menus can be used.
    QPlainTextEdit* box = mainWindow_.controls().textboxTerm;
    addItem(terminal, QStringLiteral("mnuClearTerminal"), QStringLiteral("Clear Terminal"));
    setAction(QStringLiteral("mnuClearTerminal"), [box] { box->clear(); });
    terminal->addSeparator();
    addItem(terminal, QStringLiteral("mnuCut2"), QStringLiteral("Cut"));
    setAction(QStringLiteral("mnuCut2"), [box] { box->cut(); });
    addItem(terminal, QStringLiteral("mnuCopy2"), QStringLiteral("Copy"));
    setAction(QStringLiteral("mnuCopy2"), [box] { box->copy(); });
    addItem(terminal, QStringLiteral("mnuPasteTerminal"), QStringLiteral("Paste"));
    setAction(QStringLiteral("mnuPasteTerminal"), [box] { box->paste(); });
    terminal->addSeparator();
    // No action is attached here, so the item stays disabled until someone calls setAction for it;
    // the same holds for "mnuGetEOB", "mnSendCustome" and "mnuHere".
    addItem(terminal, QStringLiteral("mnuSaveWindow"), QStringLiteral("Save Window To Disk"));
    terminal->addSeparator();
    addItem(terminal, QStringLiteral("mnuGetEOB"), QStringLiteral("Get End Of Block"));
    terminal->addSeparator();
    addItem(terminal, QStringLiteral("mnuTransmit"), QStringLiteral("Transmit Highlighted Text"));
    setAction(QStringLiteral("mnuTransmit"), [this] { transmitHighlightedText(); });
    terminal->addSeparator();
    // Each action keeps its own copy of i: i = 1 makes "mnuCharSend(1)" with the caption "Send DC3
    // (Xoff)" and sends 19.
    for (int i = 0; i < int(std::size(characterItems)); ++i) {
        const QString name = QStringLiteral("mnuCharSend(%1)").arg(i);
        addItem(terminal, name, QString::fromLatin1(characterItems[i].caption));
        setAction(name, [this, i] { sendCharacter(i); });
    }
    terminal->addSeparator();
    addItem(terminal, QStringLiteral("mnSendCustome"), QStringLiteral("Send Custom String"));

    QMenu* receiving = addMenu(2, "mnuDummy", "dummy");
    addItem(receiving, QStringLiteral("mnuHere"), QStringLiteral("Cancel Receiving"));
}

// Names must be unique: a second item with the same name would replace the first in items_, and
// setAction could no longer enable the first.
QAction* frmMenus::addItem(QMenu* menu, const QString& name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setEnabled(false); // until it has an action
    items_.insert(name, action);
    designCaptions_.insert(name, caption);
    // The item holds only its name and looks the action up at each click, so setAction may come
    // later or replace an earlier action. The lookup returns a copy, which stays valid even if the
    // running action replaces itself.
    connect(action, &QAction::triggered, this, [this, name] {
        if (const auto action = actions_.value(name))
            action();
    });
    return action;
}

// An unknown name is ignored without a word. A known one is enabled at once, even if
// setItemEnabled had switched it off before.
void frmMenus::setAction(const QString& name, std::function<void()> action) {
    if (!items_.contains(name))
        return;
    actions_.insert(name, std::move(action));
    wired_.insert(name);
    items_.value(name)->setEnabled(true);
}

void frmMenus::setItemEnabled(const QString& name, bool enabled) {
    // Switching off works for every known item, switching on only for one with an action.
    // "mnuTools" is the exception because a submenu opens without one.
    if (QAction* action = items_.value(name))
        action->setEnabled(enabled && (wired_.contains(name) || name == QLatin1String("mnuTools")));
}

// An index without a menu shows nothing. The call returns while the menu is still open, so the
// chosen action runs later.
void frmMenus::showPopup(int index, const QPoint& at) {
    if (QMenu* menu = menus_.value(index))
        menu->popup(at);
}

void frmMenus::seedMenus() {
    for (const EditorItem& e : editorItems) {
        // Passes over separators, the "<" mark and items that have no counterpart in the main
        // window.
        if (!e.source[0])
            continue;
        // The ">" row stands for the submenu, which is stored as "mnuTools".
        const QString name = e.name[0] == '>' ? QStringLiteral("mnuTools") : QString::fromLatin1(e.name);
        // The two sides number differently: "mnuSubTools(1)" here takes its caption from
        // "mnuTools(0)" there.
        const QAction* source = mainWindow_.controls().menuItems.value(QString::fromLatin1(e.source));
        QAction* target = items_.value(name);
        // Each copy stands alone: one the main window lacks is skipped.
        if (source && target)
            target->setText(source->text());
    }
}

void frmMenus::prepareEditorMenu(bool windowHasText, const QString& machineName) {
    // Built from the fixed words each time, so machine names do not pile up. This item has no
    // source in the table, so seedMenus below leaves the caption alone.
    items_.value(QStringLiteral("mnuSendToCNC"))->setText(QStringLiteral("Send To ") + machineName);
    for (const char* name : needText)
        setItemEnabled(QString::fromLatin1(name), windowHasText);
    seedMenus();
}

void frmMenus::prepareTerminalMenu(int debugDisplayMode) {
    items_.value(QStringLiteral("mnuGetEOB"))->setVisible(debugDisplayMode == 1);
}

// The constructor enters each name in both tables, so the lookup finds an item for every caption.
// "Send To" loses its machine name until prepareEditorMenu runs again.
void frmMenus::resetCaptions() {
    for (auto it = designCaptions_.cbegin(); it != designCaptions_.cend(); ++it)
        items_.value(it.key())->setText(it.value());
}

void frmMenus::transmitHighlightedText() {
    const QByteArray selection = mainWindow_.controls().textboxTerm->textCursor().selectedText().toLatin1();
    if (selection.isEmpty())
        return;
    // The free room of the output buffer, less 2 as the port always kept back.
    const int room = SaxComm1.outBufferSize() - SaxComm1.outputCount() - 2;
    // The selection goes out whole or not at all. With a buffer of 1024 and 100 bytes waiting the
    // room is 922: 922 bytes are written, 923 are refused.
    if (selection.size() > room) {
        platform::prompts().message(QStringLiteral("Insufficient Space In Transmit Buffer"), platform::Buttons::Ok,
                                    platform::Icon::Exclamation, platform::programTitle());
        return;
    }
    QString why;
    if (!SaxComm1.write(selection, &why))
        platform::prompts().message(why, platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
}

void frmMenus::sendCharacter(int index) {
    // Guards the table access, as the method is public; 0 to 5 are valid and other values send
    // nothing.
    if (index < 0 || index >= int(std::size(characterItems)))
        return;
    // A closed port sends nothing and says nothing.
    SaxComm1.write(QByteArray(1, characterItems[index].code));
}

} // namespace lumvo
