#pragma once
// The XMODEM send of the main window: prepares the file (a padded copy when needed), hands it to the port,
// which runs the protocol on its I/O thread, and follows it on the send panel with a 250 ms timer until it
// ends (the port tells the end at once), is cancelled with the panel's button or is stopped from elsewhere.
// sendXmodem returns as soon as the transfer has started or been refused.

#include "app/XmodemPanel.h"
#include "platform/Clock.h"

#include <QString>

class QWidget;

namespace lumvo::platform {
class ProgramText;
} // namespace lumvo::platform

namespace lumvo {

class ProgressBox;
class SendEngine;

class XmodemSendWindow : public XmodemPanel {
    Q_OBJECT
public:
    XmodemSendWindow(frmTerminal& terminal, platform::SerialPort& port, PortLayer& layer, SendEngine& engine);

    // The send as the send engine hands it over. fromWindow: the text comes from the editor window txtWin
    // (whose Tag is its own path; the file may be a temporary copy of it).
    void sendXmodem(const QString& fileName, bool fromWindow, const platform::ProgramText& txtWin);

    // The file handed to the port by the last send: the padded copy when one was made.
    QString sentFile() const { return sentFile_; }
    bool running() const;

    void timXModem1_Timer();
    void cmdXModemSendCancel_Click();

private:
    // source: the editor window whose text is sent, null for a file from disk.
    void startXmodemSend(QString fileName, const platform::ProgramText* source);
    bool prepareFile(QString& fileName, const platform::ProgramText* source, QString* error);
    void endTransfer(bool fromStopRequest);
    // Waits up to 15 s for the port to leave the transfer; false (and the box) when it did not.
    bool waitForCancel();

    SendEngine& engine_;
    QWidget* header_ = nullptr;
    ProgressBox* bar_ = nullptr;
    QString sentFile_;
    QString loggedFile_;      // the file of the send's log line: its end line follows
    bool portOpened_ = false; // this transfer got the port open: its outcome says so
    double xmodemPercent_ = 0;
    double xmodemLastPercent_ = 0;
    qint64 xmodemFileSize_ = 0;
    // The transfer's last state and byte count, and when either last changed.
    int lastState_ = 0;
    qint64 lastDone_ = 0;
    platform::Clock::Ms lastChangeAt_{0};
    bool ended_ = true;   // one end per transfer, whichever of the tick and the button comes first
    bool inTick_ = false; // a tick waiting for a cancel does not run again from the wait's events
};

} // namespace lumvo
