#pragma once
// The port layer of the main window: turns the current machine's profile into a configured, open port on
// the main window's serial control (SaxComm1) at the start of a transfer, drains and closes it at the end,
// and keeps it open between transfers when the machine asks for that (keepAlive). The main window owns one.

#include <QObject>

#include <functional>
#include <memory>

namespace lumvo::platform {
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
    // Ends a transfer: lets the output reach the line (a stopped transfer discards it), drains input the
    // machine still sends, closes the port unless it is kept alive, and returns the window to idle.
    void closeComPort();

    // Tells whoever shows the line state (the main window's lamps) to repaint it from the port.
    void setBreakOutBoxLights();

signals:
    // The port was opened, closed or set up anew: its line state is to be shown again.
    void lineStateChanged();

private:
    void applyBufferSizes();
    void drainOutput();
    void drainInput();

    platform::SerialPort& SaxComm1;
};

// One tick of a polled read from the machine. With the program's own flow control and the input nearly full,
// the machine is held with XOFF (when XON/XOFF is the handshake), the input is read empty while keepReading
// holds, letting events run between reads, and the machine is released with XON; otherwise one read.
void readPolledInput(platform::SerialPort& SaxComm1, const std::function<bool()>& keepReading,
                     const std::function<void()>& readStep);

// The main window's real serial port: port names resolve through the port map of the settings file.
std::unique_ptr<platform::TermiosSerialPort> makeSerialPort();

} // namespace lumvo
