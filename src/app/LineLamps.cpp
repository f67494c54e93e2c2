/*
 * Shows the state of a serial port as a row of eight coloured labels. paint() is the one place
 * that changes a colour, and it records it in colours_ so that a double-click can tell what is
 * showing. setBreakOutBoxLights() repaints the whole row, and the connections made by watch()
 * repaint single lamps in between. The error lamps read the other way round from the line lamps:
 * green means an open port with no error seen, red an error or a closed port.
 */
#include "app/LineLamps.h"

#include "platform/SerialPort.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace lumvo {

namespace {
// In the order of the Lamp enum, because one index picks the caption, the label and the stored
// colour.
const char* const captions[8] = {"CLOSED", "CTS", "RTS", "DSR", "DTR", "BRK", "FRM", "PAR"};
}

LineLamps::LineLamps(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 8; ++i) {
        auto* label = new QLabel(QString::fromLatin1(captions[i]), this);
        label->setObjectName(QStringLiteral("LEDBreakout(%1)").arg(i));
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label->setMargin(1);
        // QLabel has no double-click signal, so the clicks are caught in eventFilter().
        label->installEventFilter(this);
        layout->addWidget(label);
        lamps_[i] = label;
        // Must follow the assignment to lamps_[i], since paint() works on the label stored there.
        paint(i, false);
    }
    lamps_[Port]->setToolTip(QStringLiteral("CLOSED"));
}

void LineLamps::paint(int index, bool green) {
    colours_[index] = green ? lampGreen : lampRed;
    // Stored colours keep red in the low byte.
    const int c = colours_[index];
    QPalette palette = lamps_[index]->palette();
    // Unpacked from the low byte up: 65280 gives red 0, green 255, blue 0, and 255 gives red 255
    // alone.
    palette.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    palette.setColor(QPalette::WindowText, Qt::black);
    lamps_[index]->setPalette(palette);
}

void LineLamps::setBreakOutBoxLights(const platform::SerialPort& port) {
    const bool open = port.isOpen();
    // A closed port shows red whatever its line reads.
    paint(Cts, port.cts() && open);
    paint(Rts, port.rts() && open);
    paint(Dsr, port.dsr() && open);
    paint(Dtr, port.dtr() && open);
    paint(Port, open);
    if (open) {
        lamps_[Port]->setText(port.portName().toUpper());
        lamps_[Port]->setToolTip(
            QStringLiteral("OutBufferSize=%1 InBufferSize=%2").arg(port.outBufferSize()).arg(port.inBufferSize()));
    } else {
        lamps_[Port]->setText(QStringLiteral("CLOSED"));
        lamps_[Port]->setToolTip(QStringLiteral("CLOSED"));
    }
    // Opening the port clears any error shown before.
    for (const int i : {Break, Framing, Parity})
        paint(i, open);
}

void LineLamps::watch(platform::SerialPort& port) {
    // With this as the context object, the connections end when the lamps are destroyed. RTS and
    // DTR are not connected here, so those two lamps change only through setBreakOutBoxLights().
    connect(&port, &platform::SerialPort::ctsChanged, this, [this, &port](bool) { paint(Cts, port.cts()); });
    connect(&port, &platform::SerialPort::dsrChanged, this, [this, &port](bool) { paint(Dsr, port.dsr()); });
    connect(&port, &platform::SerialPort::commEvent, this, [this](int code) {
        switch (code) {
        case platform::commEventBreak:
            paint(Break, false);
            break;
        case platform::commEventFraming:
            paint(Framing, false);
            break;
        case platform::commEventParity:
            paint(Parity, false);
            break;
        default:
            break;
        }
    });
}

void LineLamps::LEDBreakout_DblClick(int index) {
    if (index < Break || index > Parity)
        return;
    // This is a toggle: a red lamp turns green and a green one turns red again. The lamps below
    // Break mirror the port and are left alone.
    paint(index, colours_[index] == lampRed);
}

bool LineLamps::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 8; ++i) {
            if (watched == lamps_[i]) {
                LEDBreakout_DblClick(i);
                // The double-click is consumed for each of the lamps, also for those on which it
                // changes nothing.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lumvo
