/*
 * Checks that a row of eight lamps mirrors a serial port and that three flow buttons act on one,
 * using a fake port. The lamps get their state by two paths: a full repaint that reads the port,
 * and line changes or errors that reach them because the row watches the port. The event tests
 * therefore open the port and repaint first, then change one line or inject an error and read the
 * colours back. Double clicks work on the lamps, while button clicks end as bytes on the fake wire
 * or as a signal.
 */
#include "app/FlowButtons.h"
#include "app/LineLamps.h"
#include "app/frmTerminal.h"
#include "platform/FakeSerialPort.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace lumvo::platform;

namespace {

// The lamps are declared after the port they watch, so they are destroyed first and the port
// outlives them.
struct Lamps {
    Lamps() { lamps.watch(port); }
    std::vector<int> colours() const {
        std::vector<int> c;
        for (int i = 0; i < 8; ++i)
            c.push_back(lamps.lampColour(i));
        return c;
    }
    test::VirtualClock clock;
    FakeSerialPort port;
    LineLamps lamps;
};

constexpr int G = lampGreen;
constexpr int R = lampRed;

} // namespace

TEST(LineLamps, PaintedFromThePort) {
    Lamps l;
    l.lamps.setBreakOutBoxLights(l.port);
    EXPECT_EQ(l.colours(), std::vector<int>(8, R));
    EXPECT_EQ(l.lamps.lamp(0)->text(), QStringLiteral("CLOSED"));
    EXPECT_EQ(l.lamps.lamp(0)->toolTip(), QStringLiteral("CLOSED"));

    l.port.setPortName(QStringLiteral("com3"));
    l.port.setOutBufferSize(39);
    l.port.setDtr(false);
    l.port.setDsr(false);
    l.port.setOpen(true);
    l.lamps.setBreakOutBoxLights(l.port);
    // The reds at 3 and 4 are DSR and DTR, the two signals switched off above; the error lamps at
    // 5 to 7 start green.
    EXPECT_EQ(l.colours(), (std::vector<int>{G, G, G, R, R, G, G, G}));
    EXPECT_EQ(l.lamps.lamp(0)->text(), QStringLiteral("COM3"));
    EXPECT_EQ(l.lamps.lamp(0)->toolTip(), QStringLiteral("OutBufferSize=39 InBufferSize=8192"));
    EXPECT_EQ(l.lamps.lamp(3)->objectName(), QStringLiteral("LEDBreakout(3)"));
    EXPECT_EQ(l.lamps.lamp(7)->text(), QStringLiteral("PAR"));
}

TEST(LineLamps, ModemLineEventsMoveTheirLamps) {
    Lamps l;
    l.port.setOpen(true);
    l.lamps.setBreakOutBoxLights(l.port);
    l.port.setCts(false);
    EXPECT_EQ(l.lamps.lampColour(LineLamps::Cts), R);
    l.port.setDsr(false);
    EXPECT_EQ(l.lamps.lampColour(LineLamps::Dsr), R);
    l.port.setCts(true);
    // CTS is green again without a repaint, while DSR at index 3 keeps its own red: an event moves
    // one lamp and leaves the others.
    EXPECT_EQ(l.colours(), (std::vector<int>{G, G, G, R, G, G, G, G}));
}

TEST(LineLamps, ALineErrorStaysRedUntilAcknowledgedOrReopened) {
    Lamps l;
    l.port.setOpen(true);
    l.lamps.setBreakOutBoxLights(l.port);
    const struct {
        int code;
        int lamp;
    } cases[] = {{commEventBreak, LineLamps::Break},
                 {commEventFraming, LineLamps::Framing},
                 {commEventParity, LineLamps::Parity}};
    for (const auto& c : cases) {
        l.port.injectLineError(c.code);
        EXPECT_EQ(l.lamps.lampColour(c.lamp), R) << c.code;
        // On a red error lamp the double click is the acknowledgement, so each case leaves a green
        // row for the next.
        l.lamps.LEDBreakout_DblClick(c.lamp);
        EXPECT_EQ(l.lamps.lampColour(c.lamp), G) << c.code;
    }
    // Overruns light no lamp.
    l.port.injectLineError(commEventOverrun);
    EXPECT_EQ(l.colours(), std::vector<int>(8, G));

    l.port.injectLineError(commEventParity);
    l.port.setOpen(false);
    l.port.setOpen(true);
    // No double click here: closing, reopening and repainting is enough to drop the parity error.
    l.lamps.setBreakOutBoxLights(l.port);
    EXPECT_EQ(l.lamps.lampColour(LineLamps::Parity), G);
}

TEST(LineLamps, DoubleClickTogglesOnlyTheErrorLamps) {
    Lamps l;
    l.port.setOpen(true);
    l.lamps.setBreakOutBoxLights(l.port);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(l.lamps.lamp(LineLamps::Framing), &click);
    EXPECT_EQ(l.lamps.lampColour(LineLamps::Framing), R); // a green error lamp turns red
    // Lamps 0 to 4 show port state and ignore the double click; the one red left is Framing at
    // index 6, from the mouse event above.
    for (int i = 0; i < 5; ++i)
        l.lamps.LEDBreakout_DblClick(i);
    EXPECT_EQ(l.colours(), (std::vector<int>{G, G, G, G, G, G, R, G}));
}

TEST(FlowButtons, SendXonXoffByHandAndAskForTheFlyWindow) {
    test::VirtualClock clock;
    FakeSerialPort port;
    frmTerminal window;
    auto button = [&](int i) { return window.findChild<QPushButton*>(QStringLiteral("cmdFlow(%1)").arg(i)); };
    FlowButtons buttons(port, {button(0), button(1), button(2)});
    int flyRequests = 0;
    QObject::connect(&buttons, &FlowButtons::onTheFlySettingsRequested, [&] { ++flyRequests; });

    button(0)->click(); // closed: nothing goes out, nothing complains
    port.setOpen(true);
    button(0)->click();
    button(1)->click();
    button(2)->click();
    clock.advance(std::chrono::seconds(1));
    // XON (0x11) and XOFF (0x13) appear once each, so the click on the closed port was dropped and
    // not kept for the opening. Button 2 adds no byte.
    EXPECT_EQ(port.wire(), QByteArray("\x11\x13"));
    EXPECT_EQ(flyRequests, 1);
    EXPECT_EQ(button(2)->toolTip(), QStringLiteral("Change Your Protocols On The Fly"));
}
