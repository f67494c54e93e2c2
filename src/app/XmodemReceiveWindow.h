#pragma once
// The XMODEM receive of the main window: the port runs the protocol on its I/O thread into a fresh temporary
// file, and the receive panel follows it with a 250 ms timer. A good end files the data over the target through
// the reception (cleaned, audit copy, logged, opened); any end restores the window. Only the panel's Cancel
// stops it: the stop requests of the polled reception play no part.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace lumvo::platform {
class SerialPort;
} // namespace lumvo::platform

namespace lumvo {

class frmTerminal;
class PortLayer;
class Reception;

class XmodemReceiveWindow : public QObject {
    Q_OBJECT
public:
    XmodemReceiveWindow(frmTerminal& terminal, platform::SerialPort& port, PortLayer& layer, Reception& reception);

    // Starts receiving into a new temporary file for targetFile; returns once the port took it or refused.
    void startXModemReceive(const QString& targetFile);
    bool running() const { return !ended_; }

    // How the file is handed to the port: the port's own XMODEM, unless a test puts a scripted transfer in its
    // place.
    using TransferStarter = std::function<bool(platform::SerialPort& port, const QString& path, QString* error)>;
    void setTransferStarter(TransferStarter starter) { startTransfer_ = std::move(starter); }

    void timXModem2_Timer();
    void cmdXModemReceiveCancel_Click();

private:
    bool save(QString* whyNot); // false (and why) when the data could not replace the target
    void endTransfer(const QString& text, int icon);
    void xmodemEnabledStatusBackOn();
    bool waitWhileBusy(bool limited);
    QLabel* msg(int index) const;
    void message(const QString& text, int icon);

    frmTerminal& terminal_;
    platform::SerialPort& SaxComm1;
    PortLayer& layer_;
    Reception& reception_;
    QWidget* panel_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* timer_ = nullptr;
    TransferStarter startTransfer_;
    QString target_;
    QString received_;
    QDateTime transferStartTime_;
    int xmodemTickCount_ = 0;
    bool xmodemTimingStarted_ = false;
    bool ended_ = true;       // one end per reception, whichever of the tick and the button comes first
    bool cancelling_ = false; // the Cancel button waits for the port to leave the transfer
    bool inTick_ = false;     // a tick's wait for the port to settle does not run the tick again
};

} // namespace lumvo
