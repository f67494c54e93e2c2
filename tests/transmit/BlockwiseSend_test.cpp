// The blockwise send against a simulated control on the fake port (virtual clock). The control knows the
// frames only from the protocol's rules: an optional ACK, STX, data, pad, ETB and the exclusive OR of STX to
// ETB (0 sent as 128); it checks every frame itself and answers each as its script says.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/Prompts.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/RecordingSendLinks.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/BlockCheck.h"
#include "transmit/SendEngine.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

using namespace lumvo;
using namespace lumvo::platform;

namespace {

// What the control saw: each transmission as it arrived, and the end.
struct Received {
    QList<QByteArray> frames; // every transmission, ACK prefix included
    QList<bool> checkOk;      // the block check as the control computes it
    bool etx = false;
};

class BlockwiseSendTest : public ::testing::Test {
public:
    BlockwiseSendTest() {
        engine.setWindowLink(&window);
        engine.setStatusLink(&status);
        prompts.setDefaultAnswer(Answer::Ok);
        programState().stopRequested = false;
        test::storeMachineKeys({{"Handshaking", "5"}});
    }
    ~BlockwiseSendTest() override { clock.onAdvance({}); }

    // The control: replies are taken in order, one per transmission ("" stays silent); past the end it
    // answers ACK.
    void control(std::deque<QByteArray> replies = {}) {
        auto state =
            std::make_shared<std::pair<qsizetype, std::deque<QByteArray>>>(port.wire().size(), std::move(replies));
        clock.onAdvance([this, state](std::chrono::milliseconds) {
            if (beforeReplies)
                beforeReplies();
            const QByteArray wire = port.wire();
            qsizetype& taken = state->first;
            while (taken < wire.size()) {
                if (wire.at(taken) == '\x03') {
                    got.etx = true;
                    ++taken;
                    continue;
                }
                const qsizetype etb = wire.indexOf('\x17', taken);
                if (etb < 0 || etb + 1 >= wire.size())
                    return; // a frame still on its way
                const QByteArray frame = wire.mid(taken, etb + 2 - taken);
                taken = etb + 2;
                const qsizetype stx = frame.indexOf('\x02');
                unsigned char check = 0;
                int sum = 0;
                for (qsizetype i = stx; i < frame.size() - 1; ++i) {
                    check ^= static_cast<unsigned char>(frame.at(i));
                    sum += static_cast<unsigned char>(frame.at(i));
                }
                const bool padOk = sum >= 32; // a frame too light for the control is an error
                got.frames << frame;
                got.checkOk << (padOk && static_cast<unsigned char>(frame.back()) == (check == 0 ? 0x80 : check));
                QByteArray reply = "\x06";
                if (!state->second.empty()) {
                    reply = state->second.front();
                    state->second.pop_front();
                }
                if (!reply.isEmpty())
                    port.receive(reply);
            }
        });
    }

    void send(const QByteArray& program) {
        folder.write("part.nc", program);
        engine.sendBlockwise(folder.file("part.nc"), false, txtSendWindow);
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    QStringList steps;
    test::RecordingSendWindow window{steps};
    test::RecordingSendStatus status{steps};
    FakeSerialPort port;
    PortLayer layer{port};
    EditControl txtSendWindow;
    SendEngine engine{port, layer, txtSendWindow};
    Received got;
    std::function<void()> beforeReplies; // what the control does first on each step of the clock
};

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

} // namespace

TEST_F(BlockwiseSendTest, EveryLineGoesOutFramedAndTheFirstCarriesTheAck) {
    control();
    // Lone CR, lone LF and CR LF all end lines; the empty line is counted but not sent.
    send(QByteArray("abc\rAT\n\r\n\x01\r\n\x07"));
    EXPECT_EQ(got.frames,
              (QList<QByteArray>{hex("06026162631775"), hex("0241541780"), hex("0201201734"), hex("02071712")}));
    EXPECT_EQ(got.checkOk, QList<bool>(4, true));
    EXPECT_TRUE(got.etx);
    EXPECT_EQ(engine.lastOutcome, SendOutcome::completed);
    EXPECT_TRUE(prompts.seen().empty()) << qPrintable(prompts.texts().join('|'));
    EXPECT_EQ(programState().transferMode, -1);
}

TEST_F(BlockwiseSendTest, NaksAskAgainUpToThreeTimes) {
    const struct {
        const char* what;
        std::deque<QByteArray> replies;
        QList<QByteArray> frames;
        SendOutcome outcome;
        QString message;
    } cases[] = {
        {"three NAKs then ACK: the first frame keeps its ACK, the next goes on",
         {"\x15", "\x15", "\x15", "\x06"},
         {hex("0602473117"), hex("0602473117"), hex("0602473117"), hex("0602473117"), hex("02473217")},
         SendOutcome::completed,
         {}},
        {"four NAKs: the send gives up",
         {"\x15", "\x15", "\x15", "\x15"},
         {hex("0602473117"), hex("0602473117"), hex("0602473117"), hex("0602473117")},
         SendOutcome::failed,
         "Unable To Send File - Checksum Failed After 3 Retries"},
        {"NAK and ACK together count as NAK; other bytes are ignored",
         {"\x06\x15", "x\x06"},
         {hex("0602473117"), hex("0602473117"), hex("02473217")},
         SendOutcome::completed,
         {}},
        {"the count starts again for each block",
         {"\x15", "\x15", "\x15", "\x06", "\x15", "\x15", "\x15", "\x06"},
         {hex("0602473117"), hex("0602473117"), hex("0602473117"), hex("0602473117"), hex("02473217"), hex("02473217"),
          hex("02473217"), hex("02473217")},
         SendOutcome::completed,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        got = {};
        prompts.clear();
        control(c.replies);
        send("G1\r\nG2\r\n");
        // The frames as listed, closed with their block check.
        QList<QByteArray> expected;
        for (const QByteArray& f : c.frames) {
            QByteArray frame = f;
            unsigned char check = 0;
            for (qsizetype i = frame.indexOf('\x02'); i < frame.size(); ++i)
                check ^= static_cast<unsigned char>(frame.at(i));
            expected << frame + char(check == 0 ? 0x80 : check);
        }
        EXPECT_EQ(got.frames, expected);
        EXPECT_TRUE(got.etx);
        EXPECT_EQ(engine.lastOutcome.end, c.outcome.end);
        if (c.message.isEmpty())
            EXPECT_TRUE(prompts.seen().empty()) << qPrintable(prompts.texts().join('|'));
        else
            EXPECT_EQ(prompts.lastText(), c.message);
        clock.onAdvance({});
    }
}

TEST_F(BlockwiseSendTest, ASilentControlHoldsTheSendUntilItIsStoppedAndStillGetsEtx) {
    control({""});
    auto stopAt = std::make_shared<bool>(false);
    clock.onAdvance([this, stopAt](std::chrono::milliseconds) {
        // The control never answers; the operator presses Esc once the first frame is out.
        if (!*stopAt && port.wire().size() >= 6 && clock.monotonic() > std::chrono::seconds(5)) {
            *stopAt = true;
            programState().stopRequested = true;
        }
    });
    send("G1\r\nG2\r\n");
    EXPECT_EQ(port.wire(), hex("06024731176303"));
    EXPECT_EQ(engine.lastOutcome, SendOutcome::stopped);
}

TEST_F(BlockwiseSendTest, NothingGoesOutForAnEmptyFile) {
    control();
    send("");
    EXPECT_TRUE(port.wire().isEmpty());
    EXPECT_EQ(engine.lastOutcome, SendOutcome::refused);
}

TEST_F(BlockwiseSendTest, EveryLineReadGoesToTheDebugTerminalWithCrLf) {
    control();
    // The empty line is shown though it is not sent.
    send("G1\n\nG2\r");
    EXPECT_EQ(window.shown, QByteArray("G1\r\n\r\nG2\r\n"));
    EXPECT_EQ(got.frames.size(), 2);
}

TEST_F(BlockwiseSendTest, FromAWindowItsOwnFileGoesOutAfterTheOfferToSave) {
    control();
    folder.write("part.nc", "G1\n");
    EditControl editor;
    editor.SetTag(folder.file("part.nc"));
    // The caller's name is logged; the window's file is what goes out.
    engine.sendBlockwise(folder.file("other.nc"), true, editor);
    EXPECT_EQ(got.frames, QList<QByteArray>{hex("0602473117") + char(0x02 ^ 'G' ^ '1' ^ 0x17)});
    EXPECT_EQ(window.logged, QStringList{folder.file("other.nc")});
    EXPECT_TRUE(test::stepsInOrder(steps, {"lock", "offer:part.nc", "status:prepare", "unlock"}))
        << qPrintable(steps.join('|'));
    EXPECT_EQ(window.questions, QStringList{"The Data Has Changed - Save Changes Before Sending ?"});
}

TEST_F(BlockwiseSendTest, TheFirstFrameWaitsForTheControlAsWaitForXonSays) {
    const struct {
        const char* mode;
        QByteArray ignored; // comes first and does not start the send
        QByteArray starts;
    } cases[] = {
        {"1", "x", "\x11"}, // XON only
        {"2", {}, "x"},     // any byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        test::storeMachineKeys({{"Handshaking", "5"}, {"WaitForXON", c.mode}});
        got = {};
        const qsizetype from = port.wire().size();
        const auto begun = clock.monotonic();
        qsizetype wireWhenStarted = -1;
        beforeReplies = [&] {
            const auto now = clock.monotonic() - begun;
            if (now >= std::chrono::seconds(1) && !c.ignored.isEmpty() && port.inputCount() == 0 &&
                now < std::chrono::seconds(2))
                port.receive(c.ignored);
            if (now >= std::chrono::seconds(3) && wireWhenStarted < 0) {
                wireWhenStarted = port.wire().size();
                port.receive(c.starts);
            }
        };
        control();
        send("G1\r\n");
        beforeReplies = {};
        EXPECT_EQ(wireWhenStarted, from);
        EXPECT_EQ(port.wire().mid(from), hex("0602473117") + char(0x02 ^ 'G' ^ '1' ^ 0x17) + '\x03');
        EXPECT_EQ(engine.lastOutcome, SendOutcome::completed);
        clock.onAdvance({});
    }
}

TEST_F(BlockwiseSendTest, MinimizeOnSendDecidesTheWindowAfterTheSend) {
    const struct {
        const char* minimize;
        bool statusShown;
        QString caption;
        bool minimisedAfter;
    } cases[] = {
        {"0", true, "lumvo - part.nc", false},
        {"1", false, "lumvo - part.nc", false},
        {"2", false, "Lathe : 100 %", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimize);
        SaveSettingX("Settings", "MinimizeOnSend", c.minimize);
        window.caption_ = "lumvo - part.nc";
        window.minimized_ = false;
        steps.clear();
        control();
        send("G1\r\n");
        EXPECT_EQ(steps.contains("status:show"), c.statusShown) << qPrintable(steps.join('|'));
        EXPECT_EQ(window.caption_, c.caption);
        EXPECT_EQ(window.minimized_, c.minimisedAfter);
        EXPECT_EQ(got.frames.size(), 1);
        got = {};
        clock.onAdvance({});
    }
}

TEST_F(BlockwiseSendTest, ALineTooLongToHoldGoesOutAsOneFrameFromTheFileAndAgainAfterANak) {
    // 150 000 bytes in one line, more than the send holds at once: one frame all the same, read from the file
    // again when the control asks for it again.
    test::storeMachineKeys({{"iBaudrate", "12"}});
    QByteArray line;
    for (int i = 0; i < 150000; ++i)
        line += char('A' + i % 26);
    control({"\x06", "\x15"}); // the long line's first sending is refused
    send("G1\r\n" + line + "\r\nM30\r\n");
    QByteArray frame = line;
    padEmptyBlock(frame);
    appendBlockCheck(frame);
    ASSERT_EQ(got.frames.size(), 4);
    EXPECT_TRUE(got.frames[1] == frame);
    EXPECT_TRUE(got.frames[2] == frame);
    EXPECT_EQ(got.checkOk, (QList<bool>{true, true, true, true}));
    EXPECT_TRUE(got.etx);
    EXPECT_EQ(engine.lastOutcome, SendOutcome::completed);
    for (const auto& entry : port.log())
        if (entry.what == QLatin1String("write")) {
            EXPECT_LE(entry.value.toByteArray().size(), 64 * 1024 + 2);
        }
}
