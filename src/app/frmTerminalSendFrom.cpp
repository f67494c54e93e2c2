// Sending from disk and from the editor window, as the Send and Window commands start them.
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
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

void frmTerminal::setSendLinks(SendEngine* engine, EditorWindowsLink* editors) {
    const bool first = sendEngine_ == nullptr;
    sendEngine_ = engine;
    editors_ = editors;
    if (!first || !engine)
        return;
    wireCommand(QStringLiteral("mnuSendAFile1"), [this] { sendFromDisk(1); });
    wireCommand(QStringLiteral("mnuSendWindow1"), [this] {
        programState().sendFromInsertionPoint = false;
        sendFromWindow();
    });
    wireCommand(QStringLiteral("mnuSendWindow2"), [this] {
        programState().sendFromInsertionPoint = true;
        sendFromWindow();
    });
    for (int i = 0; i <= 8; ++i)
        wireCommand(QStringLiteral("mnuBinaryChunk(%1)").arg(i), [this, i] { sendBinaryInChunks(i); });
}

void frmTerminal::sendBinaryInChunks(int index) {
    // Remembered before the file is chosen, so the menu's check mark follows the choice even when cancelled.
    SaveSettingX(programState().machineSection, QStringLiteral("BinaryChunk"), QString::number(index));
    MainWindowLink* link = mainWindowLink();
    const QString chosen = (link ? link : this)
                               ->OpenCNCFile(QStringLiteral("SendDirectory"),
                                             QStringLiteral("Send Binary File To ") + cmbCNC_->currentText());
    if (chosen.isEmpty())
        return;
    sendEngine_->sendBinary(QStringLiteral("BINARY") + chosen, 32 << index, false);
}

void frmTerminal::offerToSaveBeforeSend(const QString& file, const QString& question) {
    platform::EditControl* editor = txtTerm_.value(currentWindow());
    if (!editor || editor->Tag().toUpper() != file.toUpper() || !editor->Modified())
        return;
    if (platform::prompts().message(question, platform::Buttons::YesNo, platform::Icon::Question,
                                    platform::programTitle()) != platform::Answer::Yes)
        return;
    if (!routes_.saveWindowToFile)
        return;
    routes_.saveWindowToFile();
    if (!editor->Modified())
        editor->EmptyUndoBuffer();
}

void frmTerminal::sendFromDisk(int /*largeFile*/) {
    if (!sendEngine_)
        return;
    MainWindowLink* link = mainWindowLink();
    const QString chosenSendFile = (link ? link : this)
                                       ->OpenCNCFile(QStringLiteral("SendDirectory"),
                                                     QStringLiteral("Send CNC File To ") + cmbCNC_->currentText());
    if (chosenSendFile.isEmpty())
        return;
    disableMenus(true);
    if (chosenSendFile.contains(QChar(0))) {
        // A run of several files: the folder, then the names. Each file is a whole send of its own, run to
        // its end (whatever its mode) before the next one starts; Cancel ends the run, Esc only the file.
        const QStringList parts = chosenSendFile.split(QChar(0));
        sendEngine_->batchStopRequested = false;
        for (qsizetype i = 1; i < parts.size() && !sendEngine_->batchStopRequested; ++i) {
            if (parts[i].isEmpty())
                continue;
            QString path = AddDirSep(QString(parts[0])) + parts[i];
            sendEngine_->sendFileNoWindow(path);
        }
    } else {
        platform::ProgramText* current = editors_ ? editors_->currentEditor() : txtTerm_.value(currentWindow());
        const QString currentPath = editors_ ? editors_->currentFilePath() : (current ? current->Tag() : QString());
        QString path = chosenSendFile;
        if (current && sameFile(path, currentPath)) {
            // The window's text goes out, unsaved changes included.
            int blockCount = 0;
            sendEngine_->sendTextBlock(path, true, *current, blockCount);
        } else {
            sendEngine_->sendFileNoWindow(path);
        }
    }
    programState().transferMode = -1;
    disableMenus(false);
}

SendOutcome frmTerminal::sendFromWindow() {
    const bool fromCaret = programState().sendFromInsertionPoint;
    programState().sendFromInsertionPoint = false;
    if (!sendEngine_)
        return SendOutcome(SendOutcome::refused);
    platform::yieldEventsNow();
    disableMenus(true);
    platform::ProgramText* current = editors_ ? editors_->currentEditor() : txtTerm_.value(currentWindow());
    if (!current) {
        disableMenus(false);
        return SendOutcome(SendOutcome::refused, QStringLiteral("No Editor Window To Send"));
    }
    if (!editors_) {
        if (platform::EditControl* editor = txtTerm_.value(currentWindow()))
            editor->widget()->setFocus();
    }
    QString chosenSendFile = editors_ ? editors_->currentFilePath() : current->Tag();
    if (chosenSendFile.isEmpty())
        chosenSendFile = SSTab1_->tabText(SSTab1_->currentIndex());
    int blockCount = 0;
    const SendOutcome outcome = sendEngine_->sendTextBlock(chosenSendFile, true, *current, blockCount,
                                                           fromCaret ? SendEngine::SendStart::caretLine
                                                                     : SendEngine::SendStart::afterBlockCount);
    programState().transferMode = -1;
    disableMenus(false);
    return outcome;
}

} // namespace lumvo
