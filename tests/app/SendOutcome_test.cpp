// How a send ended, as a run of several sends reads it from the send engine: every sender behind the send from
// disk (the block send, the chunk sender, XMODEM, the modes that are not available) on every way a send
// ends. Fake port on the virtual clock; the XMODEM machine is scripted on the fake port's line.
#include "app/SendDispatch.h"
#include "app/XmodemSendWindow.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/Xmodem.h"
#include "seriallink/PortLayer.h"
#include "support/MachineKeys.h"
#include "support/RecordingMainWindow.h"
#include "support/RecordingSendLinks.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/SendEngine.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <sys/file.h>
#include <utility>

using namespace lumvo;
using platform::Answer;
using namespace std::chrono_literals;

namespace {

// Plays machine and operator from hooks that the virtual clock calls as it advances. The terminal,
// the prompts and the recording links last for the whole test; the Rig with port, engine and
// senders is replaced for each case. The helpers look up `rig` when a hook runs, not when it is
// set, so newRig() has to come before a send and no hook may outlive its case.
class SendOutcomeTest : public ::testing::Test {
public:
    // The port and the senders, new for every case: a case may leave its line lost.
    struct Rig {
        // Members are built in the order of their declaration, as each needs those before it. The
        // XMODEM sender goes to the dispatch as a bare pointer; the Rig stays its owner.
        explicit Rig(frmTerminal& terminal)
            : engine(port, layer, *terminal.controls().txtSendWindow), dispatch(engine) {
            xmodem = std::make_unique<XmodemSendWindow>(terminal, port, layer, engine);
            dispatch.setXmodemSender(xmodem.get());
        }
        platform::FakeSerialPort port;
        PortLayer layer{port};
        SendEngine engine;
        SendDispatch dispatch;
        std::unique_ptr<XmodemSendWindow> xmodem;
    };

    SendOutcomeTest() { prompts.setDefaultAnswer(Answer::Ok); }
    platform::FakeSerialPort& port() { return rig->port; }
    SendEngine& engine() { return rig->engine; }
    // Destroys the old Rig before building the next, so two never share the terminal at once. The
    // links are set on the engine, so each new engine has to get them again.
    void newRig() {
        rig.reset();
        rig = std::make_unique<Rig>(terminal);
        engine().setWindowLink(&window);
        engine().setStatusLink(&status);
        engine().setDispatchLink(&rig->dispatch);
    }
    // Once the machine has got `after` bytes, runs what the case does then, once. (The clock may copy its hook:
    // state lives outside it.)
    void whenWire(qsizetype after, std::function<void(SendOutcomeTest&)> action) {
        // Set before the action runs, so an action that moves the clock on cannot start itself
        // again. Being shared, it is one flag for all copies of the hook.
        auto done = std::make_shared<bool>(false);
        clock.onAdvance([this, after, action, done](std::chrono::milliseconds) {
            if (!*done && port().wire().size() >= after) {
                *done = true;
                action(*this);
            }
        });
    }
    // An XMODEM receiver on the line: asks with "C" once the transfer runs, acknowledges every block and the EOT;
    // after `blocks` blocks it runs `then` once instead of acknowledging, and acknowledges nothing more.
    void xmodemMachine(int blocks = 1 << 30, std::function<void(SendOutcomeTest&)> then = {}) {
        struct Line {
            qsizetype taken = 0;
            // Data blocks seen, without EOT. The block that sets off `then` is counted too, though
            // it gets no ACK.
            int acked = 0;
            bool asked = false;
            std::function<void(SendOutcomeTest&)> then;
        };
        auto line = std::make_shared<Line>();
        line->then = std::move(then);
        clock.onAdvance([this, blocks, line](std::chrono::milliseconds) {
            if (!line->asked && port().isOpen() && port().transferStatus().running) {
                line->asked = true;
                port().receive("C");
            }
            const QByteArray wire = port().wire();
            if (line->taken >= wire.size() || !port().isOpen())
                return;
            const char head = wire.at(line->taken);
            // The head byte fixes the length: SOH brings 3 + 128 + 2 = 133 bytes (head, block
            // number and complement, data, CRC), STX 3 + 1024 + 2 = 1029; EOT is a single byte.
            const qsizetype size = head == platform::xmodem::SOH ? 133 : head == platform::xmodem::STX ? 1029 : 1;
            // A block only partly on the wire is left alone: `taken` stays, and the next advance
            // reads the same head again.
            if (wire.size() - line->taken < size)
                return;
            line->taken += size;
            // With blocks = 1 the first block gives 1 > 1, false, and is acknowledged; the second
            // gives 2 > 1 and sets off `then`. The cases that use this send 3000 bytes, more than
            // two blocks of even 1024, so there is a second block to wait for.
            if (head != platform::xmodem::EOT && ++line->acked > blocks) {
                // exchange empties `then` before the call, so it runs once even if it leads back
                // into this hook; later data blocks find it empty and go unanswered.
                if (auto then = std::exchange(line->then, {}))
                    then(*this);
                return;
            }
            port().receive(QByteArray(1, platform::xmodem::ACK));
        });
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    frmTerminal terminal;
    test::RecordingMainWindow mainWindow;
    // Both recorders below write here, which lets a case see what the send has shown so far.
    QStringList steps;
    test::RecordingSendWindow window{steps};
    test::RecordingSendStatus status{steps};
    QFile writer; // another program writing the file
    // Last member, so destroyed first, while the terminal and the links it was built with still
    // exist.
    std::unique_ptr<Rig> rig;
};

// 28 bytes, which fit in one XMODEM block; the cases that step in at a second block send a longer
// file. Each G1 line is 6 bytes with its LF, the same count as in whenWire(6).
const QByteArray program = "G1 X1\nG1 X2\nG1 X3\nG1 X4\nM30\n";

// Sets a program-wide flag for the running send to find, where cancel() calls the engine: the
// table expects `stopped` after the one and `cancelled` after the other.
void esc(SendOutcomeTest&) {
    programState().stopRequested = true;
}
void cancel(SendOutcomeTest& t) {
    t.engine().cancel();
}

} // namespace

TEST_F(SendOutcomeTest, EverySenderTellsHowItsSendEnded) {
    const test::MachineKeys block = {{"Handshaking", "0"}};
    const test::MachineKeys chunk = {{"DripFeedPacketSize", "2"}};
    const test::MachineKeys xmodemKeys = {{"Handshaking", "4"}};
    const struct {
        const char* what;
        test::MachineKeys keys;
        std::optional<QByteArray> file; // nullopt: missing
        std::function<void(SendOutcomeTest&)> arrange;
        SendOutcome outcome;
        // False just where failOpening() makes the port refuse; a send refused because of its file
        // still expects true.
        bool portOpened;
    } cases[] = {
        {"block: sent", block, program, {}, SendOutcome::completed, true},
        {"block: port not opened", block, program, [](auto& t) { t.port().failOpening("busy"); }, SendOutcome::failed,
         false},
        {"block: missing file", block, std::nullopt, {}, SendOutcome::refused, true},
        {"block: empty file", block, "", {}, SendOutcome::refused, true},
        {"block: file in use", block, program,
         [](auto& t) {
             // A flock belongs to the open file, not to the process, so this handle can conflict
             // with another one in the same program. LOCK_NB returns at once instead of waiting.
             t.writer.setFileName(t.folder.file("part.nc"));
             t.writer.open(QIODevice::ReadWrite);
             ::flock(t.writer.handle(), LOCK_EX | LOCK_NB);
         },
         SendOutcome::refused, true},
        {"block: Esc", block, program, [](auto& t) { t.whenWire(6, esc); }, SendOutcome::stopped, true},
        {"block: Cancel", block, program, [](auto& t) { t.whenWire(6, cancel); }, SendOutcome::cancelled, true},
        {"block: Cancel while the machine is made ready",
         {{"RemoteDeviceOnline", "1"}},
         program,
         [](auto& t) {
             // Pressed while the status window asks for the machine to be made ready.
             auto* press = new QTimer(&t.terminal);
             QObject::connect(press, &QTimer::timeout, [&t, press] {
                 // steps is cleared before each case, so an entry of an earlier send cannot set
                 // off the press.
                 if (t.steps.contains("status:show")) {
                     t.engine().cancel();
                     // The timer is still inside its own signal here, so its deletion is left to
                     // the event loop.
                     press->deleteLater();
                 }
             });
             press->start(1);
         },
         SendOutcome::cancelled,
         true},
        {"block: time-out",
         {{"Handshaking", "1"}, {"FlowMethod", "1"}, {"SendTimeOut", "2"}},
         program,
         [](auto& t) { t.whenWire(6, [](auto& u) { u.port().receive("\x13"); }); },
         SendOutcome::timedOut,
         true},
        {"block: the line is lost", block, program, [](auto& t) { t.whenWire(6, [](auto& u) { u.port().unplug(); }); },
         SendOutcome::failed, true},
        {"chunks: sent", chunk, program, {}, SendOutcome::completed, true},
        {"chunks: empty file, header and trailer still go", chunk, "", {}, SendOutcome::completed, true},
        {"chunks: missing file", chunk, std::nullopt, {}, SendOutcome::refused, true},
        {"chunks: Esc", chunk, program, [](auto& t) { t.whenWire(1, esc); }, SendOutcome::stopped, true},
        {"chunks: port not opened", chunk, program, [](auto& t) { t.port().failOpening("busy"); }, SendOutcome::failed,
         false},
        {"turbo drip feed: sent", {{"DripFeedPacketSize", "3"}}, program, {}, SendOutcome::completed, true},
        {"turbo drip feed: Esc",
         {{"DripFeedPacketSize", "3"}},
         program,
         [](auto& t) { t.whenWire(1, esc); },
         SendOutcome::stopped,
         true},
        {"turbo drip feed: missing file", {{"DripFeedPacketSize", "3"}}, std::nullopt, {}, SendOutcome::refused, true},
        {"blockwise: Esc while the control is silent",
         {{"Handshaking", "5"}},
         program,
         [](auto& t) { t.whenWire(6, esc); },
         SendOutcome::stopped,
         true},
        {"blockwise: 4 NAKs",
         {{"Handshaking", "5"}},
         program,
         [](auto& t) {
             // Unlike whenWire() this has no once-only flag: another NAK (0x15) comes whenever the
             // last one has been read, so the sender has to end the send by itself.
             t.clock.onAdvance([&t](std::chrono::milliseconds) {
                 if (t.port().wire().size() >= 7 && t.port().inputCount() == 0 && t.port().isOpen())
                     t.port().receive("\x15");
             });
         },
         SendOutcome::failed,
         true},
        {"blockwise: missing file", {{"Handshaking", "5"}}, std::nullopt, {}, SendOutcome::refused, true},
        {"blockwise: port not opened",
         {{"Handshaking", "5"}},
         program,
         [](auto& t) { t.port().failOpening("busy"); },
         SendOutcome::failed,
         false},
        {"XMODEM: sent", xmodemKeys, program, [](auto& t) { t.xmodemMachine(); }, SendOutcome::completed, true},
        {"XMODEM: port not opened", xmodemKeys, program, [](auto& t) { t.port().failOpening("busy"); },
         SendOutcome::failed, false},
        {"XMODEM: missing file", xmodemKeys, std::nullopt, {}, SendOutcome::refused, true},
        {"XMODEM: Esc", xmodemKeys, QByteArray(3000, 'G'), [](auto& t) { t.xmodemMachine(1, esc); },
         SendOutcome::stopped, true},
        {"XMODEM: Cancel", xmodemKeys, QByteArray(3000, 'G'), [](auto& t) { t.xmodemMachine(1, cancel); },
         SendOutcome::cancelled, true},
        {"XMODEM: the panel's Cancel", xmodemKeys, QByteArray(3000, 'G'),
         [](auto& t) {
             t.xmodemMachine(1, [](auto& u) {
                 // The click waits for the event loop, so it comes after the clock hook has
                 // returned and not from within it.
                 QTimer::singleShot(0, &u.terminal, [&u] { u.rig->xmodem->cmdXModemSendCancel_Click(); });
             });
         },
         SendOutcome::cancelled, true},
        {"XMODEM: the machine cancels", xmodemKeys, QByteArray(3000, 'G'),
         [](auto& t) { t.xmodemMachine(1, [](auto& u) { u.port().receive("\x18\x18"); }); }, SendOutcome::failed, true},
        {"XMODEM: the line is lost", xmodemKeys, QByteArray(3000, 'G'),
         [](auto& t) { t.xmodemMachine(1, [](auto& u) { u.port().unplug(); }); }, SendOutcome::failed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps its stored keys from carrying over to the next. The
        // settings path is taken again after it and before the keys are written; part.nc stays in
        // the fixture's folder.
        test::TempProgramFolder own;
        programState().settingsFile = TheIni();
        steps.clear();
        prompts.clear();
        newRig();
        test::storeMachineKeys(c.keys);
        if (c.file)
            folder.write("part.nc", *c.file);
        else
            QFile::remove(folder.file("part.nc"));
        if (c.arrange)
            c.arrange(*this);
        QString path = folder.file("part.nc");
        const SendOutcome returned = engine().sendFileNoWindow(path);
        EXPECT_EQ(returned.end, c.outcome.end);
        EXPECT_EQ(returned.portOpened, c.portOpened);
        // Left in place, the hook would act on the next case's port.
        clock.onAdvance({});
        // Closing drops the lock of the file-in-use case, as later cases use the same part.nc.
        writer.close();
        EXPECT_EQ(engine().lastOutcome.end, c.outcome.end) << prompts.texts().join(" | ").toStdString();
        EXPECT_EQ(engine().lastOutcome.portOpened, c.portOpened);
        EXPECT_FALSE(rig->xmodem->running());
        // transferMode is program-wide and outlives the Rig, so a value left behind would reach
        // the next send.
        EXPECT_EQ(programState().transferMode, -1);
    }
}
