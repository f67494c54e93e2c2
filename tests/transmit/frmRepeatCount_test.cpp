// The repeat count dialog: which counts it takes and how it refuses the others.
#include "foundation/ProgramState.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "transmit/ui/frmRepeatCount.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumvo;

// The dialog hands its count over as text in the shared dialogResult, and an empty text means none
// was taken. A thousands separator is accepted, so 1,000 gives 1000. A decimal has its own
// message; everything else outside 1 to 32000 shares one, including text and a number of twenty
// digits, which is too large for a 64-bit integer and must not wrap into the range.
TEST(frmRepeatCount, TakesWholeCountsFromOneTo32000) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    const struct {
        const char* typed;
        QString result; // the count taken; empty when refused
        QString box;
    } cases[] = {
        {"3", "3", ""},
        {"1", "1", ""},
        {"1,000", "1000", ""},
        {"32000", "32000", ""},
        {"2.5", "", "Cannot Be Decimal"},
        {"32001", "", "Invalid Value - Must Be Between 1 and 32000"},
        {"0", "", "Invalid Value - Must Be Between 1 and 32000"},
        {"", "", "Invalid Value - Must Be Between 1 and 32000"},
        {"abc", "", "Invalid Value - Must Be Between 1 and 32000"},
        {"99999999999999999999", "", "Invalid Value - Must Be Between 1 and 32000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.clear();
        // Cleared for each case, or the count taken by the case before would pass for the result
        // of a refused one.
        programState().dialogResult.clear();
        frmRepeatCount dialog;
        EXPECT_EQ(dialog.Combo1->count(), 99);
        EXPECT_EQ(dialog.Combo1->currentText(), "2");
        // Sets the text without key events, so values that typing would block, such as abc, still
        // reach the check behind the button.
        dialog.Combo1->setEditText(c.typed); // as pasted
        dialog.show();
        dialog.Command1[0]->click();
        EXPECT_EQ(programState().dialogResult, c.result);
        EXPECT_EQ(dialog.isVisible(), c.result.isEmpty()); // a refused count keeps the dialog open
        if (c.box.isEmpty()) {
            EXPECT_TRUE(prompts.seen().empty());
        } else {
            ASSERT_EQ(prompts.seen().size(), 1u);
            EXPECT_EQ(prompts.seen()[0].text, c.box);
        }
    }
}

// Typing is filtered key by key: the letter is dropped with one message, and the digits around it
// join to 12.
TEST(frmRepeatCount, TypingTakesDigitsOnlyAndCancelLeavesNoCount) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    frmRepeatCount dialog;
    dialog.show();
    QLineEdit* box = dialog.Combo1->lineEdit();
    box->clear();
    test::typeKey(box, Qt::Key_1, Qt::NoModifier, "1");
    test::typeKey(box, Qt::Key_A, Qt::NoModifier, "a");
    test::typeKey(box, Qt::Key_2, Qt::NoModifier, "2");
    EXPECT_EQ(box->text(), "12");
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, "You Must Only Choose Numbers");

    // A leftover value shows that Cancel empties the result itself and does not merely leave it
    // unset.
    programState().dialogResult = "stale";
    dialog.Command1[1]->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(programState().dialogResult.isEmpty());
}
