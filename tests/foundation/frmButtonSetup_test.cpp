#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/frmButtonSetup.h"
#include "platform/IniFile.h"
#include "support/CaptionWindows.h"
#include "support/ModalDriver.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QTabWidget>
#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::ScriptedPrompts;
using lumvo::test::StandInMainWindow;
using lumvo::test::typeKey;

namespace {

// A main window with every kind of menu entry: separators, a hidden item, a bar command, a submenu header and
// two recent-file lists whose later items are hidden.
StandInMainWindow::Row const menuTree[] = {
    {"", "mnuFileHeader>", "&File"},
    {"mnuFileHeader", "mnuOpen", "&Open File"},
    {"mnuFileHeader", "mnuSep9", "-"},
    {"mnuFileHeader", "~mnuRecentlyOpenHeader", "Recently Opened Files"},
    {"mnuFileHeader", "mnuRecentFile(1)", "(Empty)"},
    {"mnuFileHeader", "~mnuRecentFile(2)", "RecentFile2"},
    {"mnuFileHeader", "~mnuRecentFile(3)", "RecentFile3"},
    {"mnuFileHeader", "~mnuRecentFile(4)", "RecentFile4"},
    {"mnuFileHeader", "mnuQuitProgram", "Quit Program"},
    {"", "mnuWizard", "DNC Wi&zard"},
    {"", "mnuSendHeader>", "&Sending To CNC"},
    {"mnuSendHeader", "mnuSendAFile1", "&Send To CNC"},
    {"mnuSendHeader", "mnuLastFile>", "Recently Sent Files"},
    {"mnuLastFile", "mnuRecentSentFile(1)", "a.nc"},
    {"mnuLastFile", "mnuRecentSentFile(2)", "b.nc"},
    {"mnuLastFile", "~mnuRecentSentFile(3)", "RecentFile3"},
    {"mnuLastFile", "~mnuRecentSentFile(4)", "RecentFile4"},
    {"mnuSendHeader", "mnuSep76", "-"},
    {"mnuSendHeader", "mnuScheduler", "&Queue Files"},
    {"", "mnuToolsheader>", "&Tools"},
    {"mnuToolsheader", "mnuTools(0)", "&Resequence File"},
    {"mnuToolsheader", "mnuTools(1)", "&Desequence File"},
};

// The dialog is constructed without arguments and still works on this window, these prompts and
// this folder, so they have to exist before a test creates it.
class ButtonSetupTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;
    ScriptedPrompts prompts;
    StandInMainWindow main{QList<StandInMainWindow::Row>(std::begin(menuTree), std::end(menuTree))};

    void SetUp() override {
        // The stored file already translates some captions, which is why boxes show &Datei and
        // &Nummerieren while the window itself still says &File and &Resequence File.
        folder.write("lumvo-language.ini", test::fixture("modLanguage/lumvo-language.ini"));
        programState().useLanguageSupport = 1;
    }
    // The third argument comes back when the key is absent, so a caption that was never stored can
    // be told from an empty one.
    QString stored(const QString& section, const QString& key) { return GetLanguageX(section, key, "(missing)"); }
};

} // namespace

// Separators and hidden entries get no box, but a recent-file list takes four, however many of its
// items are visible. Counting the tree: &File is 0, &Open File 1, the recent files 2 to 5 and Quit
// Program 6. The second list takes 11 to 14, and &Queue Files follows at 15.
TEST_F(ButtonSetupTest, BoxNBelongsToTheNthVisibleItemWithFourBoxesPerRecentList) {
    frmButtonSetup dialog;
    struct Box {
        const char* text; // "-" for a hidden recent-file box
        int page;
        bool title;
    };
    const Box expected[] = {
        {"&Datei", 0, true},
        {"&Open File", 0, false},
        {"-", 0, false},
        {"-", 0, false},
        {"-", 0, false},
        {"-", 0, false},
        {"Quit Program", 0, false},
        {"DNC Wi&zard", 1, true},
        {"&Sending To CNC", 2, true},
        {"&Send To CNC", 2, false},
        {"Recently Sent Files", 2, false},
        {"-", 2, false},
        {"-", 2, false},
        {"-", 2, false},
        {"-", 2, false},
        {"&Queue Files", 2, false},
        {"&Tools", 3, true},
        {"&Nummerieren", 3, false},
        {"&Desequence File", 3, false},
    };
    // The loop indexes the expected table by box number, so a different count has to end the test
    // here.
    ASSERT_EQ(dialog.Text3.size(), std::size(expected));
    for (int n = 0; n < dialog.Text3.size(); ++n) {
        SCOPED_TRACE(n);
        const bool recent = (n >= 2 && n <= 5) || (n >= 11 && n <= 14);
        EXPECT_EQ(dialog.Text3[n]->text(), expected[n].text);
        EXPECT_EQ(dialog.pageOfBox(n), expected[n].page);
        EXPECT_EQ(dialog.isTitleBox(n), expected[n].title);
        EXPECT_EQ(dialog.Text3[n]->isHidden(), recent);
    }
    // One page for each top-level entry, including mnuWizard, which has no submenu and whose page
    // holds only its title box.
    ASSERT_EQ(dialog.SSTab2->count(), 4);
    EXPECT_EQ(dialog.SSTab2->tabText(0), "&Datei") << "pages take their menu's caption";
    EXPECT_EQ(dialog.SSTab2->tabText(2), "&Sending To CNC");
}

TEST_F(ButtonSetupTest, TitleBoxRenamesItsPageOtherBoxesOnlyTheirTooltip) {
    frmButtonSetup dialog;
    // Box 8 is the title of page 2 and box 9 an ordinary entry on the same page, so the pair shows
    // the difference on one tab.
    dialog.Text3[8]->setText("&Senden");
    EXPECT_EQ(dialog.SSTab2->tabText(2), "&Senden");
    dialog.Text3[9]->setText("Datei senden");
    EXPECT_EQ(dialog.Text3[9]->toolTip(), "Datei senden");
    EXPECT_EQ(dialog.SSTab2->tabText(2), "&Senden");
    EXPECT_EQ(main.item("mnuSendHeader")->text(), "&Sending To CNC") << "nothing reaches the window before OK";
}

TEST_F(ButtonSetupTest, PreviewsStartFromTheToolbarsAndFollowTheirBoxes) {
    // Changed after the window was built and before the dialog is, to prove that the box starts
    // from the button's present text.
    main.bar1[4]->setText("Einstellungen");
    frmButtonSetup dialog;
    EXPECT_EQ(dialog.Text1[4]->text(), "Einstellungen");
    EXPECT_EQ(dialog.Text2[5]->text(), "Print In B&W") << "one ampersand, as the button shows it";
    // In a Qt button a single ampersand marks a shortcut letter and a double one shows as a
    // character. The box therefore holds the readable form and the preview the doubled one.
    EXPECT_EQ(dialog.btnToolBar2[5]->text(), "Print In B&&W");
    // Qt settles the layout when a window is shown, so sizes are compared only after this.
    dialog.show();
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(dialog.btnToolBar[i]->size(), main.bar1[i]->size()) << i;
        EXPECT_EQ(dialog.btnToolBar2[i]->size(), main.bar2[i]->size()) << i;
    }
    dialog.Text2[0]->setText("Neu");
    EXPECT_EQ(dialog.btnToolBar2[0]->text(), "Neu");
    EXPECT_EQ(dialog.Text2[0]->toolTip(), "Neu");
    // The edit reaches the preview button, while the real toolbar keeps its caption.
    EXPECT_EQ(main.bar2[0]->text(), "New");
}

TEST_F(ButtonSetupTest, OkStoresEveryCaptionAndAppliesThemAtOnce) {
    frmButtonSetup dialog;
    dialog.Text1[2]->setText("Holen");
    dialog.Text3[17]->setText("&Renumber");
    dialog.Command1[0]->click();
    EXPECT_EQ(main.bar2[5]->text(), "Print In B&&W") << "the box's one ampersand is the button's two";

    for (int i = 0; i < 7; ++i) {
        // The stored text equals the button's own, so an ampersand goes into the file doubled, not
        // in the form the box shows.
        EXPECT_EQ(stored("Language-Buttons", QString("btnToolBar-%1").arg(i)), main.bar1[i]->text()) << i;
        EXPECT_EQ(stored("Language-Buttons", QString("btnToolBar2-%1").arg(i)), main.bar2[i]->text()) << i;
    }
    EXPECT_EQ(main.bar1[2]->text(), "Holen");
    // The program state holds its own copy of this caption, which must change together with the
    // third button of the first bar.
    EXPECT_EQ(programState().receiveButtonCaption, "Holen");
    EXPECT_EQ(stored("Language-Buttons", "btnToolBar2-1"), "Open") << "the caption shown, not the one stored before";
    EXPECT_EQ(main.item("mnuTools(0)")->text(), "&Renumber");
    // An indexed item such as mnuTools(0) is stored under mnuTools-0. Recent files and separators
    // must leave no key behind, since the former show file names and the latter have no caption.
    const std::pair<const char*, const char*> menus[] = {
        {"mnuFileHeader", "&Datei"},
        {"mnuOpen", "&Open File"},
        {"mnuQuitProgram", "Quit Program"},
        {"mnuWizard", "DNC Wi&zard"},
        {"mnuLastFile", "Recently Sent Files"},
        {"mnuTools-0", "&Renumber"},
        {"mnuTools-1", "&Desequence File"},
        {"mnuRecentFile-1", "(missing)"},
        {"mnuRecentSentFile-2", "(missing)"},
        {"mnuSep9", "(missing)"},
    };
    for (const auto& [key, caption] : menus)
        EXPECT_EQ(stored("Language-Menus", key), caption) << key;
    // A section that the dialog does not edit has to survive the save.
    EXPECT_EQ(stored("Language-frmSample", "cmdGo"), "&Los");
}

TEST_F(ButtonSetupTest, CancelStoresNothingAndLeavesTheWindowAsItWas) {
    // Read before the dialog exists, so a write during its construction would be noticed too.
    const QByteArray before = folder.read("lumvo-language.ini");
    frmButtonSetup dialog;
    dialog.Text1[0]->setText("x");
    dialog.Text3[0]->setText("y");
    dialog.Command1[1]->click();
    EXPECT_EQ(folder.read("lumvo-language.ini"), before);
    EXPECT_EQ(main.bar1[0]->text(), "Send");
    EXPECT_EQ(main.item("mnuFileHeader")->text(), "&File");
}

TEST_F(ButtonSetupTest, ResetAsksThenRemovesExactlyTheTwoSectionsAndClosesThroughTheMainWindow) {
    frmButtonSetup dialog;
    dialog.show();
    const QByteArray before = folder.read("lumvo-language.ini");
    // The answer has to be queued before the click, because the question is asked and answered
    // inside it.
    prompts.answer(platform::Answer::No);
    dialog.Command2->click();
    EXPECT_EQ(prompts.lastText(), "Ok To Delete All Language Settings - This Needs A Restart Of This Program ?");
    EXPECT_EQ(prompts.seen().back().buttons, platform::Buttons::YesNo);
    EXPECT_EQ(prompts.seen().back().icon, platform::Icon::Question);
    // After No the file must be the same byte for byte and the dialog still open.
    EXPECT_EQ(folder.read("lumvo-language.ini"), before);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(main.closeRequests, 0);

    prompts.answer(platform::Answer::Yes);
    dialog.Command2->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(main.closeRequests, 1);
    // Only the section outside buttons and menus remains, and the next check shows that its
    // content is intact.
    EXPECT_EQ(platform::IniFile::sections(currentLanguageFile()), QStringList{"Language-frmSample"});
    EXPECT_EQ(stored("Language-frmSample", "frmSample"), "Beispiel");
}

TEST_F(ButtonSetupTest, KeysGoToTheHelpHandler) {
    // A second main window, created after the fixture's and before the dialog; the key press has
    // to be recorded by this one.
    test::RecordingMainWindow window;
    frmButtonSetup dialog;
    dialog.show();
    // The key goes to a text box, so it must find its way from there to the dialog's help
    // handling.
    typeKey(dialog.Text3[0], Qt::Key_F1); // from inside a box
    ASSERT_EQ(window.helpKeys.size(), 1);
    EXPECT_EQ(window.helpKeys[0].windowName, "frmButtonSetup");
    // The handler receives 112, the Windows key code of F1, and not Qt's much larger value, so the
    // dialog has to translate it.
    EXPECT_EQ(window.helpKeys[0].keyCode, 112);
    EXPECT_EQ(window.helpKeys[0].helpWindow, "o");
}
