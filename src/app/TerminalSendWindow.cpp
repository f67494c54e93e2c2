#include "app/TerminalSendWindow.h"
#include "app/RecentMenus.h"

#include "app/frmTerminal.h"
#include "platform/Prompts.h"
#include "seriallink/ui/TransferDisplay.h"

#include <QPlainTextEdit>

namespace lumvo {

void TerminalSendWindow::lockForSend(bool locked) {
    window_.lockForSend(locked);
}

QString TerminalSendWindow::machineName() const {
    return window_.machineName();
}

QString TerminalSendWindow::caption() const {
    return window_.windowTitle();
}

void TerminalSendWindow::setCaption(const QString& text) {
    window_.setWindowTitle(text);
}

void TerminalSendWindow::setMinimized(bool minimized) {
    // A window kept hidden (a send from the command line) stays hidden.
    if (!window_.isVisible() && !window_.isMinimized())
        return;
    if (minimized)
        window_.showMinimized();
    else
        window_.showNormal();
}

static_assert(sentDataShown == debugBoxCut, "the senders cut a long line where the debug box would");

void TerminalSendWindow::showSentData(const QByteArray& data) {
    formatDebugText(*window_.controls().textboxTerm, data, false);
}

void TerminalSendWindow::offerToSaveBeforeSend(const QString& file, const QString& question) {
    platform::EditControl* editor = window_.controls().txtTerm.value(window_.currentWindow());
    if (!editor || editor->Tag().toUpper() != file.toUpper() || !editor->Modified())
        return;
    if (platform::prompts().message(question, platform::Buttons::YesNo, platform::Icon::Question,
                                    platform::programTitle()) != platform::Answer::Yes)
        return;
    const TerminalRoutes& routes = window_.routes();
    if (!routes.saveWindowToFile)
        return;
    routes.saveWindowToFile();
    if (!editor->Modified())
        editor->EmptyUndoBuffer();
}

bool TerminalSendWindow::isMinimized() const {
    return window_.isMinimized();
}

void TerminalSendWindow::writeLogFile(const QString& file) {
    window_.writeLogFile(file);
}

void TerminalSendWindow::writeLogFileEnd(const QString& file, const QString& action) {
    window_.writeTransferLogLine(file, action);
}

void TerminalSendWindow::refreshRecentMenu(const QString& which) {
    lumvo::refreshRecentMenu(window_, which);
}

} // namespace lumvo
