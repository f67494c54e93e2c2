/*
 * Checks which mapped COM ports count as USB. The fixture writes port-to-device entries into a
 * settings file in a temporary folder, and each test then builds a PortMap from that file and asks
 * isComPortUsb about names in it. The sysfs root is passed in as an argument, so the answers come
 * from the test's own tree and not from the host's devices.
 */
#include "platform/IniFile.h"
#include "platform/PortMap.h"
#include "platform/UsbSerial.h"
#include "support/PtyPair.h"
#include "support/SysfsTree.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumvo::platform;

namespace {

QStringList (*const noDevices)() = [] { return QStringList(); };

class UsbSerialTest : public ::testing::Test {
protected:
    UsbSerialTest() {
        // Discovery is static state of PortMap, so the destructor has to reset it or later tests
        // in the same process would inherit the empty list.
        PortMap::setDiscovery(noDevices);
        port("COM1", tree.device("ttyS0"));
        port("COM12", tree.device("by-id"));
        port("COM2", tree.device("ttyACM0"));
        port("COM3", pty.slavePath());
        port("COM5", tree.device("ttyUSB7")); // unplugged
    }
    ~UsbSerialTest() override { PortMap::setDiscovery(nullptr); }

    void port(const char* name, const QString& device) {
        IniFile::write(settings(), QStringLiteral("Ports"), QString::fromLatin1(name), device);
    }
    QString settings() const { return dir.filePath(QStringLiteral("settings.ini")); }

    QTemporaryDir dir;
    lumvo::test::SysfsTree tree;
    lumvo::test::PtyPair pty;
};

} // namespace

TEST_F(UsbSerialTest, OnlyAPortWhoseOwnDeviceHangsOnAUsbBusCounts) {
    ASSERT_TRUE(pty.ok());
    const PortMap map(settings());
    const struct {
        const char* port;
        bool usb;
    } cases[] = {
        {"COM12", true},    // adapter, reached through its by-id link
        {"com12", true},    // letter case does not matter
        {"COM2", true},     // USB modem class
        {"COM1", false},    // built-in UART, although COM12 is USB
        {"COM3", false},    // pseudo-terminal: no sysfs node
        {"COM5", false},    // mapped, device gone
        {"COM9", false},    // not mapped
        {"ttyUSB0", false}, // not a port name
    };
    for (const auto& c : cases)
        EXPECT_EQ(isComPortUsb(QString::fromLatin1(c.port), map, tree.sysfsRoot()), c.usb) << c.port;
}

TEST_F(UsbSerialTest, WithoutSysfsNoPortIsUsb) {
    const PortMap map(settings());
    // Nothing creates "nosys" in the temporary folder, so the sysfs root is missing. COM12 keeps
    // the mapping that counts as USB in the test above.
    EXPECT_FALSE(isComPortUsb(QStringLiteral("COM12"), map, dir.filePath(QStringLiteral("nosys"))));
}
