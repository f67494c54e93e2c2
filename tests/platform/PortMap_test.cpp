/*
 * Checks how COM names are tied to Linux device paths through the [Ports] section of a settings
 * file. Each fixture test has its own temporary folder and replaces device discovery with a fixed
 * list, so the outcome does not depend on the machine's hardware. Discovery is set before a port
 * is asked for, because devicePath itself assigns and stores entries for new devices, whereas
 * lookUp only reports what the assignment would be.
 */
#include "platform/IniFile.h"
#include "platform/PortMap.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace lumvo::platform;

namespace {

QStringList (*const none)() = [] { return QStringList(); };

// Yields three paths. Their order matters, as the tests expect numbers to be given out in this
// order.
QStringList twoAdapters() {
    return {QStringLiteral("/dev/serial/by-id/usb-FTDI_A1"), QStringLiteral("/dev/ttyS0"),
            QStringLiteral("/dev/ttyUSB1")};
}

class PortMapTest : public ::testing::Test {
protected:
    PortMapTest() { folder.unmapPorts(); } // a settings file as an installation starts with
    // The discovery function is static and shared by all maps, so it is put back for the tests
    // that follow.
    ~PortMapTest() override { PortMap::setDiscovery(nullptr); }
    QString file() const { return folder.file(QStringLiteral("lumvo-settings.ini")); }
    lumvo::test::TempProgramFolder folder;
};

} // namespace

TEST(PortMapName, OnlyComAndANumberArePortNames) {
    // The number 0 means "not a port name", which is why COM0 is refused as well. Case and
    // surrounding blanks do not count.
    const struct {
        const char* name;
        int number;
    } cases[] = {{"COM1", 1}, {"com12", 12}, {" COM3 ", 3},     {"COM0", 0},
                 {"COM", 0},  {"COM1a", 0},  {"/dev/ttyS0", 0}, {"LPT1", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PortMap::portNumber(QString::fromLatin1(c.name)), c.number) << c.name;
}

TEST_F(PortMapTest, NewDevicesTakeTheLowestFreeNumbersInOrderAndAreStored) {
    // COM2 is taken in advance, so the three discovered devices must go around it to COM1, COM3
    // and COM4.
    IniFile::write(file(), QStringLiteral("Ports"), QStringLiteral("COM2"), QStringLiteral("/dev/ttyACM0"));
    PortMap::setDiscovery(&twoAdapters);
    const PortMap map(file());
    EXPECT_EQ(map.devicePath(QStringLiteral("com1")), QStringLiteral("/dev/serial/by-id/usb-FTDI_A1"));
    EXPECT_EQ(IniFile::read(file(), QStringLiteral("Ports"), QStringLiteral("COM1")),
              QStringLiteral("/dev/serial/by-id/usb-FTDI_A1"));
    EXPECT_EQ(IniFile::read(file(), QStringLiteral("Ports"), QStringLiteral("COM2")), QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(IniFile::read(file(), QStringLiteral("Ports"), QStringLiteral("COM3")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(IniFile::read(file(), QStringLiteral("Ports"), QStringLiteral("COM4")), QStringLiteral("/dev/ttyUSB1"));

    // A second look finds every device mapped: numbers stay, nothing is added twice.
    EXPECT_TRUE(map.assignNewDevices(twoAdapters()).isEmpty());
    // The one entry written by hand plus the three assigned.
    EXPECT_EQ(IniFile::keys(file(), QStringLiteral("Ports")).size(), 4);
}

TEST_F(PortMapTest, APortWithoutADeviceSaysSo) {
    PortMap::setDiscovery(none);
    QString error;
    EXPECT_FALSE(PortMap(file()).devicePath(QStringLiteral("COM5"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("COM5 has no serial device"))) << error.toStdString();
    EXPECT_FALSE(PortMap(file()).devicePath(QStringLiteral("ttyS0"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("is not a port name")));
}

TEST_F(PortMapTest, EntriesTheMapMakesAreNamedOnceWithTheEntriesToChange) {
    PortMap::setDiscovery(&twoAdapters);
    IniFile::write(file(), QStringLiteral("Ports"), QStringLiteral("COM2"), QStringLiteral("/dev/ttyACM0"));
    const PortMap map(file());
    QString notice;
    // Asking for COM4 alone maps all new devices, so the notice has to name COM1 and COM3 too.
    EXPECT_EQ(map.devicePath(QStringLiteral("COM4"), nullptr, &notice), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(notice, "COM1 mapped to /dev/serial/by-id/usb-FTDI_A1, COM3 mapped to /dev/ttyS0, COM4 mapped to "
                      "/dev/ttyUSB1 (change [Ports] COM1, COM3, COM4 in " +
                          file() + ")");
    // COM1 was stored by the call above, so asking for it makes no new entry and leaves the notice
    // empty.
    notice.clear();
    EXPECT_EQ(map.devicePath(QStringLiteral("COM1"), nullptr, &notice),
              QStringLiteral("/dev/serial/by-id/usb-FTDI_A1"));
    EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
}

TEST_F(PortMapTest, ALookStoresNothingAndAChosenDeviceReplacesTheEntry) {
    PortMap::setDiscovery(&twoAdapters);
    IniFile::write(file(), QStringLiteral("Ports"), QStringLiteral("COM2"), QStringLiteral("/dev/ttyACM0"));
    const QByteArray before = folder.read(QStringLiteral("lumvo-settings.ini"));
    const PortMap map(file());
    // The file has no COM3; the answer is the device that would get that number, with COM1 free
    // and COM2 taken.
    EXPECT_EQ(map.lookUp(QStringLiteral("com3")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(map.lookUp(QStringLiteral("COM2")), QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(map.lookUp(QStringLiteral("COM9")), std::nullopt);
    // The whole file is compared byte for byte, so even a rewrite with the same entries but
    // another layout would show.
    EXPECT_EQ(folder.read(QStringLiteral("lumvo-settings.ini")), before);

    EXPECT_TRUE(map.setDevice(QStringLiteral("com2"), QStringLiteral("/dev/serial/by-path/pci-0:1.0-port0")));
    EXPECT_EQ(IniFile::read(file(), QStringLiteral("Ports"), QStringLiteral("COM2")),
              QStringLiteral("/dev/serial/by-path/pci-0:1.0-port0"));
    EXPECT_FALSE(map.setDevice(QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0")));
}
