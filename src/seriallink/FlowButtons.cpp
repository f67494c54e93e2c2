/*
 * Builds a row of three buttons and sends every click through one handler that works by index. The
 * first two write a single flow-control byte straight to the port, which is held by reference and
 * must outlive the widget; the third writes nothing and only emits a signal.
 */
#include "seriallink/FlowButtons.h"

#include "platform/SerialPort.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace lumvo {

FlowButtons::FlowButtons(platform::SerialPort& port, QWidget* parent) : QWidget(parent), port_(port) {
    // The row number is also the index cmdFlow_Click switches on, so reordering the rows would put
    // a caption on another button's action.
    static const char* const captions[3][2] = {
        {"XON", "Send XON"}, {"XOFF", "Send XOFF"}, {"FLY", "Change Your Protocols On The Fly"}};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i][0]), this);
        b->setObjectName(QStringLiteral("cmdFlow(%1)").arg(i));
        b->setToolTip(QString::fromLatin1(captions[i][1]));
        connect(b, &QPushButton::clicked, this, [this, i] { cmdFlow_Click(i); });
        layout->addWidget(b);
        buttons_[i] = b;
    }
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
