/*
 * Drives the name dialog through its widgets and through exec(), and checks what it leaves in
 * dialogResult. Callers may replace the title, label and starting text before showing it, so one
 * test uses it to ask for a repeat count. Accepting stores the typed text, cancelling stores an
 * empty one.
 */
#include "foundation/ProgramState.h"
#include "machines/ui/frmChangeNameCNC.h"
#include "support/ModalDriver.h"
#include "support/TempProgramFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::ModalDriver;

TEST(frmChangeNameCNC, FreshWindowTexts) {
    test::TempProgramFolder folder;
    frmChangeNameCNC dialog;
    EXPECT_EQ(dialog.windowTitle(), "Enter Name Of CNC");
    EXPECT_EQ(dialog.Label1->text(), "Enter name of CNC machine");
    EXPECT_EQ(dialog.Text1->text(), "Text1");
    EXPECT_EQ(dialog.Command1[0]->text(), "Ok");
    EXPECT_TRUE(dialog.Command1[0]->isDefault());
    EXPECT_EQ(dialog.Command1[1]->text(), "Cancel");
}

TEST(frmChangeNameCNC, ReusedWithTheCallersCaptionsAnswersTheTypedTextOrNothing) {
    test::TempProgramFolder folder;
    struct Case {
        QString typed;
        bool ok;
        QString answer;
    };
    // Blanks around " Mill 2 " must survive, and the "12" that is typed but then cancelled must
    // not reach the answer.
    for (const Case& c : {Case{"3", true, "3"}, Case{" Mill 2 ", true, " Mill 2 "}, Case{"12", false, ""}}) {
        // A known earlier value shows that cancelling really writes the empty text.
        programState().dialogResult = "before";
        frmChangeNameCNC dialog;
        dialog.setWindowTitle("Enter File Transfer Repeat Count");
        dialog.Label1->setText("Enter File Transfer Repeat Count");
        dialog.Text1->setText("1");
        ModalDriver driver;
        // The step is queued first because exec() does not return until the dialog closes.
        driver.then([&](QWidget* shown) {
            EXPECT_EQ(shown, &dialog);
            EXPECT_EQ(shown->windowTitle(), "Enter File Transfer Repeat Count");
            dialog.Text1->setText(c.typed);
            test::typeKey(dialog.Text1, c.ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        const int result = dialog.exec();
        EXPECT_EQ(result, c.ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(programState().dialogResult, c.answer) << qPrintable(c.typed);
        EXPECT_TRUE(driver.allStepsDone());
    }
}

// Ok on an empty box neither closes the dialog nor touches dialogResult; Cancel afterwards does
// both.
TEST(frmChangeNameCNC, OkWithAnEmptyBoxKeepsTheDialogOpenAndTheAnswerAsItWas) {
    test::TempProgramFolder folder;
    programState().dialogResult = "Lathe 1";
    frmChangeNameCNC dialog;
    dialog.show();
    dialog.Text1->clear();
    dialog.Command1[0]->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(programState().dialogResult, "Lathe 1");
    dialog.Command1[1]->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(programState().dialogResult, "");
}
