#pragma once
// The port layer of the main window: turns the current machine's profile into a configured, open port on
// the main window's serial control (SaxComm1) at the start of a transfer, drains and closes it at the end,
// and keeps it open between transfers when the machine asks for that (keepAlive). The main window owns one.

#include <memory>

namespace lumvo::platform {
class SerialPort;
class TermiosSerialPort;
} // namespace lumvo::platform

namespace lumvo {

class LineLamps;

class PortLayer {
public:
    // lamps may be null (no main window, or lamps not built yet).
    PortLayer(platform::SerialPort& SaxComm1, LineLamps* lamps);

    // Configures and opens the port for a transfer; says so on the status line and in a message box when it
    // cannot. Callers test the port's open state afterwards.
    void openPort();
    // Reopens the port (on the current machine's port when kept alive) without messages and without
    // applying any line setting.
    void openPortSilent();
    // Ends a transfer: lets the output reach the line (a stopped transfer discards it), drains input the
    // machine still sends, closes the port unless it is kept alive, and returns the window to idle.
    void closeComPort();

    // Repaints the lamps from the port.
    void setBreakOutBoxLights();

private:
    void applyBufferSizes();
    void drainOutput();
    void drainInput();

    platform::SerialPort& SaxComm1;
    LineLamps* lamps_;
};

// The main window's real serial port: port names resolve through the port map of the settings file.
std::unique_ptr<platform::TermiosSerialPort> makeSerialPort();

} // namespace lumvo
