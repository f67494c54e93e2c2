#pragma once
// The main window as a send sees it: locked against other commands while the send runs, its caption, its
// place on the desktop, the transfer log and the data that went out.
//
// The data that went out are kept for the debug terminal's box, which a send keeps hidden: while it is hidden
// only their tail is kept, as bytes, and rendered into the box when it is shown or the send ends; while it is
// shown they are rendered a few times a second. Rendering every line would cost a fast send most of its time.

#include "transmit/SendLinks.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QPlainTextEdit;

namespace lumvo {

class frmTerminal;

// The bytes waiting for the debug box: never fewer than the box would keep of them, rendered in pieces as the
// box takes them.
class SentDataTail final : public QObject {
public:
    explicit SentDataTail(QPlainTextEdit& box);
    void add(const QByteArray& data);
    // Renders what waits into the box.
    void flush();
    // Forgets what waits (the box was emptied).
    void clear() { pending_.clear(); }
    const QByteArray& pending() const { return pending_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit& box_;
    QByteArray pending_;
    QTimer due_; // while the box is shown
};

class TerminalSendWindow final : public SendWindowLink {
public:
    explicit TerminalSendWindow(frmTerminal& window);

    void lockForSend(bool locked) override;
    QString machineName() const override;
    QString caption() const override;
    void setCaption(const QString& text) override;
    bool isMinimized() const override;
    void setMinimized(bool minimized) override;
    void writeLogFile(const QString& file) override;
    void writeLogFileEnd(const QString& file, const QString& action) override;
    void refreshRecentMenu(const QString& which) override;
    void offerToSaveBeforeSend(const QString& file, const QString& question) override;
    void showSentData(const QByteArray& data) override;

private:
    frmTerminal& window_;
    SentDataTail sent_;
};

} // namespace lumvo
