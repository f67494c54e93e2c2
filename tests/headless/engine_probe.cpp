// Proof that the engine runs without a widget library: this program links only the serial layer and the
// send engine (the build fails if either needs a widget), opens the port layer on the fake port and sends a
// short program through it.
#include "platform/FakeSerialPort.h"
#include "seriallink/PortLayer.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    lumvo::platform::FakeSerialPort port;
    lumvo::PortLayer layer(port);
    port.setOpen(true);
    const bool written = port.write(QByteArray("%\r\nO1000\r\nM30\r\n%\r\n"));
    std::printf("headless engine: %s\n", written ? "sent" : "not sent");
    return written ? 0 : 1;
}
