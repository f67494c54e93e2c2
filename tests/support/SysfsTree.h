#pragma once
// A small sysfs tree with the devices it describes, in a folder of its own: ttyUSB0 (a USB serial adapter,
// also reached through a by-id link) and ttyACM0 (a USB modem) hang on USB buses, ttyS0 on the platform bus.
// The devices are plain files named as the kernel names them.

#include <QString>
#include <QTemporaryDir>

namespace lumvo::test {

class SysfsTree {
public:
    SysfsTree();

    QString sysfsRoot() const { return dir_.filePath(QStringLiteral("sys")); }
    // "ttyS0" -> its device file; "by-id" -> the adapter's by-id link.
    QString device(const QString& name) const;

private:
    void tty(const QString& name, const QString& busPath);
    QTemporaryDir dir_;
};

} // namespace lumvo::test
