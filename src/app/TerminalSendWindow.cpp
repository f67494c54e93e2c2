#include "app/TerminalSendWindow.h"
#include "app/RecentMenus.h"

#include "app/frmTerminal.h"
#include "platform/Prompts.h"
#include "seriallink/ui/TransferDisplay.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>

namespace lumvo {

namespace {

// The box holds at most its cap and one piece of characters; a CR LF is one character there, so twice that in
// bytes always covers what it would keep.
constexpr qsizetype tailKept = 2 * (debugBoxCap + debugBoxCut);
// A screen's pace for the box while it is shown.
constexpr int shownEveryMs = 200;

} // namespace

SentDataTail::SentDataTail(QPlainTextEdit& box) : box_(box) {
    due_.setSingleShot(true);
    due_.setInterval(shownEveryMs);
    connect(&due_, &QTimer::timeout, this, &SentDataTail::flush);
    box_.installEventFilter(this);
}

void SentDataTail::add(const QByteArray& data) {
    if (pending_.capacity() < 2 * tailKept)
        pending_.reserve(2 * tailKept + debugBoxCut);
    pending_ += data;
    // The front goes only once twice the tail has gathered, so that a send of many short lines moves the
    // bytes kept a few times per tail, not once per line.
    if (pending_.size() > 2 * tailKept)
        pending_.remove(0, pending_.size() - tailKept);
    if (box_.isVisible() && !due_.isActive())
        due_.start();
}

void SentDataTail::flush() {
    due_.stop();
    QByteArrayView rest = pending_;
    if (box_.document()->isEmpty() && !rest.isEmpty()) {
        // The most the box would hold had each line been shown as it went: its cap, then the last line. Only
        // that much goes in, so that the box never cuts it. A send shows its bytes as they are, a CR LF as one
        // character.
        const qsizetype lastLine = rest.first(rest.size() - 1).lastIndexOf('\n') + 1;
        qsizetype from = lastLine;
        for (qsizetype characters = 0; from > 0 && characters < debugBoxCap; ++characters)
            from -= from >= 2 && rest[from - 1] == '\n' && rest[from - 2] == '\r' ? 2 : 1;
        rest = rest.sliced(from);
    }
    // In pieces no longer than the box shows of one piece, each ending with a line where it can.
    while (!rest.isEmpty()) {
        qsizetype size = std::min(rest.size(), qsizetype(debugBoxCut));
        if (size < rest.size()) {
            const qsizetype lineEnd = rest.first(size).lastIndexOf('\n');
            if (lineEnd >= 0)
                size = lineEnd + 1;
        }
        formatDebugText(box_, rest.first(size).toByteArray(), false);
        rest = rest.sliced(size);
    }
    pending_.clear();
}

bool SentDataTail::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &box_ && event->type() == QEvent::Show && !pending_.isEmpty())
        flush();
    return false;
}

TerminalSendWindow::TerminalSendWindow(frmTerminal& window) : window_(window), sent_(*window.controls().textboxTerm) {}

void TerminalSendWindow::lockForSend(bool locked) {
    // Locking empties the box; unlocking leaves it with what the send sent.
    if (locked)
        sent_.clear();
    else
        sent_.flush();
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
    sent_.add(data);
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
