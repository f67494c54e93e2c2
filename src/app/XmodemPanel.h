#pragma once
// What the XMODEM send and receive panels of the main window share: the panel's controls, the hand-over of a
// file to the port (which runs the protocol on its I/O thread), the wait for the port to leave a transfer, and
// the window given back to the operator when a transfer ends.

#include "seriallink/PortLayer.h"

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

class XmodemPanel : public QObject {
    Q_OBJECT
public:
    // How the file is handed to the port: the port's own XMODEM, unless a test puts a scripted transfer in its
    // place.
    using TransferStarter = std::function<bool(platform::SerialPort& port, const QString& path, QString* error)>;
    void setTransferStarter(TransferStarter starter) { startTransfer_ = std::move(starter); }

protected:
    // The panel is the main window's child panelName; its cancel button and timer are the panel's children.
    XmodemPanel(frmTerminal& terminal, platform::SerialPort& port, PortLayer& layer, const QString& panelName,
                const QString& cancelName, const QString& timerName, TransferStarter starter);

    QLabel* msg(int index) const;
    static void message(const QString& text, int icon);
    // Waits while the port still runs a transfer; limited, it gives up (false) after 15 s.
    bool waitWhileBusy(bool limited);
    // The elapsed time counts from the first data.
    void startTiming();
    QString elapsedText() const;
    // Closes the port and gives the window back to the operator.
    void xmodemEnabledStatusBackOn(PortLayer::InputAfter input = PortLayer::InputAfter::mayStillCome);

    frmTerminal& terminal_;
    platform::SerialPort& SaxComm1;
    PortLayer& layer_;
    QWidget* panel_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* timer_ = nullptr;
    TransferStarter startTransfer_;
    QDateTime transferStartTime_;
    bool xmodemTimingStarted_ = false;
};

} // namespace lumvo
