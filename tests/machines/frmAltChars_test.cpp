/*
 * Checks the character-code picker in two ways: by building the window and driving its widgets
 * directly, and by calling pickControlCodes, which runs it as a modal window. The modal call
 * blocks until the window closes, so a zero-delay timer queued beforehand plays the operator. Its
 * answer is compared twice, as the returned optional and as dialogResult in the program state,
 * where "~" stands for no answer.
 */
#include "foundation/ProgramState.h"
#include "machines/ui/frmAltChars.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// A real double-click on the code's entry, as the operator gives it.
void doubleClickCode(frmAltChars& picker, int code) {
    // The row number doubles as the character code, which the table test confirms through
    // Qt::UserRole.
    QListWidgetItem* entry = picker.List1->item(code);
    // A row scrolled out of sight has a rectangle outside the viewport, so the list must scroll
    // before the position is taken.
    picker.List1->scrollToItem(entry);
    const QPointF at = picker.List1->visualItemRect(entry).center();
    QWidget* viewport = picker.List1->viewport();
    // Qt reports a double-click as press, release, double-click, release; the double-click event
    // takes the place of the second press.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // On a release the button is still named as the cause but is no longer among those held
        // down, hence NoButton.
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

TEST(frmAltChars, FreshWindowShowsTheCodeTable) {
    frmAltChars picker;
    EXPECT_EQ(picker.windowTitle(), "ASCII Character Equivalents");
    ASSERT_EQ(picker.List1->count(), 128);
    struct Case {
        int code;
        QString text;
    };
    // Codes below 100 are padded to five columns before the name. Three-digit codes are followed
    // by three spaces, so "100   d" starts its name one column later.
    const Case cases[] = {
        {0, "0    NUL"},    {9, "9    HT"}, {10, "10   LF"}, {13, "13   CR"},  {31, "31   US"},
        {32, "32   SPACE"}, {65, "65   A"}, {99, "99   c"},  {100, "100   d"}, {127, "127   " + QString(QChar(127))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picker.List1->item(c.code)->text(), c.text) << c.code;
        EXPECT_EQ(picker.List1->item(c.code)->data(Qt::UserRole).toInt(), c.code);
    }
    EXPECT_EQ(picker.List1->currentRow(), 0);
    EXPECT_EQ(picker.cmbSendNum->count(), 400);
    EXPECT_EQ(picker.cmbSendNum->currentText(), "1");
    EXPECT_EQ(picker.cmbSendNum->itemText(399), "400");
    EXPECT_TRUE(picker.Command2[0]->isDefault());
    EXPECT_EQ(picker.Label2[1]->text(), "How &many  do you want to send?");
    // These lookups go by object name, so the names themselves are under test, including the index
    // in brackets for an array member.
    EXPECT_NE(picker.findChild<QLineEdit*>("Text1"), nullptr);
    EXPECT_NE(picker.findChild<QPushButton*>("Command2(1)"), nullptr);
}

TEST(frmAltChars, DoubleClickAppendsItems) {
    struct Step {
        int repeat; // cmbSendNum entry
        int code;
    };
    struct Case {
        const char* start;
        std::vector<Step> steps;
        const char* expected;
    };
    // With "13" in the box, a count of 3 and code 0, a joining comma is added, then "#3,", then
    // the code: "13,#3,0". A count of one leaves the "#" part out.
    const std::vector<Case> cases = {
        {"", {{1, 13}}, "13"},
        {"13", {{3, 0}}, "13,#3,0"},
        {"", {{3, 13}}, "#3,13"},
        {"13,", {{1, 10}}, "13,10"}, // no second comma after a trailing one
        {"!500", {{1, 65}, {2, 66}}, "!500,65,#2,66"},
        {"", {{400, 127}}, "#400,127"},
    };
    for (const Case& c : cases) {
        // Each case gets its own picker, while the steps within a case share it: 66 is appended to
        // the "!500,65" that the first step left.
        frmAltChars picker;
        picker.show();
        picker.Text1->setText(c.start);
        for (const Step& s : c.steps) {
            // The entries run from 1 to 400, so the index is one less than the count.
            picker.cmbSendNum->setCurrentIndex(s.repeat - 1);
            doubleClickCode(picker, s.code);
            EXPECT_EQ(picker.cmbSendNum->currentText(), "1"); // the count goes back to one
        }
        EXPECT_EQ(picker.Text1->text(), c.expected) << c.start;
    }
}

TEST(frmAltChars, AnswersOfEachWayOut) {
    enum class Way { Update, Cancel, CloseBox, Escape };
    struct Case {
        const char* text;
        Way way;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"13,10,", Way::Update, "13,10"},
        {"13,10,,", Way::Update, "13,10,"}, // only the last comma goes
        {"", Way::Update, ""},
        {"!500,300", Way::Update, "!500,300"}, // typed text is returned as typed
        {"13", Way::Cancel, std::nullopt},
        {"13", Way::CloseBox, std::nullopt},
        {"13", Way::Escape, std::nullopt},
    };
    for (const Case& c : cases) {
        resetProgramState();
        programState().dialogResult = "10"; // a stale answer must never come back
        // Capturing by reference works because pickControlCodes runs the event loop that fires
        // this timer before the loop variables go out of scope.
        QTimer::singleShot(0, [&] {
            auto* picker = qobject_cast<frmAltChars*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->Text1->text(), c.text);
            switch (c.way) {
            case Way::Update:
                picker->Command2[0]->click();
                break;
            case Way::Cancel:
                picker->Command2[1]->click();
                break;
            case Way::CloseBox:
                picker->close();
                break;
            case Way::Escape:
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(picker, &esc);
                break;
            }
        });
        EXPECT_EQ(pickControlCodes(c.text), c.expected) << c.text;
        // An empty Update answer stays "" here and only a way out without an answer gives "~", so
        // the two remain distinct.
        EXPECT_EQ(programState().dialogResult, c.expected.value_or("~"));
    }
}

} // namespace
