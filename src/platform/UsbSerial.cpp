#include "platform/UsbSerial.h"

#include "platform/PortMap.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace lumvo::platform {

bool isComPortUsb(const QString& portName, const PortMap& map, const QString& sysfsRoot) {
    // Only a look: asking whether a port hangs on USB stores no entry in the map.
    const auto device = map.lookUp(portName.toUpper());
    if (!device)
        return false;
    const QString node = QFileInfo(*device).canonicalFilePath();
    if (node.isEmpty())
        return false;
    const QString root = QFileInfo(sysfsRoot).canonicalFilePath();
    if (root.isEmpty())
        return false;
    const QString bus =
        QFileInfo(root + QStringLiteral("/class/tty/") + QFileInfo(node).fileName() + QStringLiteral("/device"))
            .canonicalFilePath();
    if (bus.isEmpty() || !bus.startsWith(root + QLatin1Char('/')))
        return false;
    // A USB bus shows as a folder "usbN" on the way from the host controller to the interface.
    static const QRegularExpression usbBus(QStringLiteral("^usb\\d+$"));
    const QStringList parts = bus.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (usbBus.match(part).hasMatch())
            return true;
    }
    return false;
}

} // namespace lumvo::platform
