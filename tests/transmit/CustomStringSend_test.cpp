// Sending a typed string or code list over the open port: the writes on the fake port's log, on the virtual
// clock, and the window around it.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "support/ModalDriver.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"
#include "transmit/CustomStringSend.h"
#include "transmit/ui/frmPaceData.h"
#include "transmit/ui/frmSendCustom.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace std::chrono_literals;
using Pace = CustomStringSend::PaceAnswer;

namespace {

// The sender works on the fixture's fake port, and the windows in the later tests are built on the
// same port, so writes() sees what either of them sends.
class CustomStringTest : public ::testing::Test {
public:
    // The port is opened here because a send over a closed one is refused. The start time is read
    // last, so that the write times count from the end of the setup.
    CustomStringTest() {
        programState().settingsFile = TheIni();
        port.setOpen(true);
        since = clock.monotonic();
    }
    // The writes since the fixture began: the bytes of each and when it came, in milliseconds from the start.
    QList<QByteArray> writes() const {
        QList<QByteArray> out;
        for (const auto& entry : port.log())
            if (entry.what == QLatin1String("write"))
                out << entry.value.toByteArray();
        return out;
    }
    QList<qint64> writeTimes() const {
        QList<qint64> out;
        // Log entries carry the virtual clock's time; subtracting the start gives milliseconds
        // that do not depend on how fast the test machine runs.
        for (const auto& entry : port.log())
            if (entry.what == QLatin1String("write"))
                out << (entry.at - since).count();
        return out;
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    platform::FakeSerialPort port;
    CustomStringSend sender{port};
    std::chrono::milliseconds since{};
};

} // namespace

TEST_F(CustomStringTest, WhatGoesOutAndInHowManyWrites) {
    // One comma at the start or end is ignored, but an empty place between two commas voids the
    // whole list, as does 300, which fits no byte. "#3,65,66" repeats only the code after it: AAA,
    // then B. Without a delay everything goes in one write; with one, each character gets its own.
    const struct {
        const char* text;
        bool asCodes;
        int delay;
        QList<QByteArray> writes;
        QString box;
    } cases[] = {
        {"13,10", true, 0, {"\r\n"}, ""},
        {"13,10,", true, 0, {"\r\n"}, ""},
        {",13,10", true, 0, {"\r\n"}, ""},
        {"#3,65,66", true, 0, {"AAAB"}, ""},
        {"65,240,66",
         true,
         0,
         {"A\xF0"
          "B"},
         ""}, // 240 is a character, not a pause
        {"65,66", true, 100, {"A", "B"}, ""},
        {"Hello", false, 0, {"Hello"}, ""},
        {",Hi,", false, 0, {"Hi"}, ""},
        {"A!5,B", false, 0, {"A!5,B"}, ""}, // literal text holds no pauses
        {"13, 10", true, 0, {}, "Invalid String"},
        {"65,A", true, 0, {}, "Invalid String"},
        {"", true, 0, {}, "Nothing Sent"},
        {"65,,66", true, 0, {}, "Nothing Sent"},
        {"300", true, 0, {}, "Nothing Sent"},
        {",", false, 0, {}, "Nothing Sent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Sender and port are kept across the rows, so each row compares only the writes added
        // since this count.
        const size_t before = writes().size();
        prompts.clear();
        sender.send(QByteArray(c.text), c.asCodes, c.delay, false);
        EXPECT_EQ(writes().mid(qsizetype(before)), c.writes);
        // An empty box text in the table means that no message may appear; otherwise exactly one
        // must, with that text.
        if (QString(c.box).isEmpty()) {
            EXPECT_TRUE(prompts.seen().empty());
        } else {
            ASSERT_EQ(prompts.seen().size(), 1u);
            EXPECT_EQ(prompts.seen()[0].text, c.box);
        }
    }
}

TEST_F(CustomStringTest, ACharacterDelaySleepsAfterEveryCharacter) {
    sender.send("65,66", true, 100, false);
    const QList<qint64> at = writeTimes();
    ASSERT_EQ(at.size(), 2);
    // The lower bound proves the wait; the upper one leaves under 10 ms for anything else that
    // moves the virtual clock.
    EXPECT_GE(at[1] - at[0], 100);
    EXPECT_LT(at[1] - at[0], 110);
    // Two characters at 100 ms make 200 ms in all, so the delay also follows the last character.
    EXPECT_GE((clock.monotonic() - since).count(), 200);
    ASSERT_GE(mainWindow.statusTexts.size(), 2);
    EXPECT_EQ(mainWindow.statusTexts.mid(mainWindow.statusTexts.size() - 2),
              (QStringList{"Sending Character 2 of 2", "Ready"}));
}

TEST_F(CustomStringTest, APauseIsWaitedOutAndNeverSent) {
    // The pause splits the list into two writes: A goes out, 1000 ms pass, then B. Without it,
    // both codes would share one write.
    sender.send("65,!1000,66", true, 0, false);
    EXPECT_EQ(writes(), (QList<QByteArray>{"A", "B"}));
    const QList<qint64> at = writeTimes();
    ASSERT_EQ(at.size(), 2);
    EXPECT_GE(at[1] - at[0], 1000);
    EXPECT_LT(at[1] - at[0], 1100);
    // The status counts down while waiting and ends at 0. The second check wants a value from
    // before the end, so that a lone final text is not enough.
    EXPECT_TRUE(mainWindow.statusTexts.contains("Waiting 0"));
    EXPECT_TRUE(std::any_of(mainWindow.statusTexts.begin(), mainWindow.statusTexts.end(),
                            [](const QString& s) { return s.startsWith("Waiting 0.") || s == "Waiting 1"; }));
}

TEST_F(CustomStringTest, PacingAsksBeforeEachCharacterAndRunThroughSendsTheRestWithItsPauses) {
    QList<CustomStringSend::PaceStep> asked;
    QList<Pace> answers;
    // Every question is recorded and answered from the front of the list. takeFirst() needs a
    // non-empty list, so each send must be given an answer for every question it asks.
    sender.setPacer([&](const CustomStringSend::PaceStep& step) {
        asked << step;
        return answers.takeFirst();
    });

    // H is sent alone on the first answer; the second releases the remaining "ello" in one write,
    // with no further question.
    answers = {Pace::sendCharacter, Pace::runThrough};
    sender.send("Hello", false, 0, true);
    EXPECT_EQ(writes(), (QList<QByteArray>{"H", "ello"}));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].position, 1);
    EXPECT_EQ(asked[0].display, "H");
    EXPECT_EQ(asked[1].position, 2);
    EXPECT_EQ(asked[1].display, "e");
    EXPECT_EQ(asked[1].alreadySent, "H");

    // Run Through over a pause: the pause is carried out, the rest goes on after it.
    asked.clear();
    // A is sent by hand, then the run starts at B: B goes out, the 200 ms pause passes, and 67 and
    // 68 follow together as CD. The pause raises no question of its own.
    answers = {Pace::sendCharacter, Pace::runThrough};
    const qsizetype before = writes().size();
    sender.send("65,66,!200,67,68", true, 0, true);
    EXPECT_EQ(writes().mid(before), (QList<QByteArray>{"A", "B", "CD"}));
    const QList<qint64> at = writeTimes().mid(before);
    EXPECT_GE(at[2] - at[1], 200);
    EXPECT_EQ(asked.size(), 2);

    // Cancel sends nothing more; control characters are shown by name.
    asked.clear();
    // The carriage return is sent and the space is offered but cancelled, so 65 is never asked
    // about.
    answers = {Pace::sendCharacter, Pace::cancel};
    const qsizetype before2 = writes().size();
    sender.send("13,32,65", true, 0, true);
    EXPECT_EQ(writes().mid(before2), (QList<QByteArray>{"\r"}));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].display, "<CR>");
    EXPECT_EQ(asked[1].display, "<SPC>");
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(CustomStringTest, AClosedPortOrAFailedWriteEndsTheSendAndSaysSo) {
    port.setOpen(false);
    sender.send("65,66", true, 0, false);
    EXPECT_TRUE(writes().isEmpty());
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.lastText(), "The Port Is Not Open\nNothing Sent");

    prompts.clear();
    port.setOpen(true);
    // The hook runs whenever the virtual clock moves. A is on the wire during the 50 ms delay
    // after it, so the line drops between the first and the second character.
    clock.onAdvance([&](std::chrono::milliseconds) {
        if (port.wire() == "A" && port.isOpen())
            port.unplug();
    });
    // Cleared so that the check for "Ready" below sees only the texts of this send.
    mainWindow.statusTexts.clear();
    sender.send("65,66,67", true, 50, false);
    clock.onAdvance({});
    // The write of B is logged although it failed, so the log has two writes while the wire holds
    // only A.
    EXPECT_EQ(port.wire(), "A");
    EXPECT_EQ(writes().size(), 2); // the failed one, then nothing more
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_TRUE(prompts.lastText().startsWith("The Data Could Not Be Sent To The CNC"))
        << prompts.lastText().toStdString();
    EXPECT_FALSE(mainWindow.statusTexts.contains("Ready"));
}

TEST_F(CustomStringTest, TheBoxesHoldBytesThatConvertExactly) {
    // Button 4 opens a file and button 2 turns the text of Text2 into a code list in place.
    frmSendCustom window(port);
    // Typed: a line break is CR LF.
    window.Text2->setPlainText("AB\nC");
    window.Command1_Click(2);
    EXPECT_EQ(window.Text2->toPlainText(), "65,66,13,10,67");

    // Opened: exactly the file's bytes, whatever their line ends, and only the first 1024 of them.
    const struct {
        QByteArray bytes;
        QString codes;
    } files[] = {
        {"A\r\nB\nC\rD", "65,13,10,66,10,67,13,68"},
        {"\x80\xA0\xFF", "128,160,255"},
        {QByteArray(5000, 'x'), QStringList(1024, "120").join(',')},
    };
    // The first file mixes CR LF, a lone LF and a lone CR, and each must come back as its own
    // codes. The second has bytes above 127, which must not be altered as text. The third has 5000
    // bytes and yields 1024 codes, each 120 for x.
    for (const auto& f : files) {
        folder.write("data.txt", f.bytes);
        // The dialog's answer must be in place before the click that opens it.
        mainWindow.fileDialogAnswers = {folder.file("data.txt")};
        window.Command1_Click(4);
        window.Command1_Click(2);
        EXPECT_EQ(window.Text2->toPlainText(), f.codes);
    }
    EXPECT_EQ(mainWindow.fileDialogs.last().title, "Open File");

    // Opened, copied and sent as literal text: the bytes as loaded.
    folder.write("data.txt", "G1\nX\x80\r\n");
    mainWindow.fileDialogAnswers = {folder.file("data.txt")};
    window.Command1_Click(4);
    window.Command1_Click(5);
    // Literal text must be chosen before sending; read as a code list, "G1" would not be a number.
    window.Option1[1]->setChecked(true);
    window.Command1_Click(1);
    EXPECT_EQ(writes(), (QList<QByteArray>{"G1\nX\x80\r\n"}));

    // A character outside Latin-1 is no byte.
    window.Text2->setPlainText(QString::fromUtf8("A\u20AC"));
    window.Command1_Click(2);
    EXPECT_EQ(prompts.lastText(), "Invalid String");
    EXPECT_EQ(window.Text2->toPlainText(), QString::fromUtf8("A\u20AC"));
}

TEST_F(CustomStringTest, ThePacingWindowShowsTheNextCharacterAndWhatWentBefore) {
    frmSendCustom window(port);
    window.Text1->setPlainText("Hi!");
    window.Option1[1]->setChecked(true);
    QStringList seen;
    test::ModalDriver driver;
    // Reads the dialog's labels and the text already sent before clicking, since the click ends
    // this step. A failed ASSERT here leaves only the lambda, not the test.
    const auto look = [&](QWidget* dialog, int button) {
        auto* pace = qobject_cast<frmPaceData*>(dialog);
        ASSERT_NE(pace, nullptr);
        seen << pace->Label1->text() + pace->Label2->text() + "|" + pace->Text1->toPlainText();
        pace->Command1[button]->click();
    };
    // The three steps are queued before the paced send starts, because its dialogs block the call.
    // Button 0 sends the character shown and button 2 cancels, so H and i go out and the
    // exclamation mark does not.
    driver.then([&](QWidget* d) { look(d, 0); });
    driver.then([&](QWidget* d) { look(d, 0); });
    driver.then([&](QWidget* d) { look(d, 2); });
    window.Command1_Click(3);
    EXPECT_EQ(seen, (QStringList{"Click To Send Character [H]|", "Click To Send Next Character [i]|H",
                                 "Click To Send Next Character [!]|Hi"}));
    EXPECT_EQ(writes(), (QList<QByteArray>{"H", "i"}));
    // The frame is usable again after a cancelled send.
    EXPECT_TRUE(window.Frame1->isEnabled());
}

TEST_F(CustomStringTest, QuitStopsARunningSendAndAfterwardsClearsThePortAndCloses) {
    frmSendCustom window(port);
    window.Text1->setPlainText("65,66,67");
    // A delay is needed here: the clock has to move after A for the hook to click Quit before B.
    window.Combo1->setCurrentIndex(100);
    clock.onAdvance([&](std::chrono::milliseconds) {
        // The frame is disabled while a send runs, so this condition limits the click to that
        // time.
        if (port.wire() == "A" && !window.Frame1->isEnabled())
            window.Command2->click();
    });
    window.show();
    window.Command1_Click(1);
    clock.onAdvance({});
    EXPECT_EQ(writes(), (QList<QByteArray>{"A"}));
    // The first Quit only stopped the send. The window stays open until Quit is clicked again with
    // nothing running.
    EXPECT_TRUE(window.isVisible());

    window.Command2->click();
    EXPECT_FALSE(window.isVisible());
    // The stop request must not outlast the window, or it could end a later send.
    EXPECT_FALSE(programState().stopRequested);
}
