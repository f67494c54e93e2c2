/*
 * Checks the text helpers, mostly by running tables of inputs against expected results, and then
 * the sending of keystrokes to a focused box. Some helpers also act outside their return value, so
 * the tests watch those places: refusals go to the prompts, progress to the main window's status
 * text, and split parts to programState().splitList. The keystroke tests replace the keyboard lock
 * service with a fake and need a box that really holds the focus before they send anything.
 */
#include "foundation/ProgramState.h"
#include "foundation/modText.h"
#include "foundation/ui/modTextKeys.h"
#include "platform/Services.h"
#include "platform/ui/KeyboardLocks.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <map>

using namespace lumvo;
using lumvo::test::RecordingMainWindow;
using lumvo::test::ScriptedPrompts;

TEST(DescribeCharacter, NamesControlCodesAndShowsOthersCharacterFirst) {
    // The position in the list is the character code, so the order matters: entry 13 is CR and
    // gives "<13=CR>".
    const QStringList named = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                               "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                               "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "SPACE"};
    for (int code = 0; code <= 32; ++code)
        EXPECT_EQ(describeCharacter(uchar(code)), QStringLiteral("<%1=%2>").arg(code).arg(named[code])) << code;
    // Above 32 the character comes first and its code second, except for 127, which keeps the
    // number first. The % entry matters because QString::arg uses that sign for its placeholders.
    // The two high codes are built with QChar because a lone byte above 127 is not valid UTF-8.
    const std::map<int, QString> others = {{127, "<127=DEL>"},
                                           {'A', "<A=65>"},
                                           {'1', "<1=49>"},
                                           {'%', "<%=37>"},
                                           {128, QStringLiteral("<") + QChar(128) + "=128>"},
                                           {255, QStringLiteral("<") + QChar(255) + "=255>"}};
    for (const auto& [code, text] : others)
        EXPECT_EQ(describeCharacter(uchar(code)), text) << code;
}

TEST(RoundToPlaces, HalvesRoundUpOnBothSidesOfZero) {
    struct Case {
        double value;
        int places;
        double expected;
    };
    // Halves go towards the larger number, so -2.5 becomes -2, where std::round would give -3.
    // 1.2345 has no exact binary form but must still count as a half and give 1.235.
    for (const Case& c : {Case{1.25, 1, 1.3}, Case{-1.25, 1, -1.2}, Case{2.5, 0, 3}, Case{-2.5, 0, -2},
                          Case{1.2345, 3, 1.235}, Case{0.004, 2, 0.0}, Case{1234.5678, 2, 1234.57}})
        EXPECT_DOUBLE_EQ(roundToPlaces(c.value, c.places), c.expected) << c.value << " to " << c.places;
}

TEST(IntegerPart, CutsAtFirstPointThenAtFirstComma) {
    // The cuts are made on text, not on a number: "3,2.7" becomes "3,2" at the point and then "3"
    // at the comma. Nothing is filled in, so ".5" gives empty text and not "0".
    const std::map<QString, QString> cases = {{"12.5", "12"}, {"1,5", "1"},   {"12", "12"},   {"", ""},
                                              {".5", ""},     {"3,2.7", "3"}, {"8.25,1", "8"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(integerPart(in), out) << qPrintable(in);
}

TEST(KeyFilters, AcceptAllowedCodesSilentlyAndExplainRefusals) {
    ScriptedPrompts prompts;
    // Code 8 is Backspace, which both filters must let through so that typing can be corrected.
    for (int code : {int('0'), int('9'), 8, int('.')})
        EXPECT_TRUE(allowNumbersOnly(code)) << code;
    for (int code : {int('A'), int('z'), int('5'), 8, int(' '), int('*'), int('?')})
        EXPECT_TRUE(allowExtensionCharsOnly(code)) << code;
    EXPECT_TRUE(prompts.seen().empty());

    // A comma is refused although the point is accepted, and so is 13, the code of Enter.
    for (int code : {int('-'), int(','), int('a'), 13}) {
        EXPECT_FALSE(allowNumbersOnly(code)) << code;
        ASSERT_FALSE(prompts.seen().empty());
        EXPECT_EQ(prompts.seen().back().text, "You Must Only Choose Numbers");
        EXPECT_EQ(prompts.seen().back().icon, platform::Icon::Information);
    }
    for (int code : {'.', '-', '_', '/'}) {
        EXPECT_FALSE(allowExtensionCharsOnly(code)) << code;
        EXPECT_EQ(prompts.lastText(), "You Must Only Choose Valid Characters");
    }
    // Four refusals from each filter, with one message apiece.
    EXPECT_EQ(prompts.seen().size(), 8u);
}

TEST(ReplaceAllText, ReplacesLeftToRightWithoutRescanning) {
    struct Case {
        QString text, find, replacement, expected;
    };
    // In "AAA" the first two letters become B and the last A stays, giving "BA". Inserted text is
    // not searched again, or A to AA would never end. An empty search text leaves the input as it
    // is, and case counts.
    for (const Case& c : {Case{"AAA", "AA", "B", "BA"}, Case{"AAA", "A", "AA", "AAAAAA"}, Case{"AAA", "", "B", "AAA"},
                          Case{"N10G1\r\nN20G1\r\n", "\r\n", "\n", "N10G1\nN20G1\n"}, Case{"abc", "x", "y", "abc"},
                          Case{"xax", "x", "", "a"}, Case{"Xx", "x", "y", "Xy"}})
        EXPECT_EQ(replaceAllText(c.text, c.find, c.replacement), c.expected) << qPrintable(c.text);
    // The lengths are given because a QByteArray built from a plain C string would stop at the
    // first zero byte.
    EXPECT_EQ(replaceAllText(QByteArray("G0\0X1\0", 6), QByteArray("\0", 1), QByteArray(";")), QByteArray("G0;X1;"));
}

TEST(ReplaceAllText, LongTextsShowProgressShortOnesDoNot) {
    RecordingMainWindow window;
    // With the line end added the text is exactly replaceProgressThreshold long, so a text of that
    // very length still shows nothing.
    const QString shortText = QString(replaceProgressThreshold - 2, 'x') + "\r\n";
    replaceAllText(shortText, "\r\n", "\n");
    EXPECT_TRUE(window.statusTexts.isEmpty());

    QString program;
    for (int n = 1; n <= 20000; ++n)
        program += QStringLiteral("N%1G1X1.Y2.\r\n").arg(n);
    const QString result = replaceAllText(program, "\r\n", "\n");
    EXPECT_EQ(result.count('\n'), 20000);
    EXPECT_FALSE(result.contains('\r'));
    ASSERT_FALSE(window.statusTexts.isEmpty());
    // There are 20000 replacements but at most 101 messages, so progress must not be shown for
    // every match.
    EXPECT_LE(window.statusTexts.size(), 101);
    const QString total = QString::number(program.size());
    // The first number counts the output so far, the second the original input: after one line
    // that is 11 of 308894, as the carriage return is already gone from the 11.
    EXPECT_EQ(window.statusTexts.first(),
              QStringLiteral("Processing File %1 of %2").arg(QStringLiteral("N1G1X1.Y2.\n").size()).arg(total));
    for (const QString& text : window.statusTexts)
        EXPECT_TRUE(text.startsWith("Processing File ") && text.endsWith(" of " + total)) << qPrintable(text);
}

TEST(SplitIntoList, FillsTheSharedListFromOne) {
    test::TempProgramFolder folder;
    struct Case {
        QString text, delimiter;
        QStringList parts;
    };
    // Empty parts at the start and in the middle are kept, but a delimiter at the very end adds
    // none, so "," gives one empty part. After a match only one character is skipped, even for a
    // longer delimiter: " - " splits "x - y - z" into "x", "- y" and "- z".
    for (const Case& c :
         {Case{"a,,b,", ",", {"a", "", "b"}}, Case{",a", ",", {"", "a"}}, Case{"", ",", {}},
          Case{"x - y - z", " - ", {"x", "- y", "- z"}}, Case{"abc", ",", {"abc"}}, Case{",", ",", {""}}}) {
        const int count = splitIntoList(c.text, c.delimiter);
        const QStringList& list = programState().splitList;
        EXPECT_EQ(count, c.parts.size()) << qPrintable(c.text);
        // Entry 0 is an empty filler and the parts run from 1 to count. The exact size also shows
        // that nothing remains from the longer list of an earlier case.
        ASSERT_EQ(list.size(), c.parts.size() + 1) << qPrintable(c.text);
        EXPECT_EQ(list.first(), QString());
        EXPECT_EQ(list.mid(1), c.parts) << qPrintable(c.text);
    }
}

TEST(SplitIntoList, HandlesTextsBeyondSixteenBitLengths) {
    test::TempProgramFolder folder;
    QStringList lines;
    for (int n = 0; n < 30000; ++n)
        lines << QStringLiteral("N%1").arg(n);
    const QString text = lines.join(',');
    // Keeps the test meaningful if the lines are changed: the text is now 198889 characters, well
    // beyond the 65535 that 16 bits can hold.
    ASSERT_GT(text.size(), 100000);
    EXPECT_EQ(splitIntoList(text, ","), 30000);
    EXPECT_EQ(programState().splitList.last(), "N29999");
    EXPECT_EQ(programState().splitList.mid(1), lines);
}

TEST(ElapsedTimeText, DaysHoursMinutesSecondsEitherOrder) {
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0, 0));
    struct Case {
        qint64 seconds;
        QString text;
    };
    // 93784 seconds is one day, 2 hours, 3 minutes and 4 seconds, hence "01:02:03:04". Days do not
    // grow without limit: 364 is shown in full, but 366 comes out as 01.
    for (const Case& c : {Case{0, "00:00:00:00"}, Case{86400 + 3600 + 60 + 1, "01:01:01:01"},
                          Case{86400 + 2 * 3600 + 3 * 60 + 4, "01:02:03:04"}, Case{366 * 86400LL + 5, "01:00:00:05"},
                          Case{59, "00:00:00:59"}, Case{364 * 86400LL, "364:00:00:00"}}) {
        EXPECT_EQ(elapsedTimeText(start, start.addSecs(c.seconds)), c.text) << c.seconds;
        EXPECT_EQ(elapsedTimeText(start.addSecs(c.seconds), start), c.text) << c.seconds;
    }
    // An invalid time gives empty text, not a row of zeros.
    EXPECT_EQ(elapsedTimeText(QDateTime(), start), QString());
}

namespace {

// Lock keys that the keystrokes themselves may flip, as a real keyboard would when a lock key is sent.
class FakeLocks final : public platform::KeyboardLocks {
public:
    // The fake is the lock service for as long as it lives. The destructor sets the service to
    // null and does not restore an earlier one, so two fakes must not overlap.
    FakeLocks() { platform::services().keyboardLocks = this; }
    ~FakeLocks() override { platform::services().keyboardLocks = nullptr; }
    // A lock that was never set is created by the lookup and reads as off.
    bool isOn(platform::LockKey key) override { return on[key]; }
    void toggle(platform::LockKey key) override {
        on[key] = !on[key];
        // Only calls through toggle are counted. Direct writes to on are not, which lets a test
        // tell a repair from the change that made it necessary.
        ++toggles[key];
    }
    std::map<platform::LockKey, bool> on;
    std::map<platform::LockKey, int> toggles;
};

// A line edit whose Home key also switches Num Lock off, standing in for keystrokes that change a lock.
class NumLockEatingEdit final : public QLineEdit {
public:
    explicit NumLockEatingEdit(FakeLocks& locks) : locks_(locks) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Writes the state directly, so the loss of Num Lock does not show up in toggles.
        if (event->key() == Qt::Key_Home)
            locks_.on[platform::LockKey::NumLock] = false;
        QLineEdit::keyPressEvent(event);
    }

private:
    FakeLocks& locks_;
};

// Shows the box and waits until it has the keyboard focus.
void focusOn(QWidget& widget) {
    widget.show();
    QApplication::setActiveWindow(&widget);
    widget.setFocus();
    // Activation arrives through the event loop, so events are processed until the focus is there.
    // After 200 rounds of up to 10 ms the wait ends without an error, so a caller that depends on
    // the focus should check it.
    for (int i = 0; i < 200 && QApplication::focusWidget() != &widget; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(SendKeysKeepLocks, KeysReachTheFocusedBox) {
    FakeLocks locks;
    QPlainTextEdit edit;
    focusOn(edit);
    ASSERT_EQ(QApplication::focusWidget(), &edit);

    edit.setPlainText("N10G1\nN20X5");
    // textCursor() returns a copy, so the position has to be asked for again after each batch of
    // keys.
    const auto position = [&] { return edit.textCursor().position(); };
    EXPECT_TRUE(sendKeysKeepLocks("{END}"));
    EXPECT_EQ(position(), 5);
    // Home goes to 0 and Right to 1; End with Shift (+) then selects from 1 to 5.
    EXPECT_TRUE(sendKeysKeepLocks("{HOME}{RIGHT}+{END}"));
    EXPECT_EQ(edit.textCursor().selectedText(), "10G1");
    EXPECT_TRUE(sendKeysKeepLocks("{DELETE}"));
    EXPECT_EQ(edit.toPlainText(), "N\nN20X5");
    EXPECT_TRUE(sendKeysKeepLocks("{DOWN}{END}+^{HOME}"));
    // Qt puts U+2029 between paragraphs in selected text where toPlainText has a newline.
    EXPECT_EQ(edit.textCursor().selectedText(), QStringLiteral("N\u2029N20X5"));
    // The first letter replaces the whole selection. +b is Shift with b, {+} a literal plus sign,
    // and ~ is Enter.
    EXPECT_TRUE(sendKeysKeepLocks("a+b{+}1~"));
    EXPECT_EQ(edit.toPlainText(), "aB+1\n");
    // An unknown key name returns false and leaves the text untouched.
    EXPECT_FALSE(sendKeysKeepLocks("{NOSUCHKEY}"));
    EXPECT_EQ(edit.toPlainText(), "aB+1\n");
}

TEST(SendKeysKeepLocks, PutsLockKeysBackAsTheyWere) {
    FakeLocks locks;
    NumLockEatingEdit edit(locks);
    focusOn(edit);
    // A mix of on and off, so that switching every lock the same way could not pass.
    locks.on = {{platform::LockKey::NumLock, true},
                {platform::LockKey::CapsLock, false},
                {platform::LockKey::ScrollLock, true}};

    sendKeysKeepLocks("{HOME}");
    EXPECT_TRUE(isNumLockOn());
    // Home cleared Num Lock behind the counter's back, so the one toggle is the call putting it
    // back.
    EXPECT_EQ(locks.toggles[platform::LockKey::NumLock], 1);
    EXPECT_FALSE(isCapsLockOn());
    EXPECT_EQ(getScrollLockState(), 1);
    // Locks that did not change must not be pressed at all, not even twice with the same end
    // state.
    EXPECT_EQ(locks.toggles[platform::LockKey::CapsLock] + locks.toggles[platform::LockKey::ScrollLock], 0);
}
