/*
 * Checks the merge dialog, which joins the chosen files into merge.$$$ and either opens the result
 * in an editor window or hands its path to a send callback. Some tests build frmMerge directly and
 * click its buttons without showing it; the send test goes through mnuMerge and acts from a queued
 * step while the dialog is open. Outcomes are read from the merged file, the paths noted by
 * Editors, the stored keys and the program state.
 */
#include "nctools/ui/frmMerge.h"

#include "foundation/EditorWindowsLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/FolderFileWidgets.h"
#include "support/MachineKeys.h"
#include "support/ModalDriver.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace lumvo;

namespace {

class Editors final : public EditorWindowsLink {
public:
    int currentWindow() const override { return 0; }
    platform::ProgramText* currentEditor() override { return nullptr; }
    QString currentFilePath() const override { return {}; }
    // Returning true reports the file as opened; the path is noted so that a test can see which
    // one was asked for.
    bool openFileInNewWindow(const QString& path) override {
        opened << path;
        return true;
    }
    void fileAlreadyOpen(const QString&) override {}
    void fileAlreadyOpen2(const QString&) override {}
    void loadCurrentFromFile(const QString&) override {}
    void hideAllTextBoxes(bool, bool) override {}
    QStringList opened;
};

class MergeTest : public ::testing::Test {
protected:
    // The extensions differ in case on purpose, so the file filter can be tested for ignoring it.
    // The two keys make the dialog start in the nc folder.
    MergeTest() {
        folder.write("nc/a.nc", "%\nO1\n%\n");
        folder.write("nc/b.NC", "%\nO2\n%\n");
        folder.write("nc/c.txt", "text");
        test::storeMachineKeys({{"DefaultToDirectories", "True"}});
        SaveSettingX(QStringLiteral("Machine1"), QStringLiteral("SendDirectory"), folder.file("nc"));
    }
    // Clears the selection first, or files picked by an earlier call would go in again. Each name
    // must be in the list exactly as shown: a missing one gives a null item, and the next call on
    // it would crash.
    static void insert(frmMerge& merge, const QStringList& names) {
        merge.File1->clearSelection();
        for (const QString& name : names)
            merge.File1->findItems(name, Qt::MatchExactly).value(0)->setSelected(true);
        merge.Command2[0]->click();
    }
    static QStringList items(const QComboBox* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow main;
    Editors editors;
};

} // namespace

TEST_F(MergeTest, FileTypesComeFromTheMachinesExtensions) {
    {
        // The first dialog ends with this block, before the keys change; the second one is built
        // after them and reads the new extensions.
        frmMerge merge(&editors);
        EXPECT_EQ(items(merge.cmbDirs0), QStringList{"{All Files}"});
        EXPECT_EQ(merge.File1->fileNames(), QStringList({"a.nc", "b.NC", "c.txt"}));
    }
    test::storeMachineKeys({{"SendExtension1", "NC"}, {"SendExtension2", "TXT"}, {"ReceiveExtension1", "nc"}});
    frmMerge merge(&editors);
    // NC and nc count as one type, listed once in the spelling that came first. It is also the
    // type chosen on opening, which is why c.txt is not shown below.
    EXPECT_EQ(items(merge.cmbDirs0), QStringList({"NC", "TXT", "{All Files}"}));
    EXPECT_EQ(merge.File1->fileNames(), QStringList({"a.nc", "b.NC"}));
}

TEST_F(MergeTest, TheMergeListFollowsInsertRemoveAndDrop) {
    frmMerge merge(&editors);
    EXPECT_FALSE(merge.Command2[1]->isEnabled());
    insert(merge, {"a.nc", "b.NC"});
    insert(merge, {"a.nc"}); // the same file twice is merged twice
    // List1 holds the full paths and List2 the names shown, row for row, so both must change
    // together.
    EXPECT_EQ(merge.List1, QStringList({folder.file("nc/a.nc"), folder.file("nc/b.NC"), folder.file("nc/a.nc")}));
    EXPECT_EQ(merge.List2->count(), 3);
    EXPECT_EQ(merge.Frame2->title(), "There are 3 File(s) Ready To Merge..");

    // These two files do not exist on disk; a drop adds the paths as they come. With three entries
    // present they land in rows 3 and 4.
    merge.dropFiles({folder.file("x/one.nc"), folder.file("y/two.nc")});
    EXPECT_EQ(merge.List2->item(4)->text(), "two.nc");
    EXPECT_EQ(merge.List1.last(), folder.file("y/two.nc"));
    EXPECT_EQ(merge.Frame2->title(), "There are 5 File(s) Ready To Merge..");

    // Removing row 1, b.NC, moves the second a.nc up from row 2 to row 1.
    merge.List2->setCurrentRow(1);
    merge.Command2[1]->click();
    EXPECT_EQ(merge.List1.value(1), folder.file("nc/a.nc"));
    EXPECT_EQ(merge.List2->currentRow(), 0) << "the entry above is selected";
    // The row is not set again in this loop, so it ends only if the dialog keeps an entry selected
    // after each removal, also when the top one goes.
    while (merge.List2->count() > 0)
        merge.Command2[1]->click();
    EXPECT_EQ(merge.Frame2->title(), "There are 0 File(s) Ready To Merge..");
    EXPECT_FALSE(merge.Command2[1]->isEnabled());
    EXPECT_TRUE(merge.List1.isEmpty());
}

TEST_F(MergeTest, MergeToFileOpensTheResultAndKeepsTheTrimSetting) {
    frmMerge merge(&editors);
    merge.Command1[0]->click(); // an empty list: nothing happens
    EXPECT_TRUE(editors.opened.isEmpty());
    insert(merge, {"a.nc", "b.NC"});
    merge.chkTrim->setChecked(true);
    merge.Command1[0]->click();
    EXPECT_EQ(editors.opened, QStringList{folder.file("merge.$$$")});
    // With trimming, the closing percent sign of a.nc and the opening one of b.NC are dropped but
    // their line ends stay, which leaves two empty lines between O1 and O2.
    EXPECT_EQ(folder.read("merge.$$$"), "%\nO1\n\n\nO2\n%\n");
    EXPECT_TRUE(programState().dialogResult.isEmpty());
    EXPECT_EQ(GetSettingX("Machine1", "trimPercents", ""), "1");
}

TEST_F(MergeTest, MergeToDncHandsTheFileToTheSend) {
    test::ModalDriver driver;
    driver.then([](QWidget* window) {
        auto& merge = *static_cast<frmMerge*>(window);
        // Two separate calls fix the order: b.NC goes in first, so O2 comes before O1 in the
        // merged file although a.nc stands first in the file list.
        insert(merge, {"b.NC"});
        insert(merge, {"a.nc"});
        merge.chkTrim->setChecked(false);
        merge.Command1[2]->click();
    });
    QStringList sent;
    mnuMerge(&editors, nullptr, [&](const QString& file) { sent << file; });
    EXPECT_EQ(sent, QStringList{folder.file("merge.$$$")});
    // Without trimming the files are joined byte for byte, so two percent lines meet in the
    // middle.
    EXPECT_EQ(folder.read("merge.$$$"), "%\nO2\n%\n%\nO1\n%\n");
    EXPECT_EQ(main.findWindowHidden, 1);
    EXPECT_EQ(GetSettingX("Machine1", "trimPercents", ""), "0");

    // Quit sends nothing.
    sent.clear();
    driver.then([](QWidget* window) { static_cast<frmMerge*>(window)->Command1[1]->click(); });
    mnuMerge(&editors, nullptr, [&](const QString& file) { sent << file; });
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(MergeTest, AVanishedFileStopsTheMergeWithItsName) {
    prompts.setDefaultAnswer(platform::Answer::Ok);
    // An earlier result is in place, so the test can see that a failed merge leaves it untouched.
    folder.write("merge.$$$", "old");
    frmMerge merge(&editors);
    insert(merge, {"a.nc", "b.NC"});
    // Deleted after it was inserted, so the merge list still names it and the failure comes when
    // the files are read.
    QFile::remove(folder.file("nc/b.NC"));
    merge.Command1[2]->click();
    EXPECT_TRUE(prompts.lastText().contains(folder.file("nc/b.NC")));
    EXPECT_TRUE(programState().dialogResult.isEmpty());
    EXPECT_TRUE(editors.opened.isEmpty());
    EXPECT_EQ(folder.read("merge.$$$"), "old");
    EXPECT_EQ(merge.result(), 0) << "the dialog stays open";
}
