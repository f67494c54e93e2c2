// The repeat send, the recent resend and the restart after a tool break.

#include "transmit/SendRuns.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/RestartChooserLink.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/EventYield.h"
#include "platform/ProgramText.h"
#include "platform/Prompts.h"
#include "seriallink/PortLayer.h"
#include "transmit/SendEngine.h"

#include <QFileInfo>

namespace lumvo {

SendOutcome EngineSendRun::sendFileNoWindow(const QString& file) {
    QString path = file;
    engine_.sendFileNoWindow(path);
    return engine_.lastOutcome;
}

SendOutcome EngineSendRun::sendFromWindow(const QString& file, platform::ProgramText& window, int blockCount,
                                          bool restart) {
    // sendTextBlock takes the path and the block count by reference and may change both (a
    // modified window goes out under the name of a copy), so it works on locals and the caller's
    // values stay as they were.
    QString path = file;
    engine_.sendTextBlock(path, true, window, blockCount,
                          restart ? SendEngine::SendStart::restart : SendEngine::SendStart::afterBlockCount);
    return engine_.lastOutcome;
}

bool EngineSendRun::windowRestartPossible() const {
    return engine_.windowRestartPossible();
}

// The run needs a flag of its own: endFrame sets programState().stopRequested after completed
// sends too, so that one can't tell a cancelled run from a finished send.
bool EngineSendRun::batchStopRequested() const {
    return engine_.batchStopRequested;
}

void EngineSendRun::clearBatchStop() {
    engine_.batchStopRequested = false;
}

void EngineSendRun::closeComPort() {
    // Every send of the run ended already; what is left on the port belongs to its last completed program.
    ports_.closeComPort(PortLayer::PendingOutput::deliver);
}

namespace {

void tell(const QString& text, platform::Icon icon) {
    platform::prompts().message(text, platform::Buttons::Ok, icon, platform::programTitle());
}

// Does nothing without a main window. Calls come in pairs, so a return added between them would
// leave the menus off.
void menusOff(bool off) {
    if (auto* link = mainWindowLink())
        link->disableMenus(off);
}

// The run keeps the port open from one send to the next and gives the machine's own choice back however the
// run ends.
class KeepAliveHeld {
public:
    KeepAliveHeld() : kept_(programState().keepAlive) { programState().keepAlive = 1; }
    ~KeepAliveHeld() { programState().keepAlive = kept_; }
    KeepAliveHeld(const KeepAliveHeld&) = delete;
    KeepAliveHeld& operator=(const KeepAliveHeld&) = delete;

private:
    int kept_;
};

} // namespace

bool sameFilePath(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    // canonicalFilePath resolves links and is empty for a path that doesn't exist. Two names of
    // one existing file therefore match, an existing a never matches a missing b, and plain
    // absolute paths are compared only when a is missing.
    const QString ca = QFileInfo(a).canonicalFilePath();
    if (!ca.isEmpty())
        return ca == QFileInfo(b).canonicalFilePath();
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

void sendRepeat(int NumberCount, const QString& theFile, SendRunLink& sender) {
    // A NUL in the text marks several chosen files. The return comes before the menus go off and
    // the old stop request is cleared, so nothing has to be undone.
    if (theFile.contains(QChar(0))) {
        tell(QStringLiteral("Please Choose One File To Send With A Repeat Count\nNothing Has Been Sent"),
             platform::Icon::Exclamation);
        return;
    }
    menusOff(true);
    sender.clearBatchStop();
    {
        // This scope must end before closeComPort: by then the machine's own keepAlive is back and
        // decides whether the port closes, which the run's value of 1 would prevent.
        KeepAliveHeld held;
        for (int repetition = 1; repetition <= NumberCount; ++repetition) {
            if (sender.batchStopRequested())
                break;
            const SendOutcome outcome = sender.sendFileNoWindow(theFile);
            // Other outcomes, such as a time-out or a cancelled send, let the loop go on to the
            // next repetition unless the batch stop is set.
            if (outcome == SendOutcome::refused || outcome == SendOutcome::failed)
                break;
        }
    }
    sender.closeComPort();
    programState().transferMode = -1;
    menusOff(false);
}

void resendRecentFile(const QString& path, SendRunLink& sender, const CurrentWindow& current) {
    platform::yieldEventsNow();
    programState().binaryTransfer = false;
    if (notValidDrive(path)) {
        tell(QStringLiteral("Can't Access The Drive Of File ") + path, platform::Icon::Critical);
        return;
    }
    if (!FileExists(path)) {
        tell(path + QStringLiteral(" Does Not Exist"), platform::Icon::Critical);
        return;
    }
    menusOff(true);
    // Without a current window, or with one that holds another file, the file on disk goes out.
    if (current.text && sameFilePath(path, current.filePath))
        sender.sendFromWindow(path, *current.text, 0, false);
    else
        sender.sendFileNoWindow(path);
    programState().transferMode = -1;
    menusOff(false);
}

void safeRestart(SendRunLink& sender, RestartChooserLink* chooser, const CurrentWindow& current,
                 const QString& machineName) {
    MainWindowLink* window = mainWindowLink();
    // The early returns in this function all come before disableMenus(true), so a cancelled choice
    // leaves the menus usable.
    if (!chooser || !window)
        return;
    const QString program =
        window->OpenCNCFile(QStringLiteral("SendDirectory"), QStringLiteral("Send After Toolbreak To ") + machineName,
                            FileDialogUse::ToolBreak);
    // Several files chosen at once name no single program.
    if (program.isEmpty() || program.contains(QChar(0)) || !FileExists(program))
        return;
    const QString lastSent = GetSettingX(programState().machineSection, QStringLiteral("lastfilesent"), QString());
    // The last sent name is compared as exact text, so the same file reached by another path does
    // not count as the last one sent.
    const RestartChoice choice = chooser->chooseRestart(program, program == lastSent);
    if (choice.restartFile.isEmpty() || !FileExists(choice.restartFile))
        return;

    // The window goes out only when it shows exactly what the operator chose the block in.
    const bool fromWindow = current.text && !choice.programEdited &&
                            sameFilePath(choice.programPath, current.filePath) &&
                            current.text->Text() == choice.loadedProgram && sender.windowRestartPossible();
    window->disableMenus(true);
    // sendTextBlock adds one to the count before it fetches a line, so the value is the number of
    // lines to skip: block 120 passes 119, and block 0 or 1 passes 0.
    if (fromWindow)
        sender.sendFromWindow(choice.programPath, *current.text, qMax(0, choice.restartBlock - 1), true);
    else
        sender.sendFileNoWindow(choice.restartFile);
    programState().transferMode = -1;
    window->disableMenus(false);
}

} // namespace lumvo
