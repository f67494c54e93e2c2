#pragma once
// The port layer of the main window: turns the current machine's profile into a configured, open port on
// the main window's serial control (SaxComm1) at the start of a transfer, drains and closes it at the end,
// and keeps it open between transfers when the machine asks for that (keepAlive). The main window owns one.

#include <QObject>

#include <functional>
#include <memory>

namespace lumvo::platform {
class Deadline;
class SerialPort;
class TermiosSerialPort;
} // namespace lumvo::platform

namespace lumvo {

class PortLayer : public QObject {
    Q_OBJECT
public:
    explicit PortLayer(platform::SerialPort& SaxComm1);

    // Configures and opens the port for a transfer; says so on the status line and in a message box when it
    // cannot. Callers test the port's open state afterwards.
    void openPort();
    // Reopens the port (on the current machine's port when kept alive) without messages and without
    // applying any line setting.
    void openPortSilent();
    // What a close does with bytes written and not yet on the line.
    enum class PendingOutput {
        discardWhenStopped, // let them go, unless a stop is requested (an ended reception, a closed tool)
        deliver,            // let them go: the transfer ended as it should, whatever the stop request says
        discard,            // the transfer was stopped or timed out: nothing more reaches the machine
    };
    // What may still come from the machine when a transfer ends.
    enum class InputAfter {
        mayStillCome, // the drain gives a machine that is still punching a moment between its passes
        ended,        // the machine acknowledged the transfer's end (an XMODEM EOT): nothing more is to come
    };
    // Ends a transfer: lets the output reach the line (the end of a send for at most the machine's send
    // time-out, otherwise asking every 10 s), drains input the machine still sends, closes the port unless it
    // is kept alive, and returns the window to idle.
    void closeComPort(PendingOutput pending = PendingOutput::discardWhenStopped,
                      InputAfter input = InputAfter::mayStillCome);
    // Whether the last closeComPort let every byte go that was to be delivered; false when the send time-out
    // ran out (or the operator gave up) first and the rest was discarded.
    bool lastCloseDeliveredAll() const { return deliveredAll_; }

    // Tells whoever shows the line state (the main window's lamps) to repaint it from the port.
    void setBreakOutBoxLights();

signals:
    // The port was opened, closed or set up anew: its line state is to be shown again.
    void lineStateChanged();

private:
    void applyBufferSizes();
    bool drainOutput(PendingOutput pending, platform::Deadline& deadline);
    void drainInput(InputAfter input);

    platform::SerialPort& SaxComm1;
    bool deliveredAll_ = true;
};

// One tick of a polled read from the machine. With the program's own flow control and the input nearly full,
// the machine is held with XOFF (when XON/XOFF is the handshake), the input is read empty while keepReading
// holds, letting events run between reads, and the machine is released with XON; otherwise one read.
void readPolledInput(platform::SerialPort& SaxComm1, const std::function<bool()>& keepReading,
                     const std::function<void()>& readStep);

// The main window's real serial port: port names resolve through the port map of the settings file. An entry
// the map makes by itself (a port without one, given the computer's next device) is named on the status line.
std::unique_ptr<platform::TermiosSerialPort> makeSerialPort();

} // namespace lumvo
