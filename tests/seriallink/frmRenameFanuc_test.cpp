// The name check of a program split out of a Receive All reception.
#include "foundation/ProgramState.h"
#include "seriallink/ui/frmRenameFanuc.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

class RenameFanucTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
};

} // namespace

TEST_F(RenameFanucTest, OkTakesANameOnlyInAFolderThatCanBeWritten) {
    // This folder serves two rows: as the parent of a new file it is accepted, as the name itself
    // it is refused.
    QDir(folder.home()).mkdir("empty");
    const struct {
        QString name;
        bool accepted;
    } cases[] = {
        {folder.file("O1000.nc"), true},
        {folder.file("empty/O2000"), true}, // an empty folder is as good as any
        {folder.file("missing/O1000.nc"), false},
        {folder.file("O10*0.nc"), false},
        {folder.file("empty"), false}, // a folder, not a file name
        {"", false},
    };
    for (const auto& c : cases) {
        // One prompts object serves all rows, so without this the message of a refused name would
        // still be listed when the next row is compared.
        prompts.clear();
        frmRenameFanuc dialog(folder.file("O1.nc"));
        dialog.show();
        dialog.Text1[0]->setText(c.name);
        dialog.Command2->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name.toStdString();
        EXPECT_EQ(prompts.texts(), c.accepted ? QStringList() : QStringList{"Invalid FileName"});
        // The typed name is stored even when it is refused, so dialogResult alone does not tell
        // whether OK went through; result() does.
        EXPECT_EQ(programState().dialogResult, c.name);
    }
}

TEST_F(RenameFanucTest, RenameAsksTheFileDialogAndRevertBringsBackTheDetectedName) {
    const QString detected = folder.file("O1.nc");
    frmRenameFanuc dialog(detected);
    EXPECT_EQ(programState().dialogResult, detected);
    // There is one answer for two clicks: the first click uses it up and the second finds none,
    // which counts as a cancelled file dialog.
    mainWindow.fileDialogAnswers = {folder.file("chosen.nc")};
    dialog.Command1->click();
    EXPECT_EQ(dialog.Text1[0]->text(), folder.file("chosen.nc"));
    // ASSERT rather than EXPECT, because the next lines index the first entry and must not run on
    // an empty list.
    ASSERT_EQ(mainWindow.fileDialogs.size(), 1);
    EXPECT_EQ(mainWindow.fileDialogs[0].purpose, "ReceiveFanuc");
    EXPECT_EQ(mainWindow.fileDialogs[0].use, FileDialogUse::FanucName);
    dialog.Command1->click(); // cancelled: the detected name
    EXPECT_EQ(dialog.Text1[0]->text(), detected);
    dialog.Text1[0]->setText("typed");
    dialog.Command3->click();
    EXPECT_EQ(dialog.Text1[0]->text(), detected);
    EXPECT_TRUE(dialog.Text1[1]->isReadOnly());
}

TEST_F(RenameFanucTest, EscapeDoesNotCloseTheDialog) {
    frmRenameFanuc dialog(folder.file("O1.nc"));
    dialog.show();
    // QDialog handles Escape by calling reject(), so the direct call stands for the key press. The
    // dialog has to be shown first, or isVisible() would be false in any case.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
}
