#include "app/EditorHostLink.h"
#include "app/RecentMenus.h"

#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/RecentFiles.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"
#include "platform/ui/EditControl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace lumvo {

QTabWidget* EditorHostLink::tabStrip() {
    return window_.controls().SSTab1;
}

platform::EditControl* EditorHostLink::editorControl(int index) const {
    return window_.controls().txtTerm.value(index);
}

platform::EditControl* EditorHostLink::loadEditorControl(int index) {
    return window_.addEditorControl(index);
}

void EditorHostLink::unloadEditorControl(int index) {
    window_.removeEditorControl(index);
}

void EditorHostLink::setCaption(int index) {
    window_.setCaption(index);
}

void EditorHostLink::showNoFileCaption() {
    window_.setWindowTitle(platform::programTitle());
    window_.controls().btnToolBar.value(1)->setEnabled(false);
    for (const char* name : {"mnuSendWindow1", "mnuSendWindow2"}) {
        if (QAction* item = window_.controls().menuItems.value(QString::fromLatin1(name)))
            item->setEnabled(false);
    }
}

void EditorHostLink::showEditorArea() {
    window_.controls().SSTab1->show();
    window_.controls().textboxTerm->hide();
}

void EditorHostLink::editorFocused() {
    window_.controls().xPercent->hide();
}

bool EditorHostLink::capitalsOn() const {
    const QAction* item = window_.controls().menuItems.value(QStringLiteral("mnuCapitalise2"));
    return item && item->isChecked();
}

void EditorHostLink::addRecentOpened(const QString& file) {
    addRecentFile(file, QStringLiteral("open"));
    refreshRecentMenu(window_, QStringLiteral("open"));
}

void wireEditorCommands(frmTerminal& window, EditorWindows& editors) {
    EditorWindows* e = &editors;
    frmTerminal* w = &window;
    window.wireCommand(QStringLiteral("mnuNew"), [e] { e->openFileInNewWindow(QString()); });
    window.wireCommand(QStringLiteral("mnuOpen"), [e] { e->openFileIntoWindow(); });
    window.wireCommand(QStringLiteral("mnuSave"), [e] { e->saveWindowToFile(); });
    window.wireCommand(QStringLiteral("mnuSaveAs"), [e] { e->mnuSaveAs(); });
    window.wireCommand(QStringLiteral("mnuClose"), [e, w] {
        e->closeMyFile();
        if (e->editorSlots().value(e->currentWindow()).closed)
            w->setWindowTitle(platform::programTitle());
    });
    window.wireCommand(QStringLiteral("mnuCut"), [e] { e->mnuCutProc(); });
    window.wireCommand(QStringLiteral("mnuCopy"), [e] { e->mnuCopyProc(); });
    window.wireCommand(QStringLiteral("mnuPaste"), [e] { e->mnuPasteMenu(); });
    window.wireCommand(QStringLiteral("mnuUndo"), [e] { e->mnuUndoProc(); });
    window.wireCommand(QStringLiteral("mnuRedo"), [e] { e->mnuRedoProc(); });
    // The item ticks itself when chosen; the new state is kept for the next start.
    window.wireCommand(QStringLiteral("mnuCapitalise2"), [w] {
        const bool on = w->controls().menuItems.value(QStringLiteral("mnuCapitalise2"))->isChecked();
        SaveSettingX(QStringLiteral("Settings"), QStringLiteral("Capitalise"),
                     on ? QStringLiteral("True") : QStringLiteral("False"));
    });

    // The clipboard and undo items follow the current window and the clipboard as they change, not only when a
    // menu opens: the editor has no keys of its own for them, so an item left disabled would swallow its key.
    auto set = [w](const char* name, bool enabled) {
        w->controls().menuItems.value(QString::fromLatin1(name))->setEnabled(enabled);
    };
    auto clipboardHasText = std::make_shared<bool>(false);
    auto setEditItems = [e, set, clipboardHasText] {
        platform::EditControl* editor = e->currentControl();
        set("mnuUndo", editor && editor->CanUndo());
        set("mnuRedo", editor && editor->CanRedo());
        const bool selection = editor && editor->SelLength() > 0;
        set("mnuCut", selection);
        set("mnuCopy", selection);
        set("mnuPaste", *clipboardHasText);
    };
    // Asked only when the clipboard changes: asking another program for its formats takes a round trip.
    auto readClipboard = [setEditItems, clipboardHasText] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        *clipboardHasText = data && data->hasText();
        setEditItems();
    };
    readClipboard();
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &window, readClipboard);
    QObject::connect(&editors, &EditorWindows::editStateChanged, &window, setEditItems);
    QObject::connect(&editors, &EditorWindows::currentWindowChanged, &window, setEditItems);

    // Opening the File or Edit menu looks at everything again, and at the synchronise item, which needs two
    // folders: the machine's send and receive folders, compared in any case.
    auto setMenus = [set, readClipboard] {
        readClipboard();
        const MachineSettings machine = MachineSettings::current();
        const QString folder = platform::programFolder();
        set("mnuSync",
            machine.text(QStringLiteral("SendDirectory"), folder)
                    .compare(machine.text(QStringLiteral("ReceiveDirectory"), folder), Qt::CaseInsensitive) != 0);
    };
    for (const char* name : {"mnuFileHeader", "mnuEditheader"}) {
        if (QMenu* menu = window.controls().menuItems.value(QString::fromLatin1(name))->menu())
            QObject::connect(menu, &QMenu::aboutToShow, &window, setMenus);
    }
}

} // namespace lumvo
