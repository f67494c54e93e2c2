// The real port through a pseudo-terminal, against the simulated control.

#include "platform/EventYield.h"
#include "platform/IniFile.h"
#include "platform/PortMap.h"
#include "platform/TermiosSerialPort.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <asm/termbits.h>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumvo;
using namespace lumvo::platform;
using lumvo::test::SimulatedControl;
using Event = SimulatedControl::Event;
using namespace std::chrono_literals;

namespace {

QStringList noDevices() {
    return {};
}

class TermiosPortTest : public ::testing::Test {
protected:
    TermiosPortTest() {
        PortMap::setDiscovery(&noDevices);
        IniFile::write(settings(), QStringLiteral("Ports"), QStringLiteral("COM1"), control.devicePath());
    }
    ~TermiosPortTest() override { PortMap::setDiscovery(nullptr); }

    QString settings() const { return folder.file(QStringLiteral("lumvo-settings.ini")); }

    std::unique_ptr<TermiosSerialPort> makePort(const QString& name = QStringLiteral("COM1")) {
        const QString file = settings();
        auto port = std::make_unique<TermiosSerialPort>(
            [file](const QString& portName, QString* error) { return PortMap(file).devicePath(portName, error); });
        port->setPortName(name);
        port->setSettings(QStringLiteral("9600,N,8,1"));
        return port;
    }

    // Reads from the port until `total` bytes came or the time is up.
    QByteArray readUntil(SerialPort& port, qsizetype total) {
        QByteArray got;
        control.waitFor([&] {
            got += port.readAll();
            return got.size() >= total;
        });
        return got;
    }

    test::TempProgramFolder folder;
    SimulatedControl control;
};

// The descriptor this process has open on the device, or -1.
int descriptorOf(const QString& device) {
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(name)).symLinkTarget() == device)
            return name.toInt();
    }
    return -1;
}

// A driver that cannot run one rate, put in front of the device for as long as it lives: asked for that rate,
// it fails the call, or takes it and keeps its old rate (as drivers without arbitrary rates do).
struct RefusingDriver {
    RefusingDriver(const QString& device, int rate, bool failTheCall) {
        struct stat st {};
        ::stat(device.toLocal8Bit().constData(), &st);
        current() = {st.st_rdev, rate, failTheCall};
    }
    ~RefusingDriver() { current() = {}; }
    struct Rule {
        dev_t device = 0;
        int rate = 0;
        bool failTheCall = false;
    };
    static Rule& current() {
        static Rule rule;
        return rule;
    }
};

QByteArray allByteValues() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

} // namespace

// Every ioctl of this test program passes here; only the rule of a RefusingDriver changes one.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    using Real = int (*)(int, unsigned long, ...);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "ioctl"));
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    const RefusingDriver::Rule& rule = RefusingDriver::current();
    struct stat st {};
    if (request == TCSETS2 && rule.device != 0 && ::fstat(fd, &st) == 0 && st.st_rdev == rule.device) {
        termios2 asked = *static_cast<const termios2*>(argument);
        if (static_cast<int>(asked.c_ospeed) == rule.rate) {
            if (rule.failTheCall) {
                errno = EINVAL;
                return -1;
            }
            termios2 old{};
            real(fd, TCGETS2, &old);
            asked.c_cflag =
                (asked.c_cflag & ~(CBAUD | (CBAUD << IBSHIFT))) | (old.c_cflag & (CBAUD | (CBAUD << IBSHIFT)));
            asked.c_ispeed = old.c_ispeed;
            asked.c_ospeed = old.c_ospeed;
            return real(fd, TCSETS2, &asked);
        }
    }
    return real(fd, request, argument);
}

TEST_F(TermiosPortTest, EveryByteValuePassesBothWaysUnchanged) {
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true)) << port->lastError().toStdString();
    ASSERT_TRUE(control.waitFor([&] { return control.portOpen(); }));
    EXPECT_TRUE(control.lineState().raw);

    // Without XON/XOFF, 17 and 19 are data like any other byte; CR and LF are not translated.
    const QByteArray bytes = allByteValues() + allByteValues();
    ASSERT_TRUE(port->write(bytes));
    ASSERT_TRUE(control.waitForBytes(bytes.size()));
    EXPECT_EQ(control.received(), bytes);

    control.send(bytes);
    EXPECT_EQ(readUntil(*port, bytes.size()), bytes);
}

TEST_F(TermiosPortTest, LineSettingsAndFlowControlReachTheDevice) {
    struct Case {
        const char* settings;
        int handshaking;
        int baud, dataBits;
        char parity;
        int stopBits;
        bool ixon, crtscts;
    };
    const Case cases[] = {
        {"19200,E,7,2", handshakeNone, 19200, 7, 'E', 2, false, false},
        {"4800,o,8,1", handshakeXonXoff, 4800, 8, 'O', 1, true, false},
        {"12345,M,5,1", handshakeRtsCts, 12345, 5, 'M', 1, false, true}, // a rate off the standard list
        {"110,S,6,2", handshakeBoth, 110, 6, 'S', 2, true, true},
        {"460800,N,8,1", handshakeNone, 460800, 8, 'N', 1, false, false},
    };
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true)) << port->lastError().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // Applied while open: the line changes at once.
        ASSERT_TRUE(port->setSettings(QString::fromLatin1(c.settings)));
        port->setHandshaking(c.handshaking);
        const auto line = control.lineState();
        EXPECT_EQ(line.baud, c.baud);
        // A pseudo-terminal keeps 8 data bits without parity whatever it is told; the port's own record
        // of the framing is what the fake port drains by.
        EXPECT_EQ(port->lineSettings().dataBits, c.dataBits);
        EXPECT_EQ(port->lineSettings().parity, c.parity);
        EXPECT_EQ(line.stopBits, c.stopBits);
        EXPECT_EQ(line.ixon, c.ixon);
        EXPECT_EQ(line.ixoff, c.ixon);
        EXPECT_FALSE(line.ixany);
        EXPECT_EQ(line.crtscts, c.crtscts);
        EXPECT_TRUE(line.raw);
        if (c.ixon) {
            EXPECT_EQ(line.vstart, 17);
            EXPECT_EQ(line.vstop, 19);
        }
    }
}

TEST_F(TermiosPortTest, ARateTheDriverRefusesIsReportedAndTheOldSettingsStay) {
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true)) << port->lastError().toStdString();
    for (const bool failTheCall : {true, false}) {
        SCOPED_TRACE(failTheCall ? "the driver fails the call" : "the driver keeps its old rate");
        RefusingDriver driver(control.devicePath(), 12345, failTheCall);
        QString error;
        EXPECT_FALSE(port->setSettings(QStringLiteral("12345,E,7,2"), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("12345"))) << error.toStdString();
        EXPECT_EQ(port->settings(), QStringLiteral("9600,N,8,1"));
        EXPECT_EQ(control.lineState().baud, 9600);
        EXPECT_EQ(control.lineState().stopBits, 1);
        EXPECT_TRUE(port->setSettings(QStringLiteral("19200,N,8,1"), &error)) << error.toStdString();
        EXPECT_TRUE(port->setSettings(QStringLiteral("9600,N,8,1"), &error)) << error.toStdString();
    }
    // Opening with a rate the driver refuses fails and says why.
    port->setOpen(false);
    ASSERT_TRUE(port->setSettings(QStringLiteral("12345,N,8,1")));
    RefusingDriver driver(control.devicePath(), 12345, false);
    QString error;
    EXPECT_FALSE(port->setOpen(true, &error));
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(error.contains(QStringLiteral("12345"))) << error.toStdString();
}

TEST_F(TermiosPortTest, RefusedSettingsKeepTheOldOnes) {
    auto port = makePort();
    for (const char* bad : {"9600,E,7", "9600,X,7,2", "9600,E,9,2", "9600,E,7,3", "0,E,7,2", "fast,E,7,2", ""}) {
        QString error;
        EXPECT_FALSE(port->setSettings(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(port->settings(), QStringLiteral("9600,N,8,1"));
    }
}

TEST_F(TermiosPortTest, XoffStopsOutputAndOnlyXonResumesIt) {
    auto port = makePort();
    port->setHandshaking(handshakeXonXoff);
    ASSERT_TRUE(port->setOpen(true));
    control.send(QByteArray(1, xoffByte));
    ASSERT_TRUE(control.waitForEvent(Event::OutputStopped));

    const QByteArray program("%\r\nO1000\r\nG0 X10 Y20\r\nM30\r\n%\r\n");
    ASSERT_TRUE(port->write(program));
    // Any other byte must not restart the output; it arrives as data.
    control.send("A");
    EXPECT_EQ(readUntil(*port, 1), QByteArray("A"));
    EXPECT_TRUE(control.received().isEmpty());
    EXPECT_EQ(port->outputCount(), program.size());

    control.send(QByteArray(1, xonByte));
    ASSERT_TRUE(control.waitForBytes(program.size()));
    EXPECT_EQ(control.received(), program);
    EXPECT_TRUE(control.waitFor([&] { return port->outputCount() == 0; }));
    EXPECT_EQ(port->readAll(), QByteArray()); // XON and XOFF were taken by the port
}

TEST_F(TermiosPortTest, AnXoffStormStopsTheLineBeforeTheNextBlock) {
    // The driver holds the line (kernel XON/XOFF); the program writes one block at a time and the next once the
    // output count reads 0, as the sender does. After each block the control says XOFF, holds for a moment,
    // says XON, and counts what still came after its XOFF: a control of that kind alarms after ten
    // characters. The kernel acts on a received XOFF on a worker thread of its own, so on a loaded machine a
    // rare stop comes late whoever writes (up to about one in two hundred while the whole suite runs in
    // parallel); a block that follows the last one before the machine could answer it is ours, and was one
    // XOFF in forty.
    auto port = makePort();
    port->setSettings(QStringLiteral("115200,E,7,2"));
    port->setHandshaking(handshakeXonXoff);
    ASSERT_TRUE(port->setOpen(true));
    control.xoffStorm(std::chrono::milliseconds(2));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int n = 1; std::chrono::steady_clock::now() < end; ++n) {
        const QByteArray block = "N" + QByteArray::number(n) + " G1 X" + QByteArray::number(n % 997) + ".125 Y-" +
                                 QByteArray::number(n % 313) + ".5 Z0.75 F1200.\r\n";
        ASSERT_TRUE(port->write(block));
        ASSERT_TRUE(control.waitFor([&] { return port->outputCount() == 0; }));
    }
    control.xoffStorm({});
    const std::vector<int> after = control.bytesAfterEachXoff();
    ASSERT_GE(after.size(), 200u);
    const auto late = std::count_if(after.begin(), after.end(), [](int bytes) { return bytes > 10; });
    EXPECT_LE(late * 100, qsizetype(after.size())) << late << " of " << after.size() << " XOFFs let a block through";
}

TEST_F(TermiosPortTest, AControlPacesTheSendWithXoffAfterNBytesAndAnswersAPattern) {
    auto port = makePort();
    port->setHandshaking(handshakeXonXoff);
    ASSERT_TRUE(port->setOpen(true));
    QByteArray program;
    for (int n = 1; program.size() < 4096; ++n)
        program += "N" + QByteArray::number(n) + " G1 X" + QByteArray::number(n % 97) + "\r\n";
    program += "M30\r\n";
    control.replyAfterBytes(256, QByteArray(1, xoffByte)); // its buffer is full
    control.replyAfterPattern("M30\r\n", "\x06");          // it acknowledges the end of the program

    ASSERT_TRUE(port->write(program.left(300)));
    ASSERT_TRUE(control.waitForEvent(Event::OutputStopped));
    ASSERT_TRUE(port->write(program.mid(300)));
    control.send("?"); // once the port has read this, it has also taken the XOFF before it
    EXPECT_EQ(readUntil(*port, 1), QByteArray("?"));
    // The line stopped at the XOFF, give or take the piece under way: nothing was lost or skipped, and the port
    // still counts every byte it holds.
    const qsizetype taken = control.received().size();
    EXPECT_GE(taken, 256);
    EXPECT_LE(taken, 300);
    EXPECT_EQ(control.received(), program.left(taken));
    EXPECT_EQ(port->outputCount(), program.size() - taken);

    control.send(QByteArray(1, xonByte));
    ASSERT_TRUE(control.waitForBytes(program.size()));
    EXPECT_EQ(control.received(), program);
    EXPECT_EQ(readUntil(*port, 1), QByteArray("\x06"));
}

TEST_F(TermiosPortTest, ClearingTheOutputCountDiscardsUnsentBytes) {
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true));
    control.setReading(false);
    const QByteArray big(512 * 1024, 'N');
    ASSERT_TRUE(port->write(big));
    ASSERT_TRUE(control.waitFor([&] { return port->outputCount() > 0 && port->outputCount() < big.size(); }));
    port->clearOutput();
    EXPECT_EQ(port->outputCount(), 0);
    control.setReading(true);
    ASSERT_TRUE(control.waitForEvent(Event::FlushedWrite));
    EXPECT_LT(control.received().size(), big.size());
}

TEST_F(TermiosPortTest, ACloseLeavesWhatTheMachineHasNotReadYetForIt) {
    // A busy machine has not read the end of the program when the port closes: the bytes sit in the
    // pseudo-terminal's queues, which the output count cannot see, and must still reach it. More than the far
    // end's read buffer holds (4 KB), well less than the pseudo-terminal takes with nobody reading.
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true));
    control.setReading(false);
    QByteArray program;
    for (int n = 1; program.size() < 7000; ++n)
        program += "N" + QByteArray::number(n) + " G1 X" + QByteArray::number(n % 97) + "\r\n";
    ASSERT_TRUE(port->write(program));
    ASSERT_TRUE(control.waitFor([&] { return port->outputCount() == 0; }));
    port->setOpen(false);
    EXPECT_EQ(port->discardedAtClose(), 0);
    control.setReading(true);
    ASSERT_TRUE(control.waitForBytes(program.size()));
    EXPECT_EQ(control.received(), program);
}

TEST_F(TermiosPortTest, ACloseWaitsForAMachineHoldingTheLineOnlyUpToItsLimit) {
    QByteArray program;
    for (int n = 1; program.size() < 1200; ++n)
        program += "N" + QByteArray::number(n) + " G1 Y" + QByteArray::number(n % 89) + "\r\n";

    // The machine holds the line with XOFF for a while after every 400 bytes: the close waits for it.
    {
        auto port = makePort();
        port->setHandshaking(handshakeXonXoff);
        ASSERT_TRUE(port->setOpen(true));
        control.xoffStorm(150ms, 400);
        port->setCloseDrainLimit(30s);
        ASSERT_TRUE(port->write(program));
        port->setOpen(false);
        EXPECT_EQ(port->discardedAtClose(), 0);
        ASSERT_TRUE(control.waitForBytes(program.size()));
        EXPECT_EQ(control.received(), program);
        control.xoffStorm({});
    }

    // Another machine holds the line for longer than the limit: the close ends at the limit and says what it
    // threw away, none of which reaches the machine afterwards.
    SimulatedControl holding;
    IniFile::write(settings(), QStringLiteral("Ports"), QStringLiteral("COM2"), holding.devicePath());
    auto port = makePort(QStringLiteral("COM2"));
    port->setHandshaking(handshakeXonXoff);
    ASSERT_TRUE(port->setOpen(true));
    holding.send(QByteArray(1, xoffByte));
    ASSERT_TRUE(holding.waitForEvent(Event::OutputStopped));
    port->setCloseDrainLimit(200ms);
    ASSERT_TRUE(port->write(program));
    const auto start = std::chrono::steady_clock::now();
    port->setOpen(false);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 200ms);
    EXPECT_LT(took, 10s);
    EXPECT_EQ(port->discardedAtClose(), program.size());
    ASSERT_TRUE(holding.waitForEvent(Event::PortClosed));
    EXPECT_EQ(holding.unread(), 0);
    EXPECT_TRUE(holding.received().isEmpty());
}

TEST_F(TermiosPortTest, AFullInputBufferHoldsTheMachineBackAndLosesNothing) {
    auto port = makePort();
    port->setHandshaking(handshakeXonXoff);
    port->setInBufferSize(1024);
    ASSERT_TRUE(port->setOpen(true));
    QByteArray burst;
    for (int i = 0; i < 256 * 1024; ++i)
        burst.append(static_cast<char>('A' + i % 26));
    control.send(burst);
    // Reading stops at the buffer size, so the driver's buffer fills and holds the machine off.
    ASSERT_TRUE(control.waitFor([&] { return port->inputCount() >= 1024; }));
    EXPECT_LT(port->inputCount(), burst.size());
    EXPECT_EQ(readUntil(*port, burst.size()), burst);
}

TEST_F(TermiosPortTest, TheControlSeesTheInputFlowedAndTheOutputStoppedOnlyWithXonXoff) {
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true));
    control.send(QByteArray(1, xoffByte));
    EXPECT_EQ(readUntil(*port, 1), QByteArray(1, xoffByte));
    ASSERT_TRUE(port->write("G1"));
    EXPECT_TRUE(control.waitForBytes(2));
    EXPECT_EQ(control.count(Event::OutputStopped), 0);
}

TEST_F(TermiosPortTest, CloseAndReopenAreSeenByTheControl) {
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true));
    ASSERT_TRUE(control.waitForEvent(Event::PortOpened));
    port->setOpen(false);
    EXPECT_FALSE(port->isOpen());
    ASSERT_TRUE(control.waitForEvent(Event::PortClosed));
    ASSERT_TRUE(port->setOpen(true));
    ASSERT_TRUE(control.waitForEvent(Event::PortOpened, 2));
    ASSERT_TRUE(port->write("OK"));
    EXPECT_TRUE(control.waitForBytes(2));
}

TEST_F(TermiosPortTest, ClosingLeavesTheDeviceAsItWasFound) {
    const SimulatedControl::LineState before = control.lineState();
    ASSERT_FALSE(before.raw); // a new pseudo-terminal is a cooked terminal
    auto port = makePort();
    port->setHandshaking(handshakeRtsCts);
    ASSERT_TRUE(port->setOpen(true));
    ASSERT_TRUE(control.waitForEvent(Event::PortOpened));
    ASSERT_TRUE(control.lineState().raw);
    port->setOpen(false);
    ASSERT_TRUE(control.waitForEvent(Event::PortClosed));
    EXPECT_EQ(control.lineState(), before);

    // Nor is it left for the port's user alone: the next program may open it.
    const int fd = ::open(control.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    int exclusive = -1;
    EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    ::close(fd);
}

TEST_F(TermiosPortTest, ASecondOpenOfAHeldPortFailsWithAClearText) {
    auto first = makePort();
    ASSERT_TRUE(first->setOpen(true));
    const QString lock = lockFilePath(first->devicePath());
    ASSERT_FALSE(lock.isEmpty());
    EXPECT_TRUE(QFile::exists(lock));

    auto second = makePort();
    QString error;
    EXPECT_FALSE(second->setOpen(true, &error));
    EXPECT_FALSE(second->isOpen());
    EXPECT_TRUE(error.contains(QStringLiteral("in use by another program"))) << error.toStdString();
    EXPECT_EQ(second->lastError(), error);

    // The holder is unharmed, and the port is free again once it lets go.
    ASSERT_TRUE(first->write("1"));
    EXPECT_TRUE(control.waitForBytes(1));
    first->setOpen(false);
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_TRUE(second->setOpen(true, &error)) << error.toStdString();
}

TEST_F(TermiosPortTest, AStaleLockFileOfAGoneProgramIsTakenOver) {
    const QString lock = lockFilePath(QFileInfo(control.devicePath()).canonicalFilePath());
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("    999999\n"); // no such process
    file.close();
    auto port = makePort();
    QString error;
    EXPECT_TRUE(port->setOpen(true, &error)) << error.toStdString();
    port->setOpen(false);
    EXPECT_FALSE(QFile::exists(lock));
}

TEST_F(TermiosPortTest, AHangUpMakesWritesFailWithoutHanging) {
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true));
    ASSERT_TRUE(port->write("G0 X1\r\n"));
    ASSERT_TRUE(control.waitForBytes(7));
    control.hangUp();
    ASSERT_TRUE(control.waitFor([&] { return !port->isOpen(); }));
    QString error;
    EXPECT_FALSE(port->write("G0 X2\r\n", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("lost"))) << error.toStdString();
    EXPECT_EQ(port->lastError(), error);
}

TEST_F(TermiosPortTest, ADescriptorGoneFromUnderThePortIsALostLine) {
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true));
    const int fd = descriptorOf(QFileInfo(control.devicePath()).canonicalFilePath());
    ASSERT_GE(fd, 0);
    ::close(fd);
    port->write("G1"); // wakes the line's thread, which finds its descriptor invalid
    ASSERT_TRUE(control.waitFor([&] { return !port->isOpen(); }));
    EXPECT_TRUE(port->lastError().contains(QStringLiteral("lost"))) << port->lastError().toStdString();
    QString error;
    EXPECT_FALSE(port->write("G2", &error));
}

TEST_F(TermiosPortTest, TheControlRestsWhileThePortIsClosed) {
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true));
    ASSERT_TRUE(control.waitForEvent(Event::PortOpened));
    port->setOpen(false);
    ASSERT_TRUE(control.waitForEvent(Event::PortClosed));
    // A closed port is a hang-up on the control's side, which its poll reports at once and for ever; the
    // control must wait for the next open, not look again and again.
    const qint64 before = control.wakeUps();
    control.waitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_LT(control.wakeUps() - before, 10);
    ASSERT_TRUE(port->setOpen(true));
    ASSERT_TRUE(control.waitForEvent(Event::PortOpened, 2));
    ASSERT_TRUE(port->write("OK"));
    EXPECT_TRUE(control.waitForBytes(2));
}

TEST_F(TermiosPortTest, APunchingControlIsReadRoundAndRoundAtItsPaceUntilItStops) {
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true));
    ASSERT_TRUE(control.waitFor([&] { return control.portOpen(); }));
    const QByteArray program = "%\nO1000\nG00X1.Y2.\nM30\n%\n";
    const auto start = std::chrono::steady_clock::now();
    control.punch(program, 500us);
    // Three rounds: 72 characters, the last one 71 paces after the first.
    const QByteArray rounds = program + program + program;
    QByteArray got = readUntil(*port, rounds.size());
    EXPECT_EQ(got.left(rounds.size()), rounds);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 71 * 500us);

    control.stopPunching();
    const QByteArray all = control.punched();
    QByteArray roundAfterRound;
    while (roundAfterRound.size() < all.size())
        roundAfterRound += program;
    EXPECT_EQ(all, roundAfterRound.left(all.size()));
    got += readUntil(*port, all.size() - got.size());
    EXPECT_EQ(got, all);
}

TEST_F(TermiosPortTest, AWaitInTheEventLoopWakesForEachChangeOfTheLine) {
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true));
    ASSERT_TRUE(control.waitFor([&] { return control.portOpen(); }));
    int raised = 0;
    QObject::connect(port.get(), &SerialPort::lineActivity, port.get(), [&] { ++raised; });
    const struct {
        const char* change;
        std::function<void()> make;
        std::function<bool()> seen;
    } cases[] = {
        {"output count reaches 0", [&] { port->write(QByteArray(200, 'X')); },
         [&] { return port->outputCount() == 0; }},
        {"input arrives", [&] { control.send("abc"); }, [&] { return port->inputCount() == 3; }},
        {"line lost", [&] { control.hangUp(); }, [&] { return !port->isOpen(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        yieldEventsNow(); // nothing left over from the case before
        raised = 0;
        c.make();
        // Each wait could block for a minute: only the port's event ends it early. The change can be visible
        // from the I/O thread before its queued signal is delivered, so wait for both.
        const auto start = std::chrono::steady_clock::now();
        while ((!c.seen() || raised == 0) && std::chrono::steady_clock::now() - start < 60s)
            waitForEvents(60s);
        EXPECT_TRUE(c.seen());
        EXPECT_GT(raised, 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    }
}

TEST_F(TermiosPortTest, ASenderHearsOfRoomBeforeTheLineRunsDry) {
    // A pseudo-terminal under XON/XOFF takes no more than the line rate carries. With a low-water mark the port
    // says so while the last bytes below the mark are still on their way, so that more can follow at once.
    auto port = makePort();
    port->setSettings(QStringLiteral("1200,N,8,1")); // 120 characters a second: the mark is a second from dry
    port->setHandshaking(handshakeXonXoff);
    port->setOutputLowWater(150);
    ASSERT_TRUE(port->setOpen(true));
    ASSERT_TRUE(control.waitFor([&] { return control.portOpen(); }));
    yieldEventsNow();
    int raised = 0;
    int countAtFirst = -1;
    QObject::connect(port.get(), &SerialPort::lineActivity, port.get(), [&] {
        if (raised++ == 0)
            countAtFirst = port->outputCount();
    });
    ASSERT_TRUE(port->write(QByteArray(300, 'X')));
    const auto start = std::chrono::steady_clock::now();
    while (raised == 0 && std::chrono::steady_clock::now() - start < 30s)
        waitForEvents(30s);
    ASSERT_GT(raised, 0);
    EXPECT_GT(countAtFirst, 0);
    EXPECT_LE(countAtFirst, 150);
    EXPECT_TRUE(control.waitForBytes(300));
}

TEST_F(TermiosPortTest, PortsThatCannotOpenSayWhy) {
    IniFile::write(settings(), QStringLiteral("Ports"), QStringLiteral("COM2"), QStringLiteral("/dev/ttyNoSuchPort"));
    folder.write(QStringLiteral("plain.txt"), "not a tty");
    IniFile::write(settings(), QStringLiteral("Ports"), QStringLiteral("COM3"),
                   folder.file(QStringLiteral("plain.txt")));
    IniFile::removeKey(settings(), QStringLiteral("Ports"), QStringLiteral("COM9"));
    const struct {
        const char* port;
        const char* says;
    } cases[] = {
        {"COM2", "does not exist"},
        {"COM3", "is not a serial device"},
        {"COM9", "has no serial device"},
        {"LPT1", "is not a port name"},
    };
    for (const auto& c : cases) {
        auto port = makePort(QString::fromLatin1(c.port));
        QString error;
        EXPECT_FALSE(port->setOpen(true, &error)) << c.port;
        EXPECT_FALSE(port->isOpen());
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << error.toStdString();
    }
}

TEST_F(TermiosPortTest, ADeviceWeMayNotOpenNamesTheGroup) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may open any device";
    const QString path = folder.file(QStringLiteral("locked-tty"));
    folder.write(QStringLiteral("locked-tty"), "");
    QFile::setPermissions(path, QFileDevice::Permissions());
    IniFile::write(settings(), QStringLiteral("Ports"), QStringLiteral("COM4"), path);
    auto port = makePort(QStringLiteral("COM4"));
    QString error;
    EXPECT_FALSE(port->setOpen(true, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("dialout"))) << error.toStdString();
}

TEST_F(TermiosPortTest, TheTraceRecordsBothDirectionsInHex) {
    auto port = makePort();
    port->startTrace();
    ASSERT_TRUE(port->setOpen(true));
    ASSERT_TRUE(port->write(QByteArray("\x02G1\x03", 4)));
    ASSERT_TRUE(control.waitForBytes(4));
    control.send("\x06");
    readUntil(*port, 1);
    port->setOpen(false);
    QFile trace(port->traceFile());
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QByteArray text = trace.readAll();
    EXPECT_TRUE(text.contains(" T 02 47 31 03\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(" R 06\n")) << text.toStdString();
}

namespace {

// A transfer that answers each byte with "A" and ends at "E", as a protocol engine plugs into the port.
class AnsweringTransfer final : public LineTransfer {
public:
    void start(LineAccess& line) override {
        running_ = true;
        line.send("S");
    }
    void received(LineAccess& line, const QByteArray& bytes) override {
        for (const char c : bytes) {
            ++done_;
            line.send("A");
            if (c == 'E')
                running_ = false;
        }
    }
    void tick(LineAccess&, std::chrono::milliseconds) override { ++ticks_; }
    void cancel(LineAccess& line) override {
        line.send("C");
        running_ = false;
    }
    void lineLost(LineAccess&) override { running_ = false; }
    TransferStatus status() const override { return {3, done_, running_ ? 1 : 2, running_, {}}; }
    std::atomic<int> ticks_{0};

private:
    std::atomic<bool> running_{false};
    std::atomic<qint64> done_{0};
};

} // namespace

TEST_F(TermiosPortTest, ATransferOwnsTheLineWhileItRuns) {
    auto port = makePort();
    ASSERT_TRUE(port->setOpen(true));
    auto transfer = std::make_shared<AnsweringTransfer>();
    ASSERT_TRUE(port->startTransfer(transfer));
    ASSERT_TRUE(control.waitForBytes(1));
    EXPECT_FALSE(port->write("X")); // the program's own writes wait for the transfer to end
    EXPECT_FALSE(port->startTransfer(std::make_shared<AnsweringTransfer>()));

    control.send("xyE");
    ASSERT_TRUE(control.waitFor([&] { return !port->transferStatus().running; }));
    EXPECT_TRUE(control.waitForBytes(4));
    EXPECT_EQ(control.received(), QByteArray("SAAA"));
    EXPECT_EQ(port->transferStatus().done, 3);
    EXPECT_EQ(port->transferStatus().state, 2);
    EXPECT_EQ(port->readAll(), QByteArray()); // the transfer took the input

    // Cancelling reaches the transfer on the line's side.
    auto second = std::make_shared<AnsweringTransfer>();
    ASSERT_TRUE(port->startTransfer(second));
    EXPECT_TRUE(control.waitFor([&] { return second->ticks_ > 0; }));
    port->cancelTransfer();
    EXPECT_TRUE(control.waitForBytes(6));
    EXPECT_EQ(control.received(), QByteArray("SAAASC"));
    EXPECT_TRUE(port->write("after"));

    // Closing the port ends a running transfer too.
    auto third = std::make_shared<AnsweringTransfer>();
    ASSERT_TRUE(port->startTransfer(third));
    ASSERT_TRUE(control.waitFor([&] { return port->transferStatus().running; }));
    port->setOpen(false);
    EXPECT_FALSE(port->transferStatus().running);
}
