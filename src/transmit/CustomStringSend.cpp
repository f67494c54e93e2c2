/*
 * Turns the text into a list of characters and pauses, then sends it by one of two routes: a
 * single write when no delay applies, or a loop that goes item by item. The loop asks the pacer,
 * sleeps and reports progress as it goes. Both routes write through put, which on failure raises
 * the same stop flag that a cancelled pace raises, and the loop and the waits in pause end on it.
 * send clears that flag and failed_ first, so an earlier stop does not end the new send.
 */
#include "transmit/CustomStringSend.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "machines/ControlCodeList.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "transmit/SendCommon.h"

#include <algorithm>

namespace lumvo {

namespace {

using sending::statusLine;

void tell(const QString& text) {
    platform::prompts().message(text, platform::Buttons::Ok, platform::Icon::Exclamation, platform::programTitle());
}

using sending::stopped;

// The delay that means "one character at a time without sleeping".
constexpr int characterByCharacter = 999;

// One item of the data: a character, or a pause of the given milliseconds. width is the item's length in the
// data as written (a pause token: its text and the two marks).
struct Item {
    bool isPause = false;
    char c = 0;
    qint64 milliseconds = 0;
    int width = 1;
};

} // namespace

bool CustomStringSend::preCheckBeforeSavingOK(const QString& theString) {
    // Only the characters are checked, not their order, so "##,," passes; an empty string passes
    // too and ends in send as "Nothing Sent".
    return std::all_of(theString.begin(), theString.end(),
                       [](QChar c) { return QStringLiteral("0123456789,#!").contains(c); });
}

QString CustomStringSend::displayForm(char c) {
    switch (uchar(c)) {
    case 0:
        return QStringLiteral("<NUL>");
    case 10:
        return QStringLiteral("<LF>");
    case 13:
        return QStringLiteral("<CR>");
    case 32:
        return QStringLiteral("<SPC>");
    case 127:
        return QStringLiteral("<DEL>");
    case 27:
        return QStringLiteral("<ESC>");
    default:
        return QString(QChar::fromLatin1(c));
    }
}

bool CustomStringSend::put(const QByteArray& bytes) {
    QString why;
    if (SaxComm1.write(bytes, &why))
        return true;
    // failed_ keeps send from closing with "Ready", and the stop flag ends its loop.
    failed_ = true;
    programState().stopRequested = true;
    tell(QStringLiteral("The Data Could Not Be Sent To The CNC\n") + why + QStringLiteral("\nThe Send Has Ended"));
    return false;
}

// Sleeps on the monotonic clock in short slices, letting events through so that Quit ends the wait. The time
// counts from when what was written has left the port, so the gap is the machine's too.
bool CustomStringSend::pause(qint64 milliseconds, bool showWaiting) {
    while (SaxComm1.isOpen() && SaxComm1.outputCount() > 0 && !stopped())
        platform::waitForEvents(platform::Clock::Ms(1));
    const auto start = platform::clock().monotonic();
    for (;;) {
        const qint64 elapsed = (platform::clock().monotonic() - start).count();
        if (elapsed >= milliseconds || stopped())
            return !stopped();
        if (showWaiting)
            statusLine(QStringLiteral("Waiting ") + QString::number(double(elapsed) / 1000.0));
        // The last slice is cut to what is left: 120 ms sleeps as 50, 50 and about 20, with a stop
        // looked for between slices.
        platform::sleepWithEvents(int(std::min<qint64>(milliseconds - elapsed, 50)));
    }
}

void CustomStringSend::send(const QByteArray& text, bool asCodes, int delay, bool paced) {
    programState().stopRequested = false;
    failed_ = false;
    if (asCodes && !preCheckBeforeSavingOK(QString::fromLatin1(text))) {
        tell(QStringLiteral("Invalid String"));
        return;
    }
    QByteArray data = text;
    if (data.startsWith(','))
        data.remove(0, 1);
    if (data.endsWith(','))
        data.chop(1);

    std::vector<Item> items;
    if (asCodes) {
        for (const ControlCodeStep& step : parseControlCodes(QString::fromLatin1(data))) {
            if (step.kind == ControlCodeStep::Kind::Pause) {
                items.push_back({true, 0, step.milliseconds, int(step.bytes.size()) + 2});
            } else {
                for (char c : step.bytes)
                    items.push_back({false, c, 0, 1});
            }
        }
    } else {
        for (char c : data)
            items.push_back({false, c, 0, 1});
    }
    const bool hasPause = std::any_of(items.begin(), items.end(), [](const Item& i) { return i.isPause; });
    // The single write below knows no pauses and would send a pause item as a NUL byte, and it
    // asks no pacer. Both cases therefore need a delay above zero to reach the loop; 999 gets them
    // there without a sleep after each character.
    if ((delay == 0 && hasPause) || (paced && delay == 0))
        delay = characterByCharacter;

    if (items.empty()) {
        tell(QStringLiteral("Nothing Sent"));
        statusLine(QStringLiteral("Ready"));
        return;
    }
    if (!SaxComm1.isOpen()) {
        tell(QStringLiteral("The Port Is Not Open\nNothing Sent"));
        statusLine(QStringLiteral("Ready"));
        return;
    }

    // Widths are summed, not items: A, a pause written with 500, then B give 1 + 5 + 1 = 7, so the
    // status reads 1 of 7 after A and 7 of 7 after B.
    int length = 0;
    for (const Item& item : items)
        length += item.width;

    if (delay < 1) {
        QByteArray whole;
        for (const Item& item : items)
            whole += item.c;
        put(whole);
    } else {
        QString history;
        bool runThrough = false;
        int position = 0;
        for (size_t n = 0; n < items.size() && !stopped(); ++n) {
            const Item& item = items[n];
            position += item.width;
            if (item.isPause) {
                pause(item.milliseconds, true);
                continue;
            }
            if (paced && !runThrough) {
                // The operator's answers set the tempo, so no delay follows a paced character.
                delay = 0;
                const QString shown = displayForm(item.c);
                // Without a pacer the answer stays cancel, so no character goes out.
                PaceAnswer answer = PaceAnswer::cancel;
                if (pacer_)
                    answer = pacer_({position, shown, history});
                // Added only after the question, so the pacer sees what came before this
                // character.
                history += shown;
                if (answer == PaceAnswer::cancel) {
                    programState().stopRequested = true;
                    break;
                }
                runThrough = answer == PaceAnswer::runThrough;
            }
            if (runThrough) {
                // The rest goes out at once, between its pauses.
                QByteArray run(1, item.c);
                // n stops on the last character taken, so the next turn of the loop meets the
                // pause: with A, B, pause, C and run through chosen at A, AB goes out, the pause
                // runs, then C.
                while (n + 1 < items.size() && !items[n + 1].isPause) {
                    ++n;
                    run += items[n].c;
                    position += items[n].width;
                }
                if (!put(run))
                    break;
                platform::yieldEventsNow();
                continue;
            }
            if (!put(QByteArray(1, item.c)))
                break;
            platform::yieldEventsNow();
            if (delay != characterByCharacter && delay > 0)
                pause(delay, false);
            statusLine(QStringLiteral("Sending Character %1 of %2").arg(position).arg(length));
        }
    }
    if (!failed_)
        statusLine(QStringLiteral("Ready"));
}

} // namespace lumvo
