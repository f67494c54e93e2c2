/*
 * Turns menu entries into sends: each wired lambda calls a method that collects what is still
 * missing, such as a count or a file, and then hands the work to run_ or to a free function that
 * takes it. The steps share programState(), where dialogResult brings the count back from its
 * dialog. The lambdas capture this, so the object must be alive whenever a wired command can fire.
 */
#include "app/TerminalRepeatCommands.h"
#include "app/RecentMenus.h"

#include "app/frmTerminal.h"
#include "foundation/EditorWindowsLink.h"
#include "foundation/ProgramState.h"
#include "transmit/SendRuns.h"
#include "transmit/ui/frmRepeatCount.h"
#include "transmit/ui/frmScanCode.h"
#include "transmit/ui/frmSendCustom.h"

namespace lumvo {

namespace {

// A command started from a menu while the find window shows hides it first, as every modal dialog does.
void hideFindFirst(frmTerminal& window) {
    if (programState().findWindowShown)
        window.hideFindWindow();
}

// With an editor table, the control and its path both come from the table. Without one, the
// fallback's Tag serves as the path, and a null fallback gives a null editor with an empty path.
CurrentWindow currentWindowOf(EditorWindowsLink* editors, platform::EditControl* fallback) {
    if (editors)
        return {editors->currentEditor(), editors->currentFilePath()};
    return {fallback, fallback ? fallback->Tag() : QString()};
}

} // namespace

TerminalRepeatCommands::TerminalRepeatCommands(frmTerminal& window, SendRunLink& run, EditorWindowsLink* editors,
                                               RestartChooserLink* chooser, platform::SerialPort* port)
    : window_(window), run_(run), editors_(editors), chooser_(chooser), port_(port) {
    window_.wireCommand(QStringLiteral("mnuSendRepeat"), [this] { showRepeatCount(); });
    for (int i = 1; i <= 4; ++i)
        window_.wireCommand(QStringLiteral("mnuRecentSentFile(%1)").arg(i), [this, i] { mnuRecentSentFile_Click(i); });
    refreshRecentMenu(window_, QStringLiteral("send")); // an empty entry stays disabled
    window_.wireCommand(QStringLiteral("mnuRestart"), [this] {
        // Cleared in the menu handler and not in safeRestart(), so a direct call of safeRestart()
        // runs with the flag as it stands.
        programState().binaryTransfer = false;
        safeRestart();
    });
    window_.wireCommand(QStringLiteral("mnuFileScan"), [this] { showScanCode(); });
}

void TerminalRepeatCommands::showRepeatCount() {
    programState().binaryTransfer = false;
    // Emptied first, so that a result left by an earlier dialog cannot pass for a count; empty
    // afterwards means no send.
    programState().dialogResult.clear();
    hideFindFirst(window_);
    frmRepeatCount dialog(&window_);
    dialog.exec();
    const QString count = programState().dialogResult;
    if (count.isEmpty())
        return;
    MainWindowLink* link = mainWindowLink();
    const QString chosen =
        (link ? link : &window_)
            ->OpenCNCFile(QStringLiteral("SendDirectory"), QStringLiteral("Send CNC File To ") + window_.machineName());
    if (chosen.isEmpty())
        return;
    sendRepeat(count.toInt(), chosen);
}

void TerminalRepeatCommands::showScanCode() {
    programState().binaryTransfer = false;
    hideFindFirst(window_);
    frmScanCode scanner(
        [this](const QString& path) {
            run_.sendFileNoWindow(path);
            programState().transferMode = -1;
        },
        &window_);
    scanner.run();
}

void TerminalRepeatCommands::sendRepeat(int NumberCount, const QString& theFile) {
    // The lumvo:: is needed: inside the class the plain name finds this two-argument member, which
    // hides the free function.
    lumvo::sendRepeat(NumberCount, theFile, run_);
}

void TerminalRepeatCommands::mnuRecentSentFile_Click(int index) {
    const QString path = recentMenuFile(window_, QStringLiteral("mnuRecentSentFile(%1)").arg(index));
    if (path.isEmpty())
        return;
    resendRecentFile(path, run_, currentWindowOf(editors_, window_.controls().txtTerm.value(window_.currentWindow())));
}

void TerminalRepeatCommands::safeRestart() {
    lumvo::safeRestart(run_, chooser_,
                       currentWindowOf(editors_, window_.controls().txtTerm.value(window_.currentWindow())),
                       window_.machineName());
}

void TerminalRepeatCommands::showSendCustom() {
    // Tested before the find window is hidden, so without a port nothing on the screen changes.
    if (!port_)
        return;
    hideFindFirst(window_);
    frmSendCustom window(*port_, &window_);
    window.exec();
}

} // namespace lumvo
