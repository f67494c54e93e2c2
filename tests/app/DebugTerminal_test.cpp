// The debug terminal on the main window: opening and closing, typing to the line, the display modes on every
// byte, a fast burst over a pseudo-terminal, and the line settings changed on the fly.
#include "app/DebugTerminal.h"
#include "app/Program.h"
#include "app/frmScrollProtocols.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/modText.h"
#include "platform/FakeSerialPort.h"
#include "seriallink/SerialSettings.h"
#include "support/MachineKeys.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// The program on a fake port, started with its main window shown.
struct FakeProgram {
    // The machine does not keep its port open between transfers, so the port is closed until the terminal opens.
    FakeProgram() {
        SaveSettingX("Settings", "RunBefore", "Yes");
        test::storeMachineKeys({{"KeepAlive", "0"}});
        Program::Options options;
        auto owned = std::make_unique<platform::FakeSerialPort>();
        port = owned.get();
        options.port = std::move(owned);
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
        EXPECT_EQ(program->start(""), std::nullopt);
    }
    frmTerminal& window() { return program->terminal(); }
    QPlainTextEdit& box() { return *window().controls().textboxTerm; }
    void toggle() { window().controls().btnToolBar.value(5)->click(); }
    void type(Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&box(), &press);
    }

    platform::FakeSerialPort* port = nullptr;
    std::unique_ptr<Program> program;
};

// The box's text with its line ends as LF; every other character as the document holds it.
QString shownText(const QPlainTextEdit& box) {
    QString text = box.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

TEST(DebugTerminal, OpensOnThePortTakesTypedKeysAndClosesBackToTheEditors) {
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    FakeProgram p;
    frmTerminal& window = p.window();

    p.toggle();
    EXPECT_EQ(programState().transferMode, 1);
    EXPECT_TRUE(p.port->isOpen());
    EXPECT_EQ(window.controls().btnToolBar.value(5)->text(), "Close Debug");
    EXPECT_EQ(window.controls().btnToolBar.value(5)->toolTip(), "Close Debug Window : F7");
    EXPECT_EQ(window.controls().menuItems.value("mnuOpenDebug")->text(), "Close Debug");
    EXPECT_FALSE(window.controls().SSTab1->isVisible());
    EXPECT_TRUE(p.box().isVisible());
    EXPECT_TRUE(p.box().toPlainText().isEmpty());
    EXPECT_FALSE(window.controls().cmbCNCVisible->isEnabled());
    EXPECT_FALSE(window.controls().btnToolBar.value(0)->isEnabled());
    EXPECT_TRUE(window.controls().btnToolBar.value(5)->isEnabled());
    EXPECT_TRUE(window.controls().menuItems.value("mnuClearTerminal")->isEnabled());
    EXPECT_FALSE(window.controls().menuItems.value("mnuFileHeader")->isEnabled());
    for (QAbstractButton* flow : window.controls().cmdFlow)
        EXPECT_TRUE(flow->isVisible());
    EXPECT_EQ(window.statusText().trimmed(), "Port Open");

    p.type(Qt::Key_G, "G");
    p.type(Qt::Key_Return, "\r");
    p.type(Qt::Key_Left, ""); // no character: nothing goes out
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(p.port->wire(), "G\r");
    EXPECT_TRUE(p.box().toPlainText().startsWith("G")); // local echo

    p.port->receive("N10 G01\n");
    p.program->debugTerminal().timReceiveFile_Timer();
    EXPECT_TRUE(p.box().toPlainText().endsWith("N10 G01\n"));
    EXPECT_EQ(p.program->debugTerminal().receivedByteCount(), 8);

    window.controls().menuItems.value("mnuOpenDebug")->trigger();
    EXPECT_EQ(programState().transferMode, -1);
    EXPECT_FALSE(p.port->isOpen()); // the machine does not keep its port alive
    EXPECT_EQ(window.controls().btnToolBar.value(5)->text(), "Open Debug");
    EXPECT_EQ(window.controls().btnToolBar.value(5)->toolTip(), "Open Debug Window : F7");
    EXPECT_TRUE(window.controls().SSTab1->isVisible());
    EXPECT_FALSE(p.box().isVisible());
    EXPECT_TRUE(window.controls().cmbCNCVisible->isEnabled());
    EXPECT_FALSE(window.controls().menuItems.value("mnuClearTerminal")->isEnabled());
    for (QAbstractButton* flow : window.controls().cmdFlow)
        EXPECT_FALSE(flow->isVisible());
    EXPECT_EQ(window.statusText().trimmed(), "Ready");
    EXPECT_FALSE(window.closeRefused());

    // Typing with the port closed sends nothing.
    p.type(Qt::Key_G, "G");
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(p.port->wire(), "G\r");
}

TEST(DebugTerminal, AnOpenThatCannotGoOnLeavesTheWindowAsAfterAClose) {
    const struct {
        bool eiaWithoutCodeSet;
        QString status;
        QStringList messages;
    } cases[] = {
        {true, "Ready", {}},
        {false, "Failed To Open Port", {"port busy"}},
    };
    for (const auto& c : cases) {
        test::TempProgramFolder folder;
        test::VirtualClock clock;
        test::ScriptedPrompts prompts;
        prompts.setDefaultAnswer(platform::Answer::Ok);
        FakeProgram p;
        if (c.eiaWithoutCodeSet) {
            test::storeMachineKeys({{"CharacterSet", "1"}});
            QFile::remove(folder.file("codeset.eia"));
        } else {
            p.port->failOpening("port busy");
        }
        p.toggle();
        EXPECT_EQ(programState().transferMode, -1);
        EXPECT_EQ(p.window().controls().btnToolBar.value(5)->text(), "Open Debug");
        EXPECT_TRUE(p.window().controls().SSTab1->isVisible());
        EXPECT_FALSE(p.box().isVisible());
        EXPECT_EQ(p.window().statusText().trimmed(), c.status);
        EXPECT_EQ(p.port->openCount(), 0);
        for (const QString& message : c.messages)
            EXPECT_TRUE(prompts.texts().join('\n').contains(message)) << prompts.texts().join('|').toStdString();
        if (c.messages.isEmpty()) {
            EXPECT_TRUE(prompts.texts().isEmpty());
        }
    }
}

TEST(DebugTerminal, EveryByteShowsAsTheDisplayModeSaysAndNoneIsDecodedAsUtf8) {
    // One byte as each mode shows it; the box makes a lone CR a line end.
    const auto token = [](int code) { return describeCharacter(static_cast<unsigned char>(code)); };
    const std::function<QString(int)> modes[] = {
        [&](int code) { return code < 32 ? token(code) : QString(QChar(code)); },
        [](int code) {
            return code == 0 ? QStringLiteral("<NUL>") : code == 13 ? QStringLiteral("\n") : QString(QChar(code));
        },
        [](int code) {
            return code == 0    ? QString(QChar(0))
                   : code == 10 ? QStringLiteral("\\LF")
                   : code == 13 ? QStringLiteral("\\CR")
                                : QStringLiteral(" ");
        },
        // Best end of block: the piece holds LF, so its CRs go and each LF is a line end.
        [](int code) { return code == 0    ? QStringLiteral("<NUL>")
                              : code == 13 ? QString()
                                           : QString(QChar(code)); },
        token,
    };
    QByteArray everyByte;
    for (int code = 0; code <= 255; ++code)
        everyByte.append(char(code));
    // The two bytes of a UTF-8 "é" among them: each must still show as a byte of its own.
    everyByte.append("\xc3\xa9");

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    FakeProgram p;
    p.toggle();
    for (int mode = 0; mode <= 4; ++mode) {
        p.window().controls().menuItems.value(QStringLiteral("mnuDebug(%1)").arg(mode))->trigger();
        EXPECT_EQ(programState().debugDisplayMode, mode);
        p.window().controls().menuItems.value("mnuClearTerminal")->trigger();
        p.port->receive(everyByte);
        p.program->debugTerminal().timReceiveFile_Timer();
        QString expected;
        for (const char byte : everyByte)
            expected += modes[mode](static_cast<unsigned char>(byte));
        expected.replace("\r\n", "\n");
        expected.replace('\r', '\n');
        EXPECT_EQ(shownText(p.box()), expected) << "mode " << mode;
    }
    for (int mode = 0; mode <= 4; ++mode)
        EXPECT_EQ(p.window().controls().menuItems.value(QStringLiteral("mnuDebug(%1)").arg(mode))->isChecked(),
                  mode == 4);
}

TEST(DebugTerminal, OnTheFlyPicksGoToTheOpenPortAndTheCloseAsksToKeepThem) {
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    // The terminal's port is set up from the receive keys; the plain keys are not there.
    test::storeMachineKeys({{"iBaudrate2", "6"}, {"iDataLength2", "3"}, {"iParity2", "0"}, {"iStopBits2", "0"}});
    FakeProgram p;
    p.toggle();
    ASSERT_EQ(p.port->settings(), "9600,N,8,1");
    p.window().controls().cmdFlow[2]->click();
    frmScrollProtocols* fly = p.program->debugTerminal().protocolsWindow();
    ASSERT_NE(fly, nullptr);
    EXPECT_TRUE(fly->isVisible());
    EXPECT_TRUE(fly->protocolsWindowOpen());
    // The lists start from the port as it is, so the first pick changes that setting alone.
    EXPECT_EQ(fly->cboSpeed()->currentText(), "9600");
    EXPECT_EQ(fly->cboDataBits()->currentText(), "8");
    EXPECT_EQ(fly->cboParity()->currentText(), "None");
    EXPECT_EQ(fly->cboStopBits()->currentText(), "1");

    fly->cboSpeed()->setCurrentText("19200");
    EXPECT_EQ(p.port->settings(), "19200,N,8,1");
    EXPECT_EQ(fly->windowTitle(), "Change Protocols On The Fly [19200,N,8,1]");
    fly->cboParity()->setCurrentText("Even");
    EXPECT_EQ(p.port->settings(), "19200,E,8,1");

    // A second FLY while the window is open opens no other.
    p.window().controls().cmdFlow[2]->click();
    EXPECT_EQ(p.program->debugTerminal().protocolsWindow(), fly);

    prompts.answer(platform::Answer::Cancel);
    fly->close();
    EXPECT_EQ(prompts.lastText(), "You Have Changed The Protocol Settings\nDo You Want To Update Your Old Settings Of "
                                  ": 9600,N,8,1\nTo The New Settings Of 19200,E,8,1..?");
    EXPECT_TRUE(fly->isVisible());
    EXPECT_FALSE(fly->protocolsWindowOpen());

    // Closing the terminal asks first; the terminal closes whatever the answer.
    prompts.answer(platform::Answer::Yes);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(fly, &activate);
    EXPECT_TRUE(fly->protocolsWindowOpen());
    p.toggle();
    EXPECT_EQ(programState().transferMode, -1);
    EXPECT_EQ(p.program->debugTerminal().protocolsWindow(), nullptr);
    const QString section = programState().machineSection;
    EXPECT_EQ(GetSettingX(section, "iBaudrate", ""), QString::number(currentBaudRates().indexOf("19200")));
    EXPECT_EQ(GetSettingX(section, "iParity", ""), "1");
    EXPECT_EQ(GetSettingX(section, "iDataLength", ""), "3");
    EXPECT_EQ(GetSettingX(section, "iStopBits", ""), "0");
    EXPECT_FALSE(GetSettingX("Settings", "ProTX", "").isEmpty());
}

TEST(DebugTerminalOverPty, ABurstOf64KilobytesShowsInOrderWhileTheWindowStaysResponsive) {
    using namespace std::chrono_literals;
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::SimulatedControl control;
    SaveSettingX("Ports", "COM1", control.devicePath());
    SaveSettingX("Settings", "RunBefore", "Yes");
    Program::Options options;
    options.findProgram = [](const QString&) { return true; };
    Program program(std::move(options));
    ASSERT_EQ(program.start(""), std::nullopt);
    program.terminal().controls().btnToolBar.value(5)->click();
    ASSERT_TRUE(program.port().isOpen());

    QByteArray burst;
    for (int n = 1; burst.size() < 65536; ++n)
        burst += "N" + QByteArray::number(n) + " G01 X" + QByteArray::number(n % 97) + ".5\n";
    burst.truncate(65536);
    control.send(burst);

    // The longest time the event loop went without serving a 5 ms timer while the burst came in.
    const DebugTerminal& terminal = program.debugTerminal();
    QElapsedTimer sinceLast;
    qint64 longestStall = 0;
    QEventLoop loop;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        longestStall = std::max(longestStall, sinceLast.restart());
        // The count comes first and the box follows on the display's next turn.
        if (terminal.receivedByteCount() >= burst.size() &&
            shownText(*program.terminal().controls().textboxTerm).endsWith(QString::fromLatin1(burst.right(64))))
            loop.quit();
    });
    QTimer::singleShot(30s, &loop, &QEventLoop::quit);
    probe.start(5);
    sinceLast.start();
    loop.exec();

    ASSERT_EQ(terminal.receivedByteCount(), burst.size());
    // The box holds the latest part of what came, every byte of it in order.
    const QString shown = shownText(*program.terminal().controls().textboxTerm);
    EXPECT_GE(shown.size(), 4096);
    EXPECT_EQ(shown, QString::fromLatin1(burst).right(shown.size()));
    // The goal is under 50 ms; a shared test machine may preempt us for longer, so this catches only a window
    // that stops serving its events while data pour in. The measured value goes to the test report.
    ::testing::Test::RecordProperty("longest_stall_ms", int(longestStall));
    EXPECT_LT(longestStall, 500);

    // Keys go to the machine over the real port too.
    for (const auto& [key, text] : {std::pair{Qt::Key_M, "M"}, std::pair{Qt::Key_Return, "\r"}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(program.terminal().controls().textboxTerm, &press);
    }
    EXPECT_TRUE(control.waitFor([&] { return control.received() == "M\r"; }));

    program.terminal().controls().btnToolBar.value(5)->click();
    EXPECT_EQ(programState().transferMode, -1);
}

TEST(DebugTerminal, OnlyYesStoresTheSettingsAndUnchangedSettingsAskNothing) {
    const struct {
        bool change;
        std::optional<platform::Answer> answer;
        QString storedRate;
    } cases[] = {
        {true, platform::Answer::Yes, "stored"},
        {true, platform::Answer::No, ""},
        {false, std::nullopt, ""}, // changed and changed back counts as unchanged
    };
    for (const auto& c : cases) {
        test::TempProgramFolder folder;
        test::VirtualClock clock;
        test::ScriptedPrompts prompts;
        FakeProgram p;
        p.toggle();
        p.window().controls().cmdFlow[2]->click();
        frmScrollProtocols* fly = p.program->debugTerminal().protocolsWindow();
        ASSERT_NE(fly, nullptr);
        const QString before = p.port->settings();
        fly->cboSpeed()->setCurrentText("2400");
        if (!c.change)
            fly->cboSpeed()->setCurrentText(before.section(',', 0, 0));
        if (c.answer)
            prompts.answer(*c.answer);
        fly->close();
        EXPECT_EQ(prompts.texts().size(), c.answer ? 1 : 0);
        EXPECT_EQ(GetSettingX(programState().machineSection, "iBaudrate", ""),
                  c.storedRate.isEmpty() ? "" : QString::number(currentBaudRates().indexOf("2400")));
        // The port keeps what was picked, stored or not.
        EXPECT_EQ(p.port->settings().section(',', 0, 0), c.change ? "2400" : before.section(',', 0, 0));
        p.toggle();
    }
}

TEST(DebugTerminal, TheOnTheFlyWindowComesBackOnTheScreen) {
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    FakeProgram p;
    p.toggle();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Stored places in twips (15 a pixel); a window that only reaches past the bottom edge stays where it was.
    const struct {
        int left, top;
        bool flushRight, flushBottom;
        int expectedTop;
    } cases[] = {
        {100000, 150, true, false, 10},
        {150, 100000, false, true, 0},
        {-3000, (screen.height() - 20) * 15, false, false, screen.height() - 20},
    };
    for (const auto& c : cases) {
        SaveSettingX("Settings", "ProTX", c.left);
        SaveSettingX("Settings", "ProTY", c.top);
        p.window().controls().cmdFlow[2]->click();
        frmScrollProtocols* fly = p.program->debugTerminal().protocolsWindow();
        ASSERT_NE(fly, nullptr);
        const QRect placed = fly->frameGeometry();
        if (c.flushRight)
            EXPECT_EQ(placed.right(), screen.right());
        else
            EXPECT_EQ(placed.left(), c.left < 0 ? 0 : c.left / 15);
        if (c.flushBottom)
            EXPECT_EQ(placed.bottom(), screen.bottom());
        else
            EXPECT_EQ(placed.top(), c.expectedTop);
        fly->close();
    }
}
