/*
 * Drives the file search window against a small folder tree, with recorders in place of the editor
 * windows and the send function. The window takes its folder and pattern from the settings of the
 * current machine, fills a list of matches, and hands the chosen file either to an editor or to
 * the sender, depending on its mode. One button alternates between Find and Reset, so the number
 * of clicks matters in these tests. Handlers and widgets are used directly, except in send mode,
 * where the window runs as a modal dialog and a driver operates it.
 */
#include "compare/ui/frmSeek.h"

#include "foundation/EditorWindowsLink.h"
#include "foundation/ProgramState.h"
#include "foundation/RecentFiles.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "support/ModalDriver.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace lumvo::compare {
namespace {

// Editor link with no window open. It notes the paths it is asked to open and reports success each
// time; the remaining calls do nothing.
class OpenedFiles final : public EditorWindowsLink {
public:
    QStringList opened;
    int currentWindow() const override { return 0; }
    platform::ProgramText* currentEditor() override { return nullptr; }
    QString currentFilePath() const override { return {}; }
    bool openFileInNewWindow(const QString& path) override {
        opened << path;
        return true;
    }
    void fileAlreadyOpen(const QString&) override {}
    void fileAlreadyOpen2(const QString&) override {}
    void loadCurrentFromFile(const QString&) override {}
    void hideAllTextBoxes(bool, bool) override {}
};

// Keeps the order of the list, so comparisons with it also check the order in which files were
// found.
QStringList entries(const frmSeek& w) {
    QStringList list;
    for (int i = 0; i < w.lstFoundFiles->count(); ++i)
        list << w.lstFoundFiles->item(i)->text();
    return list;
}

// The send folder: programs/O1.nc, programs/old/O2.NC, programs/notes.txt
class SeekTest : public ::testing::Test {
protected:
    SeekTest() {
        QDir().mkpath(folder.file("programs/old"));
        for (const char* name : {"programs/O1.nc", "programs/old/O2.NC", "programs/notes.txt"})
            folder.write(name, "G0\n");
        // Selects the machine whose settings the window starts from: its folder is opened, and its
        // extension nc becomes the pattern *.nc.
        programState().machineSection = "Machine1";
        SaveSettingX("Machine1", "Alias", "Mill");
        SaveSettingX("Machine1", "SendDirectory", start());
        SaveSettingX("Machine1", "SendExtension1", "nc");
        SaveSettingX("Machine3", "Visible", "0");
        // The links point into this fixture and its callbacks capture it, so a window that uses
        // them must not outlive the test.
        links.editors = &editors;
        links.refreshRecentOpenedMenu = [this] { ++refreshed; };
        links.sendFileNoWindow = [this](const QString& path) { sent << path; };
    }
    QString start() const { return folder.file("programs"); }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow main;
    OpenedFiles editors;
    SeekLinks links;
    int refreshed = 0;
    QStringList sent;
};

TEST_F(SeekTest, LoadNamesUnnamedMachinesAndStartsInTheSendFolderWithItsPattern) {
    // Widths are stored at 15 units to the pixel: 9000 / 15 gives the 600 pixels expected below,
    // and 700 * 15 gives the 10500 saved on exit.
    SaveSettingX("Settings", "seekWidth", "9000");
    frmSeek w(links, frmSeek::Edit);

    EXPECT_EQ(w.windowTitle(), "Find File");
    // Loading writes a name for each machine that has none, the section name itself. Machine1
    // already has one and keeps it.
    EXPECT_EQ(GetSettingX("Machine2", "Alias", ""), "Machine2");
    EXPECT_EQ(GetSettingX("Machine64", "Alias", ""), "Machine64");
    // The 64 machines less the hidden one.
    EXPECT_EQ(w.Combo1->count(), 63); // Machine3 is hidden
    EXPECT_EQ(w.Combo1->currentText(), "Mill");
    EXPECT_EQ(w.cmbSearchSpec->text(), "*.nc");
    EXPECT_EQ(w.openFolder(), start());
    EXPECT_EQ(w.Command1->text(), "Edit >>");
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_EQ(w.width(), 600);

    w.resize(700, w.height());
    w.cmdExit->click();
    EXPECT_EQ(GetSettingX("Settings", "seekWidth", ""), "10500");
}

TEST_F(SeekTest, FindListsSubfoldersFirstAndEditOpensTheLastFound) {
    frmSeek w(links, frmSeek::Edit);
    w.cmdSearch->click();

    // O2.NC matches *.nc, so letter case does not count. The subfolder is searched before the
    // folder's own files, which makes O1.nc the last entry, row 1, and therefore the selected one.
    EXPECT_EQ(entries(w), QStringList({start() + "/old/O2.NC", start() + "/O1.nc"}));
    EXPECT_EQ(w.lblCount->text(), " 2");
    EXPECT_EQ(w.lstFoundFiles->currentRow(), 1);
    EXPECT_TRUE(w.Command1->isEnabled());
    EXPECT_EQ(w.cmdSearch->text(), "&Reset");
    EXPECT_TRUE(w.Frame1->isHidden());

    w.lstFoundFiles_Click();
    EXPECT_EQ(w.Command1->toolTip(), "Edit File " + start() + "/O1.nc");
    // A value left from before, so that the empty result below shows the click cleared it.
    programState().dialogResult = "stale";
    w.Command1->click();
    EXPECT_EQ(editors.opened, QStringList{start() + "/O1.nc"});
    EXPECT_EQ(recentFiles("open").value(0), start() + "/O1.nc");
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(programState().dialogResult, "");
}

TEST_F(SeekTest, ResetHighlightedFolderAndRefusedPatternKeepTheCriteriaView) {
    frmSeek w(links, frmSeek::Edit);
    w.cmbSearchSpec->setText("*.txt");
    w.cmdSearch->click();
    EXPECT_EQ(w.lblCount->text(), " 1");
    w.cmdSearch->click(); // Reset
    EXPECT_EQ(w.lstFoundFiles->count(), 0);
    EXPECT_EQ(w.lblCount->text(), "0");
    EXPECT_FALSE(w.Frame1->isHidden());
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_EQ(w.cmdSearch->text(), "&Find");

    // A folder highlighted but not opened is opened by the first Find, searched by the second.
    w.cmbSearchSpec->setText("*.nc");
    ASSERT_TRUE(w.highlightFolder(start() + "/old"));
    w.cmdSearch->click();
    EXPECT_EQ(w.openFolder(), start() + "/old");
    EXPECT_TRUE(w.Frame2->isHidden());
    w.cmdSearch->click();
    EXPECT_EQ(entries(w), QStringList{start() + "/old/O2.NC"});

    // This click is a Reset, because the last search left its results showing. Without it the
    // click after the new pattern would only clear the list and the pattern would not be tried.
    w.cmdSearch->click();
    w.cmbSearchSpec->setText("old/*.nc");
    // The answer must be queued before the click, since the message is shown while the click is
    // being handled.
    prompts.answer(platform::Answer::Ok);
    w.cmdSearch->click();
    EXPECT_EQ(prompts.lastText(), "Invalid Search Pattern");
    EXPECT_EQ(prompts.seen().back().icon, platform::Icon::Critical);
    EXPECT_FALSE(w.Frame1->isHidden());
}

TEST_F(SeekTest, AFullListStopsTheSearchWithWhatItFound) {
    frmSeek w(links, frmSeek::Edit);
    // Room for one entry: old/O2.NC is found first and fills the list, so O1.nc no longer fits.
    // The entry already listed stays and can still be opened.
    w.setListCapacity(1);
    prompts.answer(platform::Answer::Ok);
    w.cmdSearch->click();
    EXPECT_EQ(prompts.lastText(), "The List Box Is Full \nAbondoning Further Search...!");
    EXPECT_EQ(entries(w), QStringList{start() + "/old/O2.NC"});
    EXPECT_TRUE(w.Command1->isEnabled());
}

TEST_F(SeekTest, SendModeSendsTheChosenFileUnlessItIsGone) {
    // The order matters: the second pass deletes O1.nc and nothing writes it again, so the pass
    // that needs the file has to come first.
    for (const bool deleteFirst : {false, true}) {
        SCOPED_TRACE(deleteFirst ? "deleted before the hand-over" : "still there");
        sent.clear();
        test::ModalDriver driver;
        // The step is registered before findFile is called, because the dialog is worked from
        // inside that call.
        driver.then([&](QWidget* dialog) {
            auto* w = qobject_cast<frmSeek*>(dialog);
            ASSERT_TRUE(w);
            EXPECT_EQ(w->Command1->text(), "DNC >>");
            w->cmdSearch->click();
            // Deleted after the search, so the file is still listed and selected when the button
            // is clicked.
            if (deleteFirst)
                QFile::remove(start() + "/O1.nc");
            w->Command1->click();
        });
        findFile(1, links, nullptr);
        EXPECT_TRUE(driver.allStepsDone());
        EXPECT_EQ(sent, deleteFirst ? QStringList() : QStringList{start() + "/O1.nc"});
        EXPECT_TRUE(editors.opened.isEmpty());
    }
    // Counted over both passes, one for each findFile call, whether or not a file was sent.
    EXPECT_EQ(main.findWindowHidden, 2);
}

} // namespace
} // namespace lumvo::compare

namespace lumvo::compare {

TEST_F(SeekTest, TheProgramsOwnWorkingFilesAreNotFound) {
    // The send folder is the program folder, as it is by default: it holds the working folder, and here a
    // temporary file the program made for itself beside the operator's programs.
    SaveSettingX("Machine1", "SendDirectory", folder.home());
    for (const char* name : {"temp/Lumvo.tmp", "temp/dnc1A2B.TMP", "temp/lumvo-ftp-Ab12Cd.ini"})
        folder.write(name, "G0\n");
    folder.write("O1000.nc", "G0\n");
    // With these two settings the temporary file made below lands in the receive folder, here the
    // program folder, and not in the working folder. It therefore has to be left out one by one,
    // not with its folder.
    SaveSettingX("Machine1", "UseLocalTemp", "0");
    SaveSettingX("Machine1", "ReceiveDirectory", folder.home());
    const QString madeHere = GetTempName("dnc");
    ASSERT_TRUE(QFile::exists(madeHere));
    frmSeek w(links, frmSeek::Edit);
    // Matches every name, so a file missing from the list was left out for what it is and not by
    // the pattern.
    w.cmbSearchSpec->setText("*");
    w.cmdSearch->click();
    const QStringList found = entries(w);
    // The next two checks guard against an empty result: a file beside the temporary one and a
    // file in a subfolder must both be found.
    EXPECT_TRUE(found.contains(folder.file("O1000.nc"))) << found.join(' ').toStdString();
    EXPECT_TRUE(found.contains(start() + "/O1.nc")) << found.join(' ').toStdString();
    EXPECT_FALSE(found.contains(madeHere)) << found.join(' ').toStdString();
    for (const QString& path : found)
        EXPECT_FALSE(path.startsWith(folder.file("temp/"))) << path.toStdString();
}

} // namespace lumvo::compare
