// Repeat sends, the recent resend, the restart after a tool break, and the windows that send a typed string
// or a scanned file name.
#include "app/frmTerminal.h"

#include "foundation/EditorWindowsLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/ProgramFolders.h"
#include "transmit/SendRuns.h"
#include "transmit/ui/frmRepeatCount.h"
#include "transmit/ui/frmScanCode.h"
#include "transmit/ui/frmSendCustom.h"

#include <QAction>
#include <QComboBox>

namespace lumvo {

namespace {

// A command started from a menu while the find window shows hides it first, as every modal dialog does.
void hideFindFirst(frmTerminal& window) {
    if (programState().findWindowShown)
        window.hideFindWindow();
}

} // namespace

// Commands are wired only when the link goes from null to set. Replacing one link with another
// changes just the pointer, and the handlers pick that up because they read sendRun_ when they
// run.
void frmTerminal::setSendRun(SendRunLink* run) {
    const bool first = sendRun_ == nullptr;
    sendRun_ = run;
    if (!first || !run)
        return;
    wireCommand(QStringLiteral("mnuSendRepeat"), [this] {
        programState().binaryTransfer = false;
        // Emptied first, because an answer left by an earlier dialog would otherwise pass the
        // empty check below as a count.
        programState().dialogResult.clear();
        hideFindFirst(*this);
        frmRepeatCount dialog(this);
        dialog.exec();
        const QString count = programState().dialogResult;
        if (count.isEmpty())
            return;
        MainWindowLink* link = mainWindowLink();
        // OpenCNCFile is called on the main window link when one is set, otherwise on this window
        // itself; an empty path ends the command without sending.
        const QString chosen = (link ? link : this)
                                   ->OpenCNCFile(QStringLiteral("SendDirectory"),
                                                 QStringLiteral("Send CNC File To ") + cmbCNC_->currentText());
        if (chosen.isEmpty())
            return;
        sendRepeat(count.toInt(), chosen);
    });
    for (int i = 1; i <= 4; ++i)
        wireCommand(QStringLiteral("mnuRecentSentFile(%1)").arg(i), [this, i] { mnuRecentSentFile_Click(i); });
    refreshRecentMenu(QStringLiteral("send")); // an empty entry stays disabled
    wireCommand(QStringLiteral("mnuRestart"), [this] {
        programState().binaryTransfer = false;
        safeRestart();
    });
    wireCommand(QStringLiteral("mnuFileScan"), [this] {
        programState().binaryTransfer = false;
        hideFindFirst(*this);
        frmScanCode scanner(
            [this](const QString& path) {
                sendRun_->sendFileNoWindow(path);
                programState().transferMode = -1;
            },
            this);
        scanner.run();
    });
}

void frmTerminal::sendRepeat(int NumberCount, const QString& theFile) {
    if (sendRun_)
        lumvo::sendRepeat(NumberCount, theFile, *sendRun_);
}

namespace {

// With an editors link, its editor and path are used as they come, and the fallback is ignored.
// Without one, the path is the fallback's Tag, or empty when there is no fallback either.
CurrentWindow currentWindowOf(EditorWindowsLink* editors, platform::EditControl* fallback) {
    if (editors)
        return {editors->currentEditor(), editors->currentFilePath()};
    return {fallback, fallback ? fallback->Tag() : QString()};
}

} // namespace

void frmTerminal::mnuRecentSentFile_Click(int index) {
    const QAction* item = menuItems_.value(QStringLiteral("mnuRecentSentFile(%1)").arg(index));
    if (!sendRun_ || !item)
        return;
    // The path travels in the action's data, not its caption, so the caption can change without
    // affecting what is resent.
    const QString path = item->data().toString();
    if (path.isEmpty())
        return;
    resendRecentFile(path, *sendRun_, currentWindowOf(editors_, txtTerm_.value(currentWindow())));
}

void frmTerminal::safeRestart() {
    if (!sendRun_)
        return;
    // The lumvo:: qualifier is needed: inside this member the bare name would find the member
    // itself, not the free function that does the work.
    lumvo::safeRestart(*sendRun_, restartChooser_, currentWindowOf(editors_, txtTerm_.value(currentWindow())),
                       cmbCNC_->currentText());
}

void frmTerminal::showSendCustom() {
    if (!SaxComm1_)
        return;
    hideFindFirst(*this);
    // The window takes a reference, so a null SaxComm1_ has to be turned away before this point.
    frmSendCustom window(*SaxComm1_, this);
    window.exec();
}

} // namespace lumvo
