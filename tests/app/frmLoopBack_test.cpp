// The loop-back test over a pseudo-terminal: the dated line comes back, and the main window's port is taken
// and given back only as the machine's keep-alive says.
#include "app/frmLoopBack.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortLayer.h"
#include "support/PtyPair.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

// The far end of a loop-back plug: every byte goes straight back.
class EchoingPlug {
public:
    // The thread starts while the object is being built. It only borrows the descriptor, which
    // must stay open until the destructor has joined the thread.
    explicit EchoingPlug(int master)
        : thread_([this, master] {
              char buffer[512];
              while (!stop_) {
                  pollfd ready{master, POLLIN, 0};
                  // The wait is limited to 20 ms so that the loop keeps looking at stop_; a plain
                  // blocking read on a silent line would leave the destructor waiting in join.
                  if (::poll(&ready, 1, 20) <= 0 || !(ready.revents & POLLIN))
                      continue;
                  const ssize_t got = ::read(master, buffer, sizeof buffer);
                  if (got > 0 && ::write(master, buffer, size_t(got)) != got)
                      break;
              }
          }) {}
    ~EchoingPlug() {
        // Must come before the join, which would otherwise wait for a loop that has no reason to
        // end.
        stop_ = true;
        thread_.join();
    }

private:
    // Declared before thread_, so it is initialised before the thread first reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Runs the event loop until the condition holds or the limit passes.
bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    QDeadlineTimer deadline(limit);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    check.start(5);
    // A condition that already holds returns at once. It is called repeatedly, so it should have
    // no side effects.
    if (!condition())
        loop.exec();
    return condition();
}

} // namespace

TEST(frmLoopBack, TheDatedLineComesBackWithinTwoTicks) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // Declared after the pty, so it is destroyed first and its thread has ended before the pty
    // goes.
    EchoingPlug plug(pty.master());
    // Maps the name COM1 to the pseudo-terminal; it has to be stored before a port is opened under
    // that name.
    SaveSettingX("Ports", "COM1", pty.slavePath());
    auto mainPort = makeSerialPort();
    PortLayer layer(*mainPort);
    frmLoopBack test(*mainPort, layer, makeSerialPort());
    test.show();
    ASSERT_TRUE(test.ownPort().isOpen());

    int ticks = 0;
    // Connected before the click, so no tick of the transfer is missed.
    QObject::connect(test.findChild<QTimer*>("timReceiveFile"), &QTimer::timeout, [&] { ++ticks; });
    test.Command1(0)->click();
    const QString sent = test.Text1(0)->toPlainText();
    EXPECT_TRUE(sent.startsWith("HELLO WORLD - ")) << sent.toStdString();
    EXPECT_TRUE(sent.endsWith("\n"));
    // Waits for the whole text to match, since the line may arrive in pieces.
    ASSERT_TRUE(runUntil([&] { return test.Text1(1)->toPlainText() == sent; }));
    EXPECT_LE(ticks, 2);

    test.Command1(2)->click();
    EXPECT_TRUE(test.Text1(0)->toPlainText().isEmpty());
    EXPECT_TRUE(test.Text1(1)->toPlainText().isEmpty());
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST(frmLoopBack, TheMainPortIsTakenOnlyFromAKeptAliveMachineAndGivenBack) {
    const struct {
        int keepAlive;
        QStringList messages;
    } cases[] = {
        // The port held elsewhere (a debug terminal): the test reports it and leaves it with its holder.
        {0, {"Port COM1 Is Not Open"}},
        {1, {}},
    };
    for (const auto& c : cases) {
        test::TempProgramFolder folder;
        test::ScriptedPrompts prompts;
        prompts.setDefaultAnswer(platform::Answer::Ok);
        test::PtyPair pty;
        ASSERT_TRUE(pty.ok());
        SaveSettingX("Ports", "COM1", pty.slavePath());
        // Global, so it is set before the form is shown and put back to 0 at the end of each
        // round.
        programState().keepAlive = c.keepAlive;
        auto mainPort = makeSerialPort();
        mainPort->setPortName("COM1");
        ASSERT_TRUE(mainPort->setOpen(true));
        PortLayer layer(*mainPort);
        {
            frmLoopBack test(*mainPort, layer, makeSerialPort());
            test.show();
            // Only one of the two ports may hold the device: with 1 the main port is closed and
            // the test's own is open, with 0 it is the other way round.
            EXPECT_EQ(test.ownPort().isOpen(), c.keepAlive == 1);
            EXPECT_EQ(mainPort->isOpen(), c.keepAlive == 0);
            // Only the form that got the port needs the click; the other closes by itself after
            // its message.
            if (c.keepAlive == 1)
                test.Command1(1)->click();
            EXPECT_TRUE(runUntil([&] { return !test.isVisible(); }, 5s));
            EXPECT_FALSE(test.ownPort().isOpen());
        }
        EXPECT_EQ(prompts.texts(), c.messages);
        // Checked after the form is destroyed. With 0 the port was never taken; with 1 it has been
        // opened again.
        EXPECT_TRUE(mainPort->isOpen()) << c.keepAlive;
        programState().keepAlive = 0;
    }
}
