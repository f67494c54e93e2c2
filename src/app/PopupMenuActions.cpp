/*
 * Ties the names of pop-up menu items to the work they do in the editor windows, the tools and the
 * sends. wirePopupMenus() stores one lambda per item in frmMenus, and each looks up the current
 * window when the item is picked, not when it is wired. The route back is the callback given to
 * the editor windows, which prepares and opens the menu on a right click. The lambdas hold plain
 * pointers, so the objects passed in must outlive any use of the menus. The longer jobs, comparing
 * and saving the terminal text, have functions of their own.
 */
#include "app/PopupMenuActions.h"

#include "app/SplitMergeCommands.h"
#include "app/TerminalSendCommands.h"
#include "app/TerminalToolCommands.h"
#include "app/frmMenus.h"
#include "app/frmTerminal.h"
#include "compare/modFileCompareStuff.h"
#include "compare/ui/frmFileCompare.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"
#include "platform/Services.h"
#include "platform/ui/EditControl.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>

namespace lumvo {

namespace {

void inform(const QString& text, platform::Icon icon = platform::Icon::None) {
    platform::prompts().message(text, platform::Buttons::Ok, icon, platform::programTitle());
}

// The current window's file against a second one the operator picks; identical files open no window.
void compareCurrentFile(frmTerminal& window, EditorWindows& editors) {
    const QString first = editors.currentFilePath();
    const QString second = window.OpenCNCFile(QStringLiteral("*"), QStringLiteral("Get Second File To Compare"));
    // An empty name ends the command without a message and before either file is compared.
    if (second.isEmpty())
        return;
    if (compare::filesAreIdentical(first, second)) {
        inform(QStringLiteral("Files Are Identical"), platform::Icon::Information);
        return;
    }
    // Set before the window opens. The field is shared program state, and the File menu's route to
    // the same window clears it instead.
    programState().dialogResult = QStringLiteral("~");
    compare::frmFileCompare::openComparing(&window, first, second, window.controls().txtSendWindow);
}

// The debug terminal's text into a file the operator names; an editor window (not the first) showing that
// file loads it again.
void saveTerminalWindow(frmTerminal& window, EditorWindows& editors) {
    const QString text = window.controls().textboxTerm->toPlainText();
    if (text.isEmpty()) {
        inform(QStringLiteral("Nothing To Save"));
        return;
    }
    const QString extension = MachineSettings::current(MachineReader::FileDialog)
                                  .text(QStringLiteral("SendExtension1"), QStringLiteral("TXT"));
    const QString path = editors.askSaveAsName(QString(), extension, false);
    if (path.isEmpty())
        return;
    // The box shows each received byte as one character; written back the same way, line ends as CR LF.
    QByteArray bytes = text.toLatin1();
    // The box gives plain line feeds, and the last line gets an ending too: the three bytes of
    // "A\nB" become the six of "A\r\nB\r\n".
    bytes.replace('\n', "\r\n");
    bytes += "\r\n";
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or a short write leaves an existing file as it was. The conditions run in order, and
    // the commit is reached only after all bytes were accepted.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !platform::commitWhole(file)) {
        inform(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
        return;
    }
    // Both sides are made absolute, so a relative and a full spelling of one path match. Symbolic
    // links are not resolved: two names for one file through a link count as different.
    const QString wanted = QFileInfo(path).absoluteFilePath();
    const auto& windows = editors.editorSlots();
    for (int i = 1; i < windows.size(); ++i) {
        // A closed slot is passed over even if it still carries a path.
        if (!windows[i].closed && !windows[i].filePath.isEmpty() &&
            QFileInfo(windows[i].filePath).absoluteFilePath() == wanted) {
            editors.fileAlreadyOpen2(path);
            // Only the first matching window is loaded again, and the table is not walked any
            // further after a call that may change it.
            break;
        }
    }
}

} // namespace

void wirePopupMenus(frmMenus& menus, frmTerminal& window, EditorWindows& editors, TerminalToolCommands& tools,
                    TerminalSendCommands& sends) {
    // Copied by value into the lambdas below, so none of them refers to a local of this function
    // after it has returned.
    TerminalSendCommands* s = &sends;
    TerminalToolCommands* t = &tools;
    EditorWindows* e = &editors;
    frmTerminal* w = &window;
    menus.setAction(QStringLiteral("mnuCut"), [e] { e->mnuCutProc(); });
    menus.setAction(QStringLiteral("mnuCopy"), [e] { e->mnuCopyProc(); });
    menus.setAction(QStringLiteral("mnuPaste"), [e] { e->mnuPasteProc(); });
    menus.setAction(QStringLiteral("mnuSelectAll"), [e] {
        // There may be no current editor control; the item then does nothing.
        if (platform::EditControl* editor = e->currentControl())
            editor->SelectAll();
    });
    menus.setAction(QStringLiteral("mnuUndo"), [e] { e->mnuUndoProc(); });
    menus.setAction(QStringLiteral("mnuRedo"), [e] { e->mnuRedoProc(); });
    menus.setAction(QStringLiteral("mnuSave"), [e] { e->saveWindowToFile(); });
    menus.setAction(QStringLiteral("mnuOpenFile"), [e] { e->openFileIntoWindow(); });
    menus.setAction(QStringLiteral("mnuClose"), [e, w] {
        // The title is reset only if the slot really is closed afterwards; a window that stayed
        // open keeps its title. value() gives a default slot for an index outside the table
        // instead of failing.
        e->closeMyFile();
        if (e->editorSlots().value(e->currentWindow()).closed)
            w->setWindowTitle(platform::programTitle());
    });
    // The window's own file again from disk, its changes dropped, shown from its first line.
    menus.setAction(QStringLiteral("mnuReload"), [e] {
        const QString path = e->currentFilePath();
        // Checked before anything is dropped: a window without a file name, or one whose file has
        // gone from disk, keeps its text.
        if (!QFileInfo(path).isFile())
            return;
        e->loadCurrentFromFile(path);
        if (platform::EditControl* editor = e->currentControl())
            editor->SetFirstVisibleLine(1);
    });
    menus.setAction(QStringLiteral("mnuCompare"), [e, w] { compareCurrentFile(*w, *e); });
    menus.setAction(QStringLiteral("mnuSendToCNC"), [s] {
        // The flag is shared program state, so it is cleared first to keep a value left by another
        // command out of this send.
        programState().sendFromInsertionPoint = false;
        s->sendFromWindow();
    });
    menus.setAction(QStringLiteral("mnuSaveWindow"), [e, w] { saveTerminalWindow(*w, *e); });
    menus.setAction(QStringLiteral("mnuSplit"), [e, w] { splitEditorText(*w, *e); });

    // The Tools submenu: items 1 to 5 and 7 are the line transforms, 6 the word reformat.
    for (int item = 1; item <= 7; ++item) {
        // The item number is captured by value because the loop variable changes and is gone by
        // the time an item is picked.
        menus.setAction(QStringLiteral("mnuSubTools(%1)").arg(item), [t, item] {
            if (item == 6)
                t->formatAxisWords();
            else
                t->clickToolsMenu(item == 7 ? 5 : item - 1);
        });
    }
    // Capitalize keeps to the editor lock here as on the main menu.
    menus.setAction(QStringLiteral("mnuCapitalize"), [t] { t->capitalizeText(); });
    menus.setAction(QStringLiteral("mnuReverse"), [t] { t->mnuReverse_text(); });
    menus.setAction(QStringLiteral("mnuScan"), [t] { t->scanCodes(); });
    menus.setAction(QStringLiteral("mnuTransform"), [t] { t->showAxisTransformation(); });
    menus.setAction(QStringLiteral("mnuConvEIAtoASCII"), [t] { t->convertEIAtoASCII(QStringLiteral("Eia2Ascii")); });

    frmMenus* m = &menus;
    e->setPopupMenu([e, w, m](const QPoint& at) {
        platform::EditControl* editor = e->currentControl();
        // Prepared at each right click, before the menu shows, so that its items fit the window's
        // present text and machine. A missing control counts as having no text.
        m->prepareEditorMenu(editor && editor->TextLength() > 0, w->machineName());
        m->showPopup(0, at);
    });
}

} // namespace lumvo
