// The resequence and reformat windows offscreen with scripted prompts: what a run uses after the store
// question, the number boxes' key filter, Store and Cancel, and the labels of the reformat lists.
#include "ToolWindowFixture.h"

#include "nctools/ui/frmReformat.h"
#include "nctools/ui/frmSequence.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

using namespace lumvo;
using namespace lumvo::nctools;
using platform::Answer;

namespace {

using SequenceWindowTest = test::ToolWindowTest;

// Reads through the current settings and not from the window's controls, so a test sees what a
// click really stored.
QString stored(const char* key) {
    return MachineSettings::current().text(QString::fromLatin1(key));
}

// sendEvent delivers the key at once, so its effects, a prompt included, are in place when press
// returns. The text matters as much as the key code, because a line edit inserts the event's text.
void press(QWidget* target, int key, const QString& text) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &event);
}

// SeqStart gives the first number, SeqEnd the step and SeqZeroes the padding. Start 100, step 5
// and zeros 3 make N0100 and N0105, four digits each. The % line carries the ignored character and
// takes neither a number nor a step, so G0 still gets the start value.
TEST_F(SequenceWindowTest, ResequenceWithoutChangesAsksNothingAndRunsWithTheStoredValues) {
    setKey("SeqStart", QStringLiteral("100"));
    setKey("SeqEnd", QStringLiteral("5"));
    setKey("SeqZeroes", QStringLiteral("3"));
    setKey("SeqIgnore", QStringLiteral("%"));
    setText("%\nG0\nG1\n");
    frmSequence window(host);
    EXPECT_FALSE(window.changed());
    window.Command1_Click(0);
    EXPECT_TRUE(prompts.seen().empty());
    EXPECT_EQ(editor().Text(), "%\r\nN0100G0\r\nN0105G1\r\n");
    EXPECT_EQ(host.calls.first(), QStringLiteral("disable(true)"));
    EXPECT_EQ(host.calls.last(), QStringLiteral("disable(false)"));
    EXPECT_FALSE(window.isVisible());
}

// The window's start, increment and N choice reach the run whatever the answer; its zeros, blank-line choice
// and characters only through the stored keys.
TEST_F(SequenceWindowTest, ChangesReachTheRunAsTheStoreAnswerSays) {
    struct Case {
        const char* what;
        std::function<void(frmSequence&)> change;
        Answer answer;
        QByteArray result;
        const char* key;
        const char* storedAfter;
    };
    // The rows with No tell the two paths apart. A typed start of 500 runs as N500 and N510 though
    // SeqStart stays 10, while zeros index 2 leaves N10 unpadded. Under Yes the same index pads 10
    // to N010, because it is stored before the run reads it. In the last row G0 and G1 still get
    // numbers, so the typed G did not reach the run.
    const Case cases[] = {
        {"new start, No", [](frmSequence& w) { w.txtResequence[0]->setText(QStringLiteral("500")); }, Answer::No,
         "N500G0\r\nN510G1\r\n", "SeqStart", "10"},
        {"new start, Yes", [](frmSequence& w) { w.txtResequence[0]->setText(QStringLiteral("500")); }, Answer::Yes,
         "N500G0\r\nN510G1\r\n", "SeqStart", "500"},
        {"bare numbers, No", [](frmSequence& w) { w.chkUseN->click(); }, Answer::No, "10G0\r\n20G1\r\n", "UseN", "1"},
        {"new zeros, No", [](frmSequence& w) { w.cmbLeadingZeroes->setCurrentIndex(2); }, Answer::No,
         "N10G0\r\nN20G1\r\n", "SeqZeroes", "0"},
        {"new zeros, Yes", [](frmSequence& w) { w.cmbLeadingZeroes->setCurrentIndex(2); }, Answer::Yes,
         "N010G0\r\nN020G1\r\n", "SeqZeroes", "2"},
        {"new ignore characters, No", [](frmSequence& w) { w.txtIgnore->setText(QStringLiteral("G")); }, Answer::No,
         "N10G0\r\nN20G1\r\n", "SeqIgnore", ""},
    };
    for (const Case& c : cases) {
        // A Yes row leaves its value in the store: without this reset the third row would start at
        // 500 and not at 10.
        setKey("SeqStart", QStringLiteral("10"));
        setKey("SeqZeroes", QStringLiteral("0"));
        setKey("UseN", QStringLiteral("1"));
        setKey("SeqIgnore", QString());
        setText("G0\nG1\n");
        prompts.clear();
        {
            frmSequence window(host);
            c.change(window);
            EXPECT_TRUE(window.changed()) << c.what;
            prompts.answer(c.answer);
            window.Command1_Click(0);
        }
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Save Changes To Settings?")}) << c.what;
        EXPECT_EQ(prompts.seen()[0].buttons, platform::Buttons::YesNo) << c.what;
        EXPECT_EQ(editor().Text(), c.result) << c.what;
        EXPECT_EQ(stored(c.key), QString::fromLatin1(c.storedAfter)) << c.what;
    }
    // The next opening shows what is stored.
    frmSequence again(host);
    EXPECT_EQ(again.txtResequence[0]->text(), QStringLiteral("10"));
}

TEST_F(SequenceWindowTest, NumberBoxesTakeDigitsPointAndBackspaceOnly) {
    struct Case {
        int key;
        const char* text;
        bool refused;
    };
    // Digits and the decimal point are accepted; the minus sign, the comma and the letter are
    // refused with a message. The point must stay the last row, because the Backspace check after
    // the loop deletes it.
    const Case cases[] = {{Qt::Key_Minus, "-", true},
                          {Qt::Key_Comma, ",", true},
                          {Qt::Key_A, "a", true},
                          {Qt::Key_7, "7", false},
                          {Qt::Key_Period, ".", false}};
    frmSequence window(host);
    for (QLineEdit* box : window.txtResequence) {
        for (const Case& c : cases) {
            box->setText(QStringLiteral("12"));
            // With the cursor at the end an accepted character is appended, so 12 and the key 7
            // give 127.
            box->setCursorPosition(2);
            prompts.clear();
            press(box, c.key, QString::fromLatin1(c.text));
            if (c.refused) {
                EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("You Must Only Choose Numbers")}) << c.text;
                EXPECT_EQ(box->text(), QStringLiteral("12")) << c.text;
            } else {
                EXPECT_TRUE(prompts.seen().empty()) << c.text;
                EXPECT_EQ(box->text(), QStringLiteral("12") + QString::fromLatin1(c.text)) << c.text;
            }
        }
        // The box still ends in the point from the last row; Backspace removes it and leaves 12.
        press(box, Qt::Key_Backspace, QStringLiteral("\b"));
        EXPECT_EQ(box->text(), QStringLiteral("12"));
    }
}

// Command1_Click(1) stores and Command1_Click(2) cancels; neither asks a question. The 99 typed
// after the store is dropped, so the 20 from before it remains.
TEST_F(SequenceWindowTest, StoreThenCancelKeepsTheStoredValues) {
    frmSequence window(host);
    window.txtResequence[0]->setText(QStringLiteral("20"));
    window.txtResequence[1]->setText(QStringLiteral("2.5"));
    window.cmbBlankLines->setCurrentIndex(2);
    window.txtRestart->setText(QStringLiteral("O:"));
    window.chkUseN->click();
    window.Command1_Click(1);
    EXPECT_FALSE(window.changed());
    window.txtResequence[0]->setText(QStringLiteral("99"));
    window.Command1_Click(2);
    EXPECT_EQ(stored("SeqStart"), QStringLiteral("20"));
    EXPECT_EQ(stored("SeqEnd"), QStringLiteral("2.5"));
    EXPECT_EQ(stored("SeqStripBlankLines"), QStringLiteral("2"));
    EXPECT_EQ(stored("SeqRestart"), QStringLiteral("O:"));
    EXPECT_EQ(stored("UseN"), QStringLiteral("0"));
    EXPECT_EQ(stored("SeqZeroes"), QStringLiteral("0"));
    EXPECT_TRUE(prompts.seen().empty());
}

// A stored 9 is not moved to the nearest entry: the list shows no selection. Storing then writes
// the list's present index, so the 9 is replaced by -1.
TEST_F(SequenceWindowTest, StoredIndexOutsideAListSelectsNothing) {
    setKey("SeqZeroes", QStringLiteral("9"));
    frmSequence window(host);
    EXPECT_EQ(window.cmbLeadingZeroes->currentIndex(), -1);
    EXPECT_EQ(window.cmbBlankLines->currentIndex(), 1);
    window.Command1_Click(1);
    EXPECT_EQ(stored("SeqZeroes"), QStringLiteral("-1"));
}

// The store question comes before the test for an empty program. Yes therefore saves 30, and then
// the click ends without a single host call, so the host is never disabled.
TEST_F(SequenceWindowTest, EmptyWindowStoresWhenAskedAndRunsNothing) {
    setText("");
    frmSequence window(host);
    window.txtResequence[0]->setText(QStringLiteral("30"));
    prompts.answer(Answer::Yes);
    window.Command1_Click(0);
    EXPECT_EQ(stored("SeqStart"), QStringLiteral("30"));
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(SequenceWindowTest, ReformatLabelsFollowTheLists) {
    struct Case {
        char letter;
        int index;
        const char* label;
    };
    // Index 0 leaves the number alone; from 1 on, the index less one is the count of decimals.
    // Index 4 gives three, F1.000, and index 7 gives six, C1.000000.
    const Case cases[] = {{'X', 0, "Leave X As Is"},
                          {'X', 1, "Reformat X Like X1"},
                          {'X', 2, "Reformat X Like X1.0"},
                          {'F', 4, "Reformat F Like F1.000"},
                          {'C', 7, "Reformat C Like C1.000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(frmReformat::formatLabel(c.letter, c.index), QString::fromLatin1(c.label));

    // The number in the key is the position of the list and its label: 0 is X, 1 is Y and 6 is F.
    setKey("WordFormat6", QStringLiteral("2"));
    frmReformat window(host);
    EXPECT_EQ(window.Label1[6]->text(), QStringLiteral("Reformat F Like F1.0"));
    EXPECT_EQ(window.Label1[0]->text(), QStringLiteral("Leave X As Is"));
    EXPECT_FALSE(window.changed());
    window.cmbFormat[1]->setCurrentIndex(5);
    EXPECT_EQ(window.Label1[1]->text(), QStringLiteral("Reformat Y Like Y1.0000"));
    EXPECT_TRUE(window.changed());
}

TEST_F(SequenceWindowTest, ReformatRunsWithTheStoredFormats) {
    struct Case {
        bool change;
        Answer answer;
        QByteArray result;
        const char* storedAfter;
    };
    // The run takes its formats from the store, so the choice of index 4 counts after Yes and is
    // ignored after No: X1.5 becomes X1.500 in the last row alone. Index 0 keeps the number as
    // written, yet the letter still comes out as a capital.
    const Case cases[] = {{false, Answer::No, "X1.5 Y2\r\n", "0"},
                          {true, Answer::No, "X1.5 Y2\r\n", "0"},
                          {true, Answer::Yes, "X1.500 Y2\r\n", "4"}};
    for (const Case& c : cases) {
        setKey("WordFormat0", QStringLiteral("0"));
        setText("x1.5 y2\n");
        prompts.clear();
        {
            frmReformat window(host);
            if (c.change) {
                window.cmbFormat[0]->setCurrentIndex(4);
                prompts.answer(c.answer);
            }
            window.Command1_Click(0);
        }
        EXPECT_EQ(prompts.seen().size(), c.change ? 1u : 0u);
        EXPECT_EQ(editor().Text(), c.result);
        EXPECT_EQ(stored("WordFormat0"), QString::fromLatin1(c.storedAfter));
    }
}

// Cancel drops the 6 chosen after the store without asking, so the stored 3 stays.
TEST_F(SequenceWindowTest, ReformatStoreThenCancelKeepsTheStoredFormats) {
    frmReformat window(host);
    window.cmbFormat[2]->setCurrentIndex(3);
    window.Command1_Click(1);
    window.cmbFormat[2]->setCurrentIndex(6);
    window.Command1_Click(2);
    EXPECT_EQ(stored("WordFormat2"), QStringLiteral("3"));
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(SequenceWindowTest, F1AsksForTheWindowsOwnTopic) {
    frmSequence sequence(host);
    frmReformat reformat(host);
    for (QDialog* window : {static_cast<QDialog*>(&sequence), static_cast<QDialog*>(&reformat)}) {
        press(window, Qt::Key_F1, QString());
        ASSERT_FALSE(mainWindow.helpKeys.isEmpty());
        EXPECT_EQ(mainWindow.helpKeys.last().windowName, window->objectName());
        // 112 is not Qt's own value for Key_F1, so the help request carries a translated key code.
        EXPECT_EQ(mainWindow.helpKeys.last().keyCode, 112);
    }
}

} // namespace
