#pragma once
// Whether a port belongs to a USB serial adapter. The port name goes through the port map to its device, the
// device (links resolved) to its tty node in sysfs, and the node's device link to the bus it hangs on: the
// port is USB when that path passes a USB bus. Only the port's own device is looked at, so COM1 never counts
// as USB because COM12 does.

#include <QString>

namespace lumvo::platform {

class PortMap;

// portName: "COMn" in any case. False for a name the map does not resolve, a device that does not exist, and
// a device without a sysfs node (a pseudo-terminal). sysfsRoot is "/sys" except in tests.
bool isComPortUsb(const QString& portName, const PortMap& map, const QString& sysfsRoot = QStringLiteral("/sys"));

} // namespace lumvo::platform
