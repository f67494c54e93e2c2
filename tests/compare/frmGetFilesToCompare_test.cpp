/*
 * Checks the dialog in which the user names the original and the modified file to compare. The
 * fixture stores two paths, a new picker shows them in its boxes, and the tests call its handlers
 * directly. Confirming writes both boxes back to the settings, while browsing changes only a box
 * and rejecting leaves the settings alone.
 */
#include "compare/ui/frmGetFilesToCompare.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace lumvo::compare {
namespace {

class PickerTest : public ::testing::Test {
protected:
    PickerTest() {
        // The members are built before this body runs, so the temporary program folder is in place
        // when the paths are stored.
        SaveSettingX("Settings", "FileCompare1", "/nc/a.nc");
        SaveSettingX("Settings", "FileCompare2", "/nc/b.nc");
    }
    static QString stored(int i) { return GetSettingX("Settings", QStringLiteral("FileCompare%1").arg(i), "unset"); }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow main;
};

TEST_F(PickerTest, OkStoresBothBoxesAsTheyStandEmptyOrTyped) {
    frmGetFilesToCompare picker;
    EXPECT_EQ(picker.Text1[0]->text(), "/nc/a.nc");
    EXPECT_EQ(picker.Text1[1]->text(), "/nc/b.nc");
    picker.Text1[0]->setText("/typed/missing.nc");
    picker.Text1[1]->clear();

    picker.Command2_Click(0);

    EXPECT_EQ(programState().dialogResult, "~");
    EXPECT_EQ(stored(1), "/typed/missing.nc");
    EXPECT_EQ(stored(2), "");
    EXPECT_EQ(picker.result(), QDialog::Accepted);
}

TEST_F(PickerTest, BrowsingFillsABoxAndCancelStoresNothing) {
    // Used in call order: the path goes to box 1, and the empty answer is the cancelled dialog for
    // box 0.
    main.fileDialogAnswers = {"/chosen/new.nc", ""};
    frmGetFilesToCompare picker;

    picker.Command1_Click(1);
    picker.Command1_Click(0); // cancelled: the box keeps its text

    ASSERT_EQ(main.fileDialogs.size(), 2);
    EXPECT_EQ(main.fileDialogs[0].purpose, "SendDirectory");
    EXPECT_EQ(main.fileDialogs[0].title, "Select Modified File...");
    EXPECT_EQ(main.fileDialogs[1].title, "Select Original File...");
    EXPECT_EQ(picker.Text1[0]->text(), "/nc/a.nc");
    EXPECT_EQ(picker.Text1[1]->text(), "/chosen/new.nc");

    // Set to the confirmed value first, so that the empty string below proves that rejecting
    // clears it.
    programState().dialogResult = "~";
    picker.reject(); // Esc
    EXPECT_EQ(programState().dialogResult, "");
    EXPECT_EQ(stored(1), "/nc/a.nc");
    EXPECT_EQ(stored(2), "/nc/b.nc");
    EXPECT_EQ(frmGetFilesToCompare().Text1[1]->text(), "/nc/b.nc");
}

} // namespace
} // namespace lumvo::compare
