/*
 * Carries a send from a button or menu entry to the engine, either straight from a file or from
 * the text in the current editor. Both sendFromDisk() and sendFromWindow() disable the menus, run
 * the engine call, set transferMode back to -1 and enable the menus again. A file picked from disk
 * that is already open in the current window goes out as the window's text. The insertion point
 * choice travels through programState(), set by the menu entry and used up by sendFromWindow().
 */
#include "app/TerminalSendCommands.h"

#include "app/frmTerminal.h"

#include "foundation/EditorWindowsLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/ui/EditControl.h"
#include "transmit/SendEngine.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTabWidget>

namespace lumvo {

namespace {

// The same file on disk: paths compare by their canonical form, exactly, as the file system does (two names
// that differ only in letter case are two files).
bool sameFile(const QString& a, const QString& b) {
    // The canonical path resolves symbolic links and is empty for a file that does not exist.
    // Without the empty test, two missing files would count as the same one.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

TerminalSendCommands::TerminalSendCommands(frmTerminal& window, SendEngine& engine, EditorWindowsLink* editors)
    : window_(window), engine_(engine), editors_(editors) {
    window_.wireCommand(QStringLiteral("btnToolBar(0)"), [this] {
        programState().binaryTransfer = false;
        sendFromDisk();
    });
    window_.wireCommand(QStringLiteral("btnToolBar(1)"), [this] {
        programState().sendFromInsertionPoint = false;
        programState().binaryTransfer = false;
        sendFromWindow();
    });
    window_.wireCommand(QStringLiteral("mnuSendAFile1"), [this] { sendFromDisk(); });
    window_.wireCommand(QStringLiteral("mnuSendWindow1"), [this] {
        programState().sendFromInsertionPoint = false;
        sendFromWindow();
    });
    // The one entry here that asks for a start at the caret; the other window sends set the flag
    // to false before they call sendFromWindow().
    window_.wireCommand(QStringLiteral("mnuSendWindow2"), [this] {
        programState().sendFromInsertionPoint = true;
        sendFromWindow();
    });
    for (int i = 0; i <= 8; ++i)
        window_.wireCommand(QStringLiteral("mnuBinaryChunk(%1)").arg(i), [this, i] { sendBinaryInChunks(i); });
}

void TerminalSendCommands::sendBinaryInChunks(int index) {
    // Remembered before the file is chosen, so the menu's check mark follows the choice even when cancelled.
    SaveSettingX(programState().machineSection, QStringLiteral("BinaryChunk"), QString::number(index));
    MainWindowLink* link = mainWindowLink();
    const QString chosen = (link ? link : &window_)
                               ->OpenCNCFile(QStringLiteral("SendDirectory"),
                                             QStringLiteral("Send Binary File To ") + window_.machineName());
    if (chosen.isEmpty())
        return;
    // The chunk size doubles with each step of the menu: index 0 gives 32 bytes, index 3 gives 256
    // and index 8 gives 8192. The index is not checked here, so a caller must keep to the menu's 0
    // to 8.
    engine_.sendBinary(QStringLiteral("BINARY") + chosen, 32 << index, false);
}

void TerminalSendCommands::sendFromDisk() {
    MainWindowLink* link = mainWindowLink();
    const QString chosenSendFile =
        (link ? link : &window_)
            ->OpenCNCFile(QStringLiteral("SendDirectory"), QStringLiteral("Send CNC File To ") + window_.machineName());
    if (chosenSendFile.isEmpty())
        return;
    window_.disableMenus(true);
    if (chosenSendFile.contains(QChar(0))) {
        // A run of several files: the folder, then the names. Each file is a whole send of its own, run to
        // its end (whatever its mode) before the next one starts; Cancel ends the run, Esc only the file.
        const QStringList parts = chosenSendFile.split(QChar(0));
        // A stop left over from an earlier batch would otherwise end this one before its first
        // file.
        engine_.batchStopRequested = false;
        // Part 0 is the folder, so names start at 1: a choice of folder, A.NC and B.NC splits into
        // three parts and sends parts 1 and 2. The stop flag is tested again before each file.
        for (qsizetype i = 1; i < parts.size() && !engine_.batchStopRequested; ++i) {
            // Two separators in a row, or one at the end, leave an empty part, which would
            // otherwise be sent as the bare folder.
            if (parts[i].isEmpty())
                continue;
            QString path = AddDirSep(QString(parts[0])) + parts[i];
            engine_.sendFileNoWindow(path);
        }
    } else {
        platform::ProgramText* current =
            editors_ ? editors_->currentEditor() : window_.controls().txtTerm.value(window_.currentWindow());
        const QString currentPath = editors_ ? editors_->currentFilePath() : (current ? current->Tag() : QString());
        QString path = chosenSendFile;
        // Only a single choice is compared with the open window; in a batch, each file goes
        // through sendFileNoWindow().
        if (current && sameFile(path, currentPath)) {
            // The window's text goes out, unsaved changes included.
            int blockCount = 0;
            engine_.sendTextBlock(path, true, *current, blockCount);
        } else {
            engine_.sendFileNoWindow(path);
        }
    }
    // Form_QueryUnload() refuses to close the main window while this is anything but -1.
    programState().transferMode = -1;
    window_.disableMenus(false);
}

SendOutcome TerminalSendCommands::sendFromWindow() {
    // Taken into a local and reset before events run, so the choice holds for this send alone,
    // even when it is refused below.
    const bool fromCaret = programState().sendFromInsertionPoint;
    programState().sendFromInsertionPoint = false;
    platform::yieldEventsNow();
    window_.disableMenus(true);
    // Looked up after the yield, because events handled there may have changed which editor is
    // current.
    platform::ProgramText* current =
        editors_ ? editors_->currentEditor() : window_.controls().txtTerm.value(window_.currentWindow());
    if (!current) {
        // The early return must undo disableMenus(true) itself, or the menus would stay locked
        // after a refused send.
        window_.disableMenus(false);
        return SendOutcome(SendOutcome::refused, QStringLiteral("No Editor Window To Send"));
    }
    if (!editors_) {
        if (platform::EditControl* editor = window_.controls().txtTerm.value(window_.currentWindow()))
            editor->widget()->setFocus();
    }
    // Text that has no file yet goes out under the caption of its tab.
    QString chosenSendFile = editors_ ? editors_->currentFilePath() : current->Tag();
    if (chosenSendFile.isEmpty())
        chosenSendFile = window_.controls().SSTab1->tabText(window_.controls().SSTab1->currentIndex());
    int blockCount = 0;
    const SendOutcome outcome =
        engine_.sendTextBlock(chosenSendFile, true, *current, blockCount,
                              fromCaret ? SendEngine::SendStart::caretLine : SendEngine::SendStart::afterBlockCount);
    programState().transferMode = -1;
    window_.disableMenus(false);
    return outcome;
}

} // namespace lumvo
