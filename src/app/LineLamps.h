#pragma once
// The line lamps of the main window's status area (LEDBreakout(0) to LEDBreakout(7)): the port, CTS, RTS,
// DSR, DTR and the three line-error lamps BRK, FRM and PAR. Green (65280) is on, red (255) off. They are
// painted from a port by setBreakOutBoxLights and kept current by the port's events; the operator
// acknowledges an error lamp by double-clicking it.

#include <QWidget>
#include <array>

class QLabel;

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

constexpr int lampGreen = 65280; // &H00FF00
constexpr int lampRed = 255;     // &H0000FF

class LineLamps : public QWidget {
    Q_OBJECT
public:
    enum Lamp { Port = 0, Cts = 1, Rts = 2, Dsr = 3, Dtr = 4, Break = 5, Framing = 6, Parity = 7 };

    explicit LineLamps(QWidget* parent = nullptr);

    // Paints all eight lamps from the port.
    void setBreakOutBoxLights(const platform::SerialPort& port);
    // Follows the port's CTS, DSR and line events from now on.
    void watch(platform::SerialPort& port);

    void LEDBreakout_DblClick(int index);

    QLabel* lamp(int index) const { return lamps_[index]; }
    int lampColour(int index) const { return colours_[index]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paint(int index, bool green);

    std::array<QLabel*, 8> lamps_{};
    std::array<int, 8> colours_{};
};

} // namespace lumvo
