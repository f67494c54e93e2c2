#pragma once
// What the debug terminal's flow buttons (cmdFlow(0) to cmdFlow(2)) do: send XON or XOFF to the machine by
// hand, or ask for the window that changes the line settings on the fly. The buttons are the main window's;
// this gives them their commands on the main window's port.

#include <QObject>
#include <array>

class QAbstractButton;

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class FlowButtons : public QObject {
    Q_OBJECT
public:
    FlowButtons(platform::SerialPort& port, const std::array<QAbstractButton*, 3>& buttons, QObject* parent = nullptr);

    void cmdFlow_Click(int index);

signals:
    // FLY: the owner opens the on-the-fly settings window.
    void onTheFlySettingsRequested();

private:
    platform::SerialPort& port_;
};

} // namespace lumvo
