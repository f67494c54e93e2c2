#pragma once
// The XMODEM receive of the main window: the port runs the protocol on its I/O thread into a fresh temporary
// file, and the receive panel follows it with a 250 ms timer. A good end files the data over the target through
// the reception (cleaned, audit copy, logged, opened); any end restores the window. Only the panel's Cancel and
// the program's end stop it: the stop requests of the polled reception play no part. A reception that ends
// without its program (the line hung up, the protocol gave up, the program was asked to end) leaves the target
// as it was and keeps what came beside it, as a polled reception that fails does.

#include "app/XmodemPanel.h"
#include "foundation/ReceptionMark.h"
#include "seriallink/ReceptionOutcome.h"

#include <QString>

#include <memory>

namespace lumvo {

class Reception;

class XmodemReceiveWindow : public XmodemPanel {
    Q_OBJECT
public:
    XmodemReceiveWindow(frmTerminal& terminal, platform::SerialPort& port, PortLayer& layer, Reception& reception);

    // Starts receiving into a new temporary file for targetFile; returns once the port took it or refused.
    void startXModemReceive(const QString& targetFile);
    bool running() const { return !ended_; }

    void timXModem2_Timer();
    void cmdXModemReceiveCancel_Click();
    // The program is asked to end: the machine is told the transfer is cancelled, and what came is kept (a
    // transfer that completes meanwhile is filed). Returns once the reception has ended.
    void endOnRequest();

private:
    // False (why, and where the data are kept) when the data could not be cleaned or replace the target.
    bool save(QString* whyNot, QString* keptIn);
    void endTransfer(const QString& text, int icon);
    // The end of a reception that brought no program to file: the panel's box, then what came kept.
    void endWithoutProgram(const QString& text, ReceptionOutcome::Kind kind, const QString& reason);

    Reception& reception_;
    QString target_;
    QString received_;
    std::unique_ptr<ReceptionMark> mark_; // while the data come in: a killed run's file is named later
    int xmodemTickCount_ = 0;
    bool ended_ = true;       // one end per reception, whichever of the tick and the button comes first
    bool cancelling_ = false; // the Cancel button or the program's end waits for the port to leave the transfer
    bool inTick_ = false;     // a tick's wait for the port to settle does not run the tick again
};

} // namespace lumvo
