/*
 * Builds a miniature sys and dev tree in a temporary folder, all of it from the constructor. Each
 * tty gets a bus folder, a class entry whose device link leads to that folder, and an empty file
 * under dev.
 */
#include "support/SysfsTree.h"

#include <QDir>
#include <QFile>

namespace lumvo::test {

SysfsTree::SysfsTree() {
    tty(QStringLiteral("ttyUSB0"), QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0"));
    tty(QStringLiteral("ttyACM0"), QStringLiteral("devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1:1.0"));
    tty(QStringLiteral("ttyS0"), QStringLiteral("devices/platform/serial8250"));
    QDir().mkpath(dir_.filePath(QStringLiteral("dev/serial/by-id")));
    // The target comes first: the by-id name points at dev/ttyUSB0, whose folder the mkpath above
    // had to make.
    QFile::link(device(QStringLiteral("ttyUSB0")), device(QStringLiteral("by-id")));
}

QString SysfsTree::device(const QString& name) const {
    if (name == QLatin1String("by-id"))
        return dir_.filePath(QStringLiteral("dev/serial/by-id/usb-Adapter_A1-if00-port0"));
    return dir_.filePath(QStringLiteral("dev/") + name);
}

void SysfsTree::tty(const QString& name, const QString& busPath) {
    const QString sys = sysfsRoot();
    QDir().mkpath(sys + QLatin1Char('/') + busPath);
    QDir().mkpath(sys + QStringLiteral("/class/tty/") + name);
    QFile::link(sys + QLatin1Char('/') + busPath,
                sys + QStringLiteral("/class/tty/") + name + QStringLiteral("/device"));
    // Opening a file for writing creates the file but not its folder, so dev must exist first.
    QDir().mkpath(dir_.filePath(QStringLiteral("dev")));
    QFile file(device(name));
    file.open(QIODevice::WriteOnly);
}

} // namespace lumvo::test
