/*
 * Connects up to three buttons to the port: the first two write a single XON or XOFF byte, the
 * third only emits a signal, leaving the settings window to the owner.
 */
#include "app/FlowButtons.h"

#include "platform/SerialPort.h"

#include <QAbstractButton>

namespace lumvo {

FlowButtons::FlowButtons(platform::SerialPort& port, const std::array<QAbstractButton*, 3>& buttons, QObject* parent)
    : QObject(parent), port_(port) {
    // Null entries are skipped, and each button keeps its array position as its command number.
    for (int i = 0; i < 3; ++i)
        if (buttons[size_t(i)])
            connect(buttons[size_t(i)], &QAbstractButton::clicked, this, [this, i] { cmdFlow_Click(i); });
}

void FlowButtons::cmdFlow_Click(int index) {
    // A closed port sends nothing; the write's refusal needs no message.
    switch (index) {
    case 0:
        port_.write(QByteArray(1, platform::xonByte));
        break;
    case 1:
        port_.write(QByteArray(1, platform::xoffByte));
        break;
    case 2:
        emit onTheFlySettingsRequested();
        break;
    default:
        break;
    }
}

} // namespace lumvo
