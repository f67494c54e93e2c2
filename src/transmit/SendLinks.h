#pragma once
// What a send asks of the windows around it. The main window, the send status window and the senders of the
// other transfer modes implement these; tests pass recording fakes. A link left unset is a window that does
// not exist (a headless send): its display steps are skipped.

#include "transmit/SendOutcome.h"

#include <QByteArray>
#include <QString>

namespace lumvo::platform {
class ProgramText;
}

namespace lumvo {

// The most of one line that the debug terminal's text box shows.
constexpr qsizetype sentDataShown = 4096;

// The main window during a send.
class SendWindowLink {
public:
    virtual ~SendWindowLink() = default;
    // Locks (true) or unlocks the window against other commands: the editor tabs, the top menus, the current
    // editor window, the machine bar and the side toolbar. Locking empties and hides the debug window and
    // keeps the current editor's first visible line; unlocking puts it back.
    virtual void lockForSend(bool locked) = 0;
    virtual QString machineName() const = 0; // the text of the machine combo
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& text) = 0;
    virtual bool isMinimized() const = 0;
    virtual void setMinimized(bool minimized) = 0;
    // The transfer log line and the recent-sent list for a file that is being sent.
    virtual void writeLogFile(const QString& file) = 0;
    // The transfer log line that follows a send's own line when it has ended: action says how (a ".TMP" name
    // is not logged, as for the first line).
    virtual void writeLogFileEnd(const QString& file, const QString& action) = 0;
    virtual void refreshRecentMenu(const QString& which) = 0;
    // When the current editor window holds file with unsaved changes, asks the question whether to save them
    // first and saves on Yes. A window without an editor never asks.
    virtual void offerToSaveBeforeSend(const QString& /*file*/, const QString& /*question*/) {}
    // Adds what went out to the debug terminal's text box, which stays hidden while the window is locked. The box
    // keeps no more than the last sentDataShown bytes of what it is given at once; a line longer than that is
    // given once, by its end, never piece by piece (each piece would cost the box the whole of what it holds).
    virtual void showSentData(const QByteArray& /*data*/) {}
};

// The send status window.
class SendStatusLink {
public:
    virtual ~SendStatusLink() = default;
    struct Start {
        QString caption;     // "Sending File To " and the machine
        QString fileName;    // shown as Filename and as the progress tool tip
        int totalBlocks = 0; // Total Blocks; below 0 the field stays empty (a file read from disk)
        // 0 Show All, 1 Small %, 2 Large %, 3 Large % with the data pane (also "None" of a text send,
        // which never shows the window), 4 none ("None" of a send from disk)
        int layout = 2;
        QString continueText; // caption of the Continue button
        bool continueEnabled = false;
    };
    virtual void prepare(const Start& start) = 0; // loaded, labels filled, progress at 0; not shown yet
    virtual void show() = 0;
    virtual void hide() = 0;   // hidden but still loaded (the main window is minimised)
    virtual void unload() = 0; // its timer stopped, hidden and unloaded
    virtual void setCaption(const QString& text) = 0;
    // The caption of the layout's frame.
    virtual void setFrameCaption(const QString& /*text*/) {}
    virtual void setContinueCaption(const QString& text) = 0;
    virtual void setContinueEnabled(bool enabled) = 0;
    // The indicator: ok false shows the text as an error.
    virtual void updateIndicator(bool ok, const QString& text) = 0;
    virtual void startSendProgress(const QString& text, int intervalMs) = 0;
    virtual void updateProgress(int percent) = 0;
    virtual void showBlock(int blocksSent, const QByteArray& block) = 0;
    // Every block of a send from disk as it is read, in order, also those that showBlock leaves out while lines
    // are queued: the data pane lists the latest blocks one after the other at the next showBlock.
    virtual void noteBlock(const QByteArray& /*block*/) {}
    // Data sent in chunks that cut blocks anywhere: the data pane goes on where the last chunk ended, and the
    // blocks sent are the line ends sent so far.
    virtual void showChunk(int /*blocksSent*/, const QByteArray& /*data*/) {}
    // The time the send took, in the fields of the status window's clock.
    virtual void showElapsed(const QString& /*text*/) {}
    // The program is out and the port is kept open for the machine a while: the window shows that wait as its
    // own state (text counts it down), and its Cancel now ends the wait instead of the send.
    virtual void showWaitAfterSending(const QString& text) { updateIndicator(true, text); }
};

// The senders of the transfer modes that the line-by-line send hands over. Each runs its send to the end.
class SendDispatchLink {
public:
    virtual ~SendDispatchLink() = default;
    virtual SendOutcome sendFileNoWindow(const QString& sendFilename) = 0;
    virtual void sendXmodem(const QString& sendFilename, bool fromWindow, platform::ProgramText& txtWin) = 0;
    virtual void sendXBCC(const QString& sendFilename, bool fromWindow, platform::ProgramText& txtWin) = 0;
    virtual void sendBinary(const QString& sendFilename, int chunkSize, bool isExecutive, bool fromQueue) = 0;
    virtual void sendBinaryTurbo(const QString& sendFilename, int chunkSize) = 0;
};

} // namespace lumvo
