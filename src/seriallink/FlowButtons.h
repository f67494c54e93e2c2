#pragma once
// The debug terminal's flow buttons (cmdFlow(0) to cmdFlow(2)): send XON or XOFF to the machine by hand, or
// ask for the window that changes the line settings on the fly.

#include <QWidget>
#include <array>

class QPushButton;

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class FlowButtons : public QWidget {
    Q_OBJECT
public:
    explicit FlowButtons(platform::SerialPort& port, QWidget* parent = nullptr);

    void cmdFlow_Click(int index);
    QPushButton* button(int index) const { return buttons_[index]; }

signals:
    // FLY: the owner opens the on-the-fly settings window.
    void onTheFlySettingsRequested();

private:
    platform::SerialPort& port_;
    std::array<QPushButton*, 3> buttons_{};
};

} // namespace lumvo
