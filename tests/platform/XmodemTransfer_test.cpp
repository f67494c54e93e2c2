// XMODEM run by the real port on its I/O thread over a pseudo-terminal, against lrzsz on the far end, with
// the window's 250 ms poll of the transfer state.
#include "platform/IniFile.h"
#include "platform/PortMap.h"
#include "platform/TermiosSerialPort.h"
#include "platform/XmodemTransfer.h"
#include "support/PeerProcess.h"
#include "support/PtyPair.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace lumvo::platform;
using namespace lumvo::test;

namespace {

QStringList noDevices() {
    return {};
}

QByteArray program(int size) {
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char((i * 13 + 5) & 0xFF));
    return data;
}

class XmodemOnPort : public ::testing::Test {
protected:
    XmodemOnPort() {
        PortMap::setDiscovery(&noDevices);
        IniFile::write(folder.file("lumvo-settings.ini"), "Ports", "COM1", pty.slavePath());
        const QString file = folder.file("lumvo-settings.ini");
        port = std::make_unique<TermiosSerialPort>(
            [file](const QString& name, QString* error) { return PortMap(file).devicePath(name, error); });
        port->setPortName("COM1");
        port->setSettings("9600,N,8,1");
    }
    ~XmodemOnPort() override { PortMap::setDiscovery(nullptr); }

    // Polls the state every 250 ms, as the windows do, until it settles at 0 or -1; returns every state seen.
    std::vector<int> pollUntilSettled(int limitMs) {
        std::vector<int> seen;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (std::chrono::steady_clock::now() < end) {
            const int state = port->transferStatus().state;
            if (seen.empty() || seen.back() != state)
                seen.push_back(state);
            if (state == xmodem::Idle || state == xmodem::Failed)
                break;
            QThread::msleep(250);
        }
        return seen;
    }

    // Reads what the port sent to the far end until `total` bytes came or the time is up.
    QByteArray readFromPort(qsizetype total, int limitMs = 5000) {
        QByteArray got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (got.size() < total && std::chrono::steady_clock::now() < end) {
            pollfd p{pty.master(), POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buffer[256];
                const ssize_t n = ::read(pty.master(), buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, n);
            }
        }
        return got;
    }

    TempProgramFolder folder;
    PtyPair pty;
    std::unique_ptr<TermiosSerialPort> port;
};

TEST_F(XmodemOnPort, ReceivesFromSxAndSendsToRx) {
    const QByteArray data = program(5000);
    folder.write("machine.nc", data);
    ASSERT_TRUE(port->setOpen(true)) << port->lastError().toStdString();

    {
        PeerProcess sx(pty.master(), "socat", {"-", "EXEC:sx -b -q " + folder.file("machine.nc")});
        ASSERT_TRUE(startXmodemReceive(*port, folder.file("received.nc")));
        EXPECT_NE(port->transferStatus().state, xmodem::Idle); // never 0 once asked for
        const std::vector<int> seen = pollUntilSettled(30'000);
        EXPECT_EQ(seen.back(), xmodem::Idle);
        EXPECT_NE(std::find(seen.begin(), seen.end(), xmodem::Finished), seen.end());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), xmodem::Failed), 0);
        EXPECT_EQ(sx.wait(10'000), 0);
        QByteArray expected = data;
        expected.append(QByteArray(40 * 128 - data.size(), xmodem::SUB));
        EXPECT_EQ(folder.read("received.nc"), expected);
        EXPECT_EQ(port->transferStatus().done, 40 * 128);
    }
    {
        PeerProcess rx(pty.master(), "socat", {"-", "EXEC:rx -b -q -c back.nc"}, folder.home());
        ASSERT_TRUE(startXmodemSend(*port, folder.file("machine.nc")));
        EXPECT_EQ(port->transferStatus().size, data.size());
        const std::vector<int> seen = pollUntilSettled(30'000);
        EXPECT_EQ(seen.back(), xmodem::Idle);
        EXPECT_EQ(rx.wait(10'000), 0);
        EXPECT_EQ(folder.read("back.nc").left(data.size()), data);
        EXPECT_EQ(port->transferStatus().done, data.size());
    }
}

TEST_F(XmodemOnPort, CancelSendsCanAndSettlesAtFailed) {
    ASSERT_TRUE(port->setOpen(true)) << port->lastError().toStdString();
    ASSERT_TRUE(startXmodemReceive(*port, folder.file("received.nc")));
    // The receiver invites with "C"; read it, then cancel.
    QByteArray got;
    auto readSome = [&](int ms) {
        pollfd p{pty.master(), POLLIN, 0};
        if (::poll(&p, 1, ms) > 0) {
            char buffer[64];
            const ssize_t n = ::read(pty.master(), buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
    };
    readSome(5000);
    EXPECT_EQ(got, "C");
    QString error;
    EXPECT_FALSE(startXmodemSend(*port, folder.file("received.nc"), &error)); // one transfer at a time
    EXPECT_FALSE(error.isEmpty());
    const auto start = std::chrono::steady_clock::now();
    port->cancelTransfer();
    const std::vector<int> seen = pollUntilSettled(5'000);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(3)); // the final state is held, then settles
    EXPECT_EQ(seen.back(), xmodem::Failed);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), xmodem::Idle), 0);
    got.clear();
    for (int i = 0; i < 10 && got.size() < 16; ++i)
        readSome(200);
    EXPECT_EQ(got, QByteArray(8, xmodem::CAN) + QByteArray(8, xmodem::BS));
}

TEST_F(XmodemOnPort, AnInvitationThatCameBeforeTheSendIsAnswered) {
    folder.write("short.nc", program(100));
    ASSERT_TRUE(port->setOpen(true)) << port->lastError().toStdString();
    // The machine asked once, before the operator started the send, and then waits.
    ASSERT_EQ(::write(pty.master(), "C", 1), 1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (port->inputCount() == 0 && std::chrono::steady_clock::now() < end)
        QThread::msleep(1);
    ASSERT_EQ(port->inputCount(), 1);
    ASSERT_TRUE(startXmodemSend(*port, folder.file("short.nc")));
    const QByteArray got = readFromPort(133);
    ASSERT_EQ(got.size(), 133);
    EXPECT_EQ(got.at(0), xmodem::SOH);
    port->cancelTransfer();
}

TEST_F(XmodemOnPort, TheTransferKeepsTimeByItselfWhateverTheProgramClock) {
    VirtualClock frozen; // the program's clock, replaced as tests of the windows do; it never moves here
    ASSERT_TRUE(port->setOpen(true)) << port->lastError().toStdString();
    ASSERT_TRUE(startXmodemReceive(*port, folder.file("received.nc")));
    EXPECT_EQ(readFromPort(1), "C");
    // The second invitation comes after three seconds of real time.
    EXPECT_EQ(readFromPort(1, 10'000), "C");
    port->cancelTransfer();
    const std::vector<int> seen = pollUntilSettled(5'000);
    EXPECT_EQ(seen.back(), xmodem::Failed);
}

TEST_F(XmodemOnPort, ALostLineEndsTheTransfer) {
    ASSERT_TRUE(port->setOpen(true)) << port->lastError().toStdString();
    ASSERT_TRUE(startXmodemReceive(*port, folder.file("received.nc")));
    EXPECT_EQ(readFromPort(1), "C");
    // The far end goes away: closing the master hangs up the line.
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::dup2(null, pty.master());
    ::close(null);
    const std::vector<int> seen = pollUntilSettled(5'000);
    EXPECT_EQ(seen.back(), xmodem::Failed);
    EXPECT_FALSE(port->isOpen());
}

// Whoever follows a transfer hears its end from the port once, whichever way it ended, and by then the
// transfer no longer runs.
TEST_F(XmodemOnPort, EachEndOfATransferIsRaisedOnce) {
    folder.write("machine.nc", program(1000));
    ASSERT_TRUE(port->setOpen(true)) << port->lastError().toStdString();
    std::vector<bool> runningAtEnd;
    QObject::connect(port.get(), &SerialPort::transferEnded,
                     [&] { runningAtEnd.push_back(port->transferStatus().running); });
    const auto waitForEnds = [&](std::size_t count) {
        const QDeadlineTimer deadline(30'000);
        while (runningAtEnd.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return runningAtEnd.size();
    };
    {
        PeerProcess rx(pty.master(), "socat", {"-", "EXEC:rx -b -q -c back.nc"}, folder.home());
        ASSERT_TRUE(startXmodemSend(*port, folder.file("machine.nc")));
        EXPECT_EQ(waitForEnds(1), 1u);
        EXPECT_EQ(rx.wait(10'000), 0);
    }
    ASSERT_TRUE(startXmodemReceive(*port, folder.file("received.nc")));
    EXPECT_EQ(readFromPort(1), "C");
    port->cancelTransfer();
    EXPECT_EQ(waitForEnds(2), 2u);
    EXPECT_EQ(readFromPort(16), QByteArray(8, xmodem::CAN) + QByteArray(8, xmodem::BS));

    ASSERT_TRUE(startXmodemReceive(*port, folder.file("received.nc")));
    EXPECT_EQ(readFromPort(1), "C");
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC); // the far end hangs up
    ::dup2(null, pty.master());
    ::close(null);
    EXPECT_EQ(waitForEnds(3), 3u);
    EXPECT_EQ(runningAtEnd, std::vector<bool>(3, false));
}

} // namespace
