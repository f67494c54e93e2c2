// A machine punching on the virtual clock while the port's settings change: what arrives, and when.
#include "platform/FakeSerialPort.h"
#include "support/PunchingMachine.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::PunchingMachine;
using std::chrono::milliseconds;

namespace {

const QByteArray program = "%\nO1000\nG00X1.Y2.\nM30\n%\n";

// A fake port on the virtual clock with a machine on its line; what arrives is noted with the millisecond
// (counted from the machine's start) at which it arrived.
struct Line {
    struct Arrival {
        long long ms;
        int event; // 0 for a character
        char byte;
        bool operator==(const Arrival&) const = default;
    };

    test::VirtualClock clock;
    platform::FakeSerialPort port;
    const milliseconds start = clock.monotonic();
    std::vector<Arrival> arrivals;
    QByteArray bytes;
    QList<int> codes;

    explicit Line(const char* settings, bool open = true) {
        port.setSettings(QString::fromLatin1(settings));
        if (open)
            port.setOpen(true);
        QObject::connect(&port, &platform::SerialPort::commEvent, [this](int code) {
            codes << code;
            arrivals.push_back({elapsed(), code, 0});
        });
    }
    long long elapsed() const { return (clock.monotonic() - start).count(); }
    void take() {
        const QByteArray now = port.readAll();
        for (const char c : now)
            arrivals.push_back({elapsed(), 0, c});
        bytes += now;
    }
    // Runs the clock on to `ms` after the start, a step at a time, reading the port after every step.
    void runTo(long long ms, long long step = 1) {
        while (elapsed() < ms) {
            clock.advance(milliseconds(std::min(step, ms - elapsed())));
            take();
        }
    }
};

QByteArray rounds(const QByteArray& text, int from, qsizetype size) {
    QByteArray all;
    while (all.size() < from + size)
        all += text;
    return all.mid(from, size);
}

} // namespace

TEST(PunchingMachine, EachCharacterArrivesWhenTheUartSamplesItsStopBit) {
    // The stop bit's middle lies 9.5 bit times after the start edge with 8N1 and 7E2 alike; the next start
    // edge follows 10 (8N1) or 11 (7E2) bit times after the last.
    const struct {
        const char* machine;
        const char* port;
        QByteArray text;
        std::vector<Line::Arrival> arrivals;
    } cases[] = {
        // 1200 baud: 0.833 ms a bit, done at 7.92, 16.25 and 24.58 ms.
        {"1200,N,8,1", "1200,N,8,1", "ABC", {{8, 0, 'A'}, {17, 0, 'B'}, {25, 0, 'C'}}},
        // 9.17 ms a character: done at 7.92, 17.08 and 26.25 ms.
        {"1200,E,7,2", "1200,E,7,2", "ABC", {{8, 0, 'A'}, {18, 0, 'B'}, {27, 0, 'C'}}},
        // 300 baud: the second character is done at 65 ms exactly, and arrives then.
        {"300,N,8,1", "300,N,8,1", "AB", {{32, 0, 'A'}, {65, 0, 'B'}}},
        // A line event comes with its character, just before it.
        {"1200,E,7,1",
         "1200,O,7,1",
         "AC",
         {{8, platform::commEventParity, 0}, {8, 0, 'A'}, {17, platform::commEventParity, 0}, {17, 0, 'C'}}},
    };
    for (const auto& c : cases) {
        Line line(c.port);
        PunchingMachine machine(line.port, line.clock, QString::fromLatin1(c.machine), c.text,
                                PunchingMachine::Repeat::Once);
        line.runTo(200);
        EXPECT_EQ(line.arrivals, c.arrivals) << c.machine << " read at " << c.port;
    }
}

TEST(PunchingMachine, ALoopPunchesOnWithoutEnd) {
    // 9600 8N1: a character every 1.0417 ms, the first done at 0.99 ms: 960 of them in the first second,
    // whether the clock moves a millisecond at a time or the whole second at once.
    for (const long long step : {1, 7, 1000}) {
        Line line("9600,N,8,1");
        PunchingMachine machine(line.port, line.clock, QStringLiteral("9600,N,8,1"), "O1\n",
                                PunchingMachine::Repeat::Loop);
        line.runTo(1000, step);
        EXPECT_EQ(line.bytes, rounds("O1\n", 0, 960)) << "steps of " << step << " ms";
        EXPECT_TRUE(line.codes.isEmpty()) << "steps of " << step << " ms";
    }
}

TEST(PunchingMachine, ALoopOfFalseStartsGivesNothing) {
    // 0xFF at 19200 read at 4800: the start bit is over long before the middle of the port's start bit, and
    // the line is high there every time.
    Line line("4800,N,8,1");
    PunchingMachine machine(line.port, line.clock, QStringLiteral("19200,N,8,1"), "\xFF",
                            PunchingMachine::Repeat::Loop);
    line.runTo(1000, 10);
    EXPECT_TRUE(line.bytes.isEmpty());
    EXPECT_TRUE(line.codes.isEmpty());
}

TEST(PunchingMachine, TheUartStartsOverWhereThePortsSettingsChange) {
    // None of these characters has a falling edge but its start bit, so a UART that starts over in the
    // middle of one finds the start of the next. The second character lasts from 8.33 to 16.67 ms.
    const QByteArray text = "\xF0\xC0\x80\xFE";
    const struct {
        const char* what;
        std::vector<std::pair<long long, const char*>> changes; // at ms: settings, or "open"
        bool openAtStart;
        QByteArray bytes;
    } cases[] = {
        {"no change", {}, true, text},
        {"the settings it has, in mid character", {{12, "1200,N,8,1"}}, true, text},
        {"another rate and back, in mid character", {{12, "2400,N,8,1"}, {13, "1200,N,8,1"}}, true, "\xF0\x80\xFE"},
        {"opened in mid character", {{12, "open"}}, false, "\x80\xFE"},
    };
    for (const auto& c : cases) {
        Line line("1200,N,8,1", c.openAtStart);
        PunchingMachine machine(line.port, line.clock, QStringLiteral("1200,N,8,1"), text,
                                PunchingMachine::Repeat::Once);
        for (const auto& [at, change] : c.changes) {
            line.runTo(at);
            if (QByteArray(change) == "open")
                line.port.setOpen(true);
            else
                line.port.setSettings(QString::fromLatin1(change));
        }
        line.runTo(100);
        EXPECT_EQ(line.bytes, c.bytes) << c.what;
        EXPECT_TRUE(line.codes.isEmpty()) << c.what;
    }
}

TEST(PunchingMachine, SettingsThatChangeOnACharactersEdgeReadTheTextFromThatCharacterOn) {
    // 4800,E,7,2: 11 bits a character, so the program's 24 characters take 55 ms exactly; at 55 ms its
    // second round begins.
    Line line("9600,N,8,1");
    PunchingMachine machine(line.port, line.clock, QStringLiteral("4800,E,7,2"), program,
                            PunchingMachine::Repeat::Loop);
    line.runTo(55);
    EXPECT_TRUE(line.codes.contains(platform::commEventFraming)) << "read at the wrong rate";
    line.codes.clear();
    line.bytes.clear();
    line.port.setSettings(QStringLiteral("4800,E,7,2"));
    line.runTo(55 + 220); // four rounds more
    EXPECT_EQ(line.bytes, rounds(program, 0, 4 * program.size()));
    EXPECT_TRUE(line.codes.isEmpty());
}

TEST(PunchingMachine, AHandlerOfALineEventMayChangeTheSettingsAndWait) {
    // As a window that tries the next settings on every line error: it changes them inside the event and
    // waits a moment, which moves the virtual clock while the machine is handing characters over.
    Line line("9600,N,8,1");
    int changes = 0;
    QObject::connect(&line.port, &platform::SerialPort::commEvent, [&](int) {
        if (line.port.settings() != QLatin1String("4800,E,7,2")) {
            ++changes;
            line.port.setSettings(QStringLiteral("4800,E,7,2"));
        }
        line.clock.sleepFor(milliseconds(2));
    });
    PunchingMachine machine(line.port, line.clock, QStringLiteral("4800,E,7,2"), program,
                            PunchingMachine::Repeat::Loop);
    line.runTo(200);
    EXPECT_EQ(changes, 1);
    const qsizetype settled = line.bytes.size();
    line.codes.clear();
    line.runTo(200 + 110);
    // Two rounds more, from wherever the UART found its feet: whole characters of the loop, no line event.
    const QByteArray later = line.bytes.mid(settled);
    EXPECT_EQ(later.size(), 2 * program.size());
    EXPECT_TRUE(rounds(program, 0, 4 * program.size()).contains(later)) << later.toStdString();
    EXPECT_TRUE(line.codes.isEmpty());
}

TEST(PunchingMachine, TheTestsOwnClockHookRunsBesideTheMachine) {
    // The hook unplugs the port at 30 ms, in the middle of the fourth character (25 to 33.3 ms at 1200 8N1).
    Line line("1200,N,8,1");
    line.clock.onAdvance([&](milliseconds) {
        if (line.elapsed() == 30)
            line.port.unplug();
    });
    PunchingMachine machine(line.port, line.clock, QStringLiteral("1200,N,8,1"), "ABCDEF",
                            PunchingMachine::Repeat::Once);
    line.runTo(100);
    line.clock.onAdvance(nullptr);
    EXPECT_EQ(line.bytes, "ABC");
}

TEST(PunchingMachine, EveryErrorRaisesTheLineEventAndSetsItsCode) {
    const struct {
        const char* machine;
        const char* port;
        QByteArray text;
        QList<int> codes;
        QByteArray bytes;
    } cases[] = {
        {"4800,E,7,1", "4800,O,7,1", "AC", {platform::commEventParity, platform::commEventParity}, "AC"},
        {"4800,N,8,1", "9600,N,8,1", "A", {platform::commEventFraming}, "\x06\x98"},
        {"1200,N,8,1", "9600,N,8,1", QByteArray(1, '\0'), {platform::commEventBreak}, {}},
    };
    for (const auto& c : cases) {
        Line line(c.port);
        QList<int> codeWhenRaised;
        QObject::connect(&line.port, &platform::SerialPort::commEvent,
                         [&](int) { codeWhenRaised << line.port.commEventCode(); });
        int activity = 0;
        QObject::connect(&line.port, &platform::SerialPort::lineActivity, [&] { ++activity; });
        PunchingMachine machine(line.port, line.clock, QString::fromLatin1(c.machine), c.text,
                                PunchingMachine::Repeat::Once);
        line.clock.advance(milliseconds(100));
        QCoreApplication::processEvents();
        const auto where = testing::Message() << c.machine << " read at " << c.port;
        EXPECT_EQ(line.codes, c.codes) << where;
        EXPECT_EQ(codeWhenRaised, c.codes) << where;
        EXPECT_EQ(line.port.readAll(), c.bytes) << where;
        if (!c.bytes.isEmpty()) {
            EXPECT_GT(activity, 0) << where << ": the characters woke no wait";
        }
    }
}
