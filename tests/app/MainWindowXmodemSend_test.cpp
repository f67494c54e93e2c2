// The main window's XMODEM send over a pseudo-terminal: the program's send of a file for an XMODEM machine
// against lrzsz's rx, the panel's Cancel, and a transfer the machine refuses.
#include "app/Program.h"
#include "app/XmodemSendWindow.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/EventYield.h"
#include "platform/PortMap.h"
#include "platform/Prompts.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortLayer.h"
#include "support/PeerProcess.h"
#include "support/PtyPair.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QDeadlineTimer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <poll.h>
#include <unistd.h>

using namespace lumvo;
using platform::Answer;
using platform::Icon;

namespace {

QStringList noDevices() {
    return {};
}

QByteArray program(int size) {
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char((i * 31 + 7) & 0xFF)); // every byte value, NUL, XON, XOFF and CAN among them
    return data;
}

class MainWindowXmodemSend : public ::testing::Test {
protected:
    MainWindowXmodemSend() {
        platform::PortMap::setDiscovery(&noDevices);
        SaveSettingX("Settings", "RunBefore", "Yes");
        SaveSettingX("Ports", "COM1", pty.slavePath());
        SaveSettingX("Machine1", "CommPort", "0");
        SaveSettingX("Machine1", "iBaudrate", "12");
        SaveSettingX("Machine1", "Handshaking", "4");
        SaveSettingX("Machine1", "KeepAlive", "0");
        prompts.setDefaultAnswer(Answer::Ok);
        Program::Options options;
        options.port = makeSerialPort();
        options.findProgram = [](const QString&) { return true; };
        lumvoProgram = std::make_unique<Program>(std::move(options));
        EXPECT_EQ(lumvoProgram->start(QString()), std::nullopt);
    }
    ~MainWindowXmodemSend() override { platform::PortMap::setDiscovery(nullptr); }

    // Sends the file as a file dropped on the main window's Send button is sent.
    void send(const QString& file) { lumvoProgram->terminal().routes().sendFileNoWindow(file); }

    bool waitForEnd(int limitMs = 60'000) {
        const QDeadlineTimer deadline(limitMs);
        while (lumvoProgram->xmodemSend().running() && !deadline.hasExpired())
            platform::waitForEvents(std::chrono::milliseconds(100));
        return !lumvoProgram->xmodemSend().running();
    }

    // What the program wrote to the line, read from the far end until `total` bytes came or the time is up.
    QByteArray readLine(qsizetype total, int limitMs) {
        QByteArray got;
        const QDeadlineTimer deadline(limitMs);
        while (got.size() < total && !deadline.hasExpired()) {
            platform::waitForEvents(std::chrono::milliseconds(20));
            pollfd p{pty.master(), POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                char buffer[256];
                const ssize_t n = ::read(pty.master(), buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, n);
            }
        }
        return got;
    }

    test::TempProgramFolder folder;
    test::PtyPair pty;
    test::ScriptedPrompts prompts;
    std::unique_ptr<Program> lumvoProgram;
};

} // namespace

TEST_F(MainWindowXmodemSend, TheMachineGetsHeaderProgramTrailerAndItsPadCharacterWithCrcAndChecksum) {
    SaveSettingX("Machine1", "HeaderSend", "37,!500,13,10"); // the pause cannot be kept inside a block
    SaveSettingX("Machine1", "TrailerSend", "37");
    SaveSettingX("Machine1", "XModemPad", "0");
    const QByteArray data = program(1000);
    folder.write("part.nc", data);
    for (const bool crc : {true, false}) {
        prompts.clear();
        QFile::remove(folder.file("in.nc"));
        test::PeerProcess rx(pty.master(), "socat", {"-", crc ? "EXEC:rx -b -q -c in.nc" : "EXEC:rx -b -q in.nc"},
                             folder.home());
        ASSERT_TRUE(rx.started());
        send(folder.file("part.nc")); // returns when the transfer has ended, as every sender does
        ASSERT_TRUE(waitForEnd()) << crc;
        EXPECT_EQ(rx.wait(20'000), 0) << crc;
        const QByteArray sent = "%\r\n" + data + "%";
        EXPECT_EQ(folder.read("in.nc"), sent + QByteArray(1024 - sent.size(), '\0')) << crc;
        ASSERT_EQ(prompts.seen().size(), 1u) << qPrintable(prompts.texts().join('|'));
        EXPECT_EQ(prompts.seen()[0].text, "Send File OK");
        EXPECT_EQ(prompts.seen()[0].icon, Icon::Information);
        EXPECT_EQ(programState().transferMode, -1);
        EXPECT_TRUE(lumvoProgram->terminal().controls().SSTab2->isEnabled());
    }
}

TEST_F(MainWindowXmodemSend, TheSendEndsWhenThePortSaysTheTransferEndedNotOnTheNextTick) {
    const QByteArray data = program(1024);
    folder.write("part.nc", data);
    // The panel's tick would come only after an hour: the end the send sees is the one the port reports.
    auto* tick = lumvoProgram->terminal().findChild<QTimer*>("timXModem1");
    ASSERT_NE(tick, nullptr);
    tick->setInterval(3'600'000);
    test::PeerProcess rx(pty.master(), "socat", {"-", "EXEC:rx -b -q -c in.nc"}, folder.home());
    ASSERT_TRUE(rx.started());
    send(folder.file("part.nc"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(rx.wait(20'000), 0);
    EXPECT_EQ(folder.read("in.nc"), data);
    EXPECT_EQ(prompts.texts(), QStringList{"Send File OK"});
    EXPECT_EQ(programState().transferMode, -1);
    EXPECT_FALSE(lumvoProgram->port().isOpen());
}

TEST_F(MainWindowXmodemSend, CancelStopsTheTransferWithCanAndSaysCancelled) {
    folder.write("part.nc", program(300));
    // Nobody answers: the sender waits for the machine's first invitation until the operator cancels. The
    // operator does so at the panel's first tick of that wait, however long the start took on a loaded machine,
    // and the click comes from the event loop, as a real one does.
    auto* cancel = lumvoProgram->terminal().findChild<QPushButton*>("cmdXModemSendCancel");
    auto* tick = lumvoProgram->terminal().findChild<QTimer*>("timXModem1");
    ASSERT_NE(tick, nullptr);
    bool cancelOffered = false;
    QMetaObject::Connection firstTick;
    firstTick = QObject::connect(tick, &QTimer::timeout, cancel, [&] {
        QObject::disconnect(firstTick);
        QMetaObject::invokeMethod(
            cancel,
            [&] {
                cancelOffered = cancel->isEnabled();
                cancel->click();
            },
            Qt::QueuedConnection);
    });
    send(folder.file("part.nc"));
    EXPECT_TRUE(cancelOffered);
    EXPECT_FALSE(lumvoProgram->xmodemSend().running());
    EXPECT_TRUE(readLine(8, 5000).startsWith(QByteArray(8, 0x18)));
    ASSERT_EQ(prompts.seen().size(), 1u) << qPrintable(prompts.texts().join('|'));
    EXPECT_EQ(prompts.seen()[0].text, "Send Cancelled");
    EXPECT_EQ(programState().transferMode, -1);
    EXPECT_FALSE(lumvoProgram->port().isOpen()); // the machine does not keep its port alive
}

TEST_F(MainWindowXmodemSend, AFailedTransferIsNeverReportedAsSent) {
    struct Case {
        const char* what;
        std::function<void()> spoil; // before the send
        QByteArray reply;            // from the machine once the send waits
        QString text;
    };
    const Case cases[] = {
        {"machine cancels", {}, "\x18\x18", "CNC Cancelled Transfer"},
        {"file gone", [this] { QFile::remove(folder.file("part.nc")); }, {}, {}},
        {"port missing", [] { SaveSettingX("Ports", "COM1", "/dev/lumvo-no-such-port"); }, {}, {}},
    };
    for (const Case& c : cases) {
        prompts.clear();
        folder.write("part.nc", program(300));
        if (c.spoil)
            c.spoil();
        // The machine's answer comes while the send waits for it.
        if (!c.reply.isEmpty()) {
            QTimer::singleShot(300, lumvoProgram.get(), [this, &c] {
                EXPECT_EQ(::write(pty.master(), c.reply.constData(), size_t(c.reply.size())), c.reply.size());
            });
        }
        send(folder.file("part.nc"));
        EXPECT_FALSE(lumvoProgram->xmodemSend().running()) << c.what;
        ASSERT_FALSE(prompts.seen().empty()) << c.what;
        for (const auto& seen : prompts.seen()) {
            EXPECT_NE(seen.text, "Send File OK") << c.what;
            EXPECT_NE(seen.icon, Icon::Information) << c.what << ": " << qPrintable(seen.text);
        }
        if (!c.text.isEmpty()) {
            EXPECT_EQ(prompts.lastText(), c.text) << c.what;
        }
        EXPECT_EQ(programState().transferMode, -1) << c.what;
        EXPECT_TRUE(lumvoProgram->terminal().controls().SSTab2->isEnabled()) << c.what;
    }
}

TEST_F(MainWindowXmodemSend, AFadalMachineGetsItsHeaderOnTheBareLineThenThePaddedProgramByXmodem) {
    SaveSettingX("Machine1", "Handshaking", "6");
    SaveSettingX("Machine1", "HeaderSend", "37,13,10");
    SaveSettingX("Machine1", "TrailerSend", "37");
    SaveSettingX("Machine1", "XModemPad", "26");
    QByteArray data;
    for (int line = 1; data.size() < 900; ++line)
        data += "N" + QByteArray::number(line * 10) + " G01 X" + QByteArray::number(line) + "\r\n";
    folder.write("part.nc", data);
    // The control takes the header off the bare line during the program's pause, then hands the line to rx.
    const QByteArray header = "%\r\n";
    QByteArray bareLine;
    std::optional<test::PeerProcess> rx;
    QTimer control;
    QObject::connect(&control, &QTimer::timeout, [&] {
        char buffer[64];
        while (bareLine.size() < header.size()) {
            pollfd p{pty.master(), POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                return;
            const ssize_t n = ::read(pty.master(), buffer, size_t(header.size() - bareLine.size()));
            if (n <= 0)
                return;
            bareLine.append(buffer, n);
        }
        control.stop();
        rx.emplace(pty.master(), "socat", QStringList{"-", "EXEC:rx -b -q -c in.nc"}, folder.home());
    });
    control.start(20);
    send(folder.file("part.nc"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(bareLine, header);
    ASSERT_TRUE(rx && rx->started());
    EXPECT_EQ(rx->wait(20'000), 0);
    // No header in the copy: the program, its trailer and the machine's pad character to whole blocks.
    const QByteArray sent = data + "%";
    EXPECT_EQ(folder.read("in.nc"), sent + QByteArray(int(1024 - sent.size()), '\x1a'));
    ASSERT_EQ(prompts.seen().size(), 1u) << qPrintable(prompts.texts().join('|'));
    EXPECT_EQ(prompts.seen()[0].text, "Send File OK");
}
