#pragma once
// The debug terminal: a mode of the main window in which the editor tabs give way to the text box
// textboxTerm, which shows everything the current machine's port brings in the chosen display mode and sends
// every key typed into it to the line. A service engineer watches a new machine with it, talks to it by hand
// and tries other line settings while the port stays open (the FLY button's window).
//
// The terminal holds the main window's own port through its port layer: closing the terminal hands the port
// back the way every transfer does (kept open for a keep-alive machine), so the main window never loses it.

#include "machines/EiaCodeTable.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class PortLayer;
class frmScrollProtocols;
class frmTerminal;

class DebugTerminal : public QObject {
    Q_OBJECT
public:
    DebugTerminal(frmTerminal& terminal, platform::SerialPort& SaxComm1, PortLayer& portLayer);
    ~DebugTerminal() override;

    // Opens the terminal when the Open Debug button says "Open Debug", else closes it.
    void openTerminalWindow();
    bool isOpen() const;

    // The polling timer's tick while the terminal is open: reads what waits, counts it on the status line
    // and shows it.
    void timReceiveFile_Timer();
    qint64 receivedByteCount() const { return receivedByteCount_; }

    // The Debug Window menu: a display mode (0 to 4) chosen, and Clear Debug.
    void mnuDebug_Click(int index);
    void clearDebug();
    // The pop-up's Clear Terminal: the text alone, the count stays.
    void clearText();
    // The pop-up's Get End Of Block: the end-of-block style of what came, offered as the machine's. The box
    // shows every line end as a line break, so the bytes as they came are analysed, not the box's text.
    void getEndOfBlock();

    // FLY: the on-the-fly line settings window, one at a time.
    void showOnTheFlySettings();
    frmScrollProtocols* protocolsWindow() const;

    // What the right button in the text box opens: the pop-up of the terminal (receiving: whether a
    // reception runs), at a global position. Unset, the box's own context menu is suppressed.
    void setPopupMenu(std::function<void(bool receiving, const QPoint& at)> popup) { popup_ = std::move(popup); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeSteps();
    void readStep();
    void setSendWindowState();

    frmTerminal& terminal_;
    platform::SerialPort& SaxComm1;
    PortLayer& portLayer_;
    EiaCodeTable codeTable_;
    const QObject* box_ = nullptr; // the text box and its viewport, whose events the terminal filters
    const QObject* boxViewport_ = nullptr;
    QPointer<frmScrollProtocols> protocols_;
    std::function<void(bool, const QPoint&)> popup_;
    qint64 receivedByteCount_ = 0;
    QByteArray recentBytes_; // the latest bytes received, as many as the box shows at most
    bool inTick_ = false;
    std::chrono::milliseconds countShownAt_{};
};

} // namespace lumvo
