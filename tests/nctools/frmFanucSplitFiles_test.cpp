/*
 * Checks splitting a program text into one file per O number, through the real options window. A
 * test first queues what is to happen in the window and how message boxes are answered, then calls
 * run, which opens the window and plays the queued step. Afterwards it compares the files in a
 * temporary folder, the keys stored for Machine1 and the program state. The text to split comes
 * from memory, so the source file itself is not written to disk.
 */
#include "nctools/ui/frmFanucSplitFiles.h"

#include "foundation/EditorWindowsLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "support/MachineKeys.h"
#include "support/MemoryProgramText.h"
#include "support/ModalDriver.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// The text's Tag stands for the file path, so a test changes the path by setting the Tag. Requests
// to open or reload files are accepted and ignored.
class Editors final : public EditorWindowsLink {
public:
    int currentWindow() const override { return 1; }
    platform::ProgramText* currentEditor() override { return &text; }
    QString currentFilePath() const override { return text.Tag(); }
    bool openFileInNewWindow(const QString&) override { return true; }
    void fileAlreadyOpen(const QString&) override {}
    void fileAlreadyOpen2(const QString&) override {}
    void loadCurrentFromFile(const QString&) override {}
    void hideAllTextBoxes(bool, bool) override {}
    test::MemoryProgramText text;
};

// Sends just the release, which is enough for the labels under test. sendEvent delivers at once,
// so the toggle is done when this returns.
void click(QWidget* widget) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The keys that OK must have stored, even when the split itself is then declined.
const char* const splitKeys[] = {"FanucBefore",          "FanucAfter",  "FanucStripPercent", "FanucPutBackPercent",
                                 "FanucStripBlankLines", "FanucLaunch", "FanucUseComment",   "PrefixO"};

class SplitFilesTest : public ::testing::Test {
protected:
    // Two programs, O10 and O20, between percent lines. Two of the eight keys are stored
    // beforehand, so a test for nothing stored has to look at one of the others.
    SplitFilesTest() {
        editors.text.setText("%\nO10\nG1\nO20\nG2\n%\n");
        editors.text.setTag(folder.file("all.nc"));
        test::storeMachineKeys({{"FanucBefore", "1"}, {"FanucLaunch", "1"}});
    }
    // The fallback tells a key that was not stored from one stored as empty text.
    QString key(const char* name) const {
        return GetSettingX(QStringLiteral("Machine1"), QLatin1String(name), QStringLiteral("<unset>"));
    }
    // Answers the window: the folder typed, then OK or Cancel.
    void answer(const QString& folderText, bool ok) {
        // Captured by value, because the step runs later, inside run, when the arguments of answer
        // are gone.
        driver.then([folderText, ok](QWidget* window) {
            EXPECT_EQ(window->objectName(), "frmFanucSplitFiles");
            // A null text leaves the prefilled folder alone; an empty but non-null text would
            // clear the field.
            if (!folderText.isNull())
                window->findChild<QLineEdit*>("Text1")->setText(folderText);
            window->findChild<QPushButton*>(ok ? "Command2(0)" : "Command2(1)")->click();
        });
    }
    void run() { mnuSplitFile(editors, links, nullptr); }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow main;
    test::ModalDriver driver;
    Editors editors;
    SplitResultLinks links;
};

} // namespace

TEST_F(SplitFilesTest, SplitsTheWindowsCurrentTextIntoTheChosenFolder) {
    QDir().mkpath(folder.file("parts"));
    QString prefilled;
    driver.then([&](QWidget* window) {
        // Read before it is overwritten: the window should propose the folder of all.nc, with a
        // slash at the end.
        prefilled = window->findChild<QLineEdit*>("Text1")->text();
        window->findChild<QLineEdit*>("Text1")->setText(folder.file("parts"));
        window->findChild<QPushButton*>("Command2(0)")->click();
    });
    editors.text.setModified(true); // unsaved changes are what is split
    programState().fanucSplitMode = false;
    run();
    EXPECT_EQ(prefilled, folder.home() + "/");
    // O10 becomes 10.TXT. The percent lines are left out, and the line feeds of the source come
    // out as carriage return and line feed.
    EXPECT_EQ(folder.read("parts/10.TXT"), "O10\r\nG1\r\n");
    EXPECT_EQ(folder.read("parts/20.TXT"), "O20\r\nG2\r\n");
    // The mode was false before the run and must be false again; the test for a missing folder
    // checks the same with true.
    EXPECT_FALSE(programState().fanucSplitMode);
    EXPECT_TRUE(main.loggedFiles.isEmpty());
}

// Two refusals: first empty text under a real path, then text whose Tag is a bare window name
// without a folder. No step is queued, since no dialog may appear.
TEST_F(SplitFilesTest, AnEmptyOrNeverSavedWindowOpensNothing) {
    editors.text.setText("");
    run();
    editors.text.setText("O1\n");
    editors.text.setTag("Untitled3");
    run();
    EXPECT_EQ(driver.dialogsSeen(), 0);
}

TEST_F(SplitFilesTest, CancelKeepsTheKeysAndSplitsNothing) {
    answer(folder.file("parts"), false);
    run();
    EXPECT_TRUE(programState().dialogResult.isEmpty());
    // This key is not among those the constructor stores, so the fallback proves that Cancel wrote
    // nothing.
    EXPECT_EQ(key("FanucStripPercent"), "<unset>");
    EXPECT_FALSE(QFileInfo::exists(folder.file("parts")));
}

TEST_F(SplitFilesTest, AMissingFolderIsCreatedOnRequest) {
    // Declined: OK has stored all eight keys, nothing is split.
    answer(folder.file("new"), true);
    prompts.answer(platform::Answer::No);
    run();
    EXPECT_EQ(prompts.lastText(), folder.file("new") + " Folder Does Not Exist\nCreate It ?");
    for (const char* k : splitKeys)
        EXPECT_NE(key(k), "<unset>") << k;
    EXPECT_FALSE(QFileInfo::exists(folder.file("new")));

    // A folder whose parent is missing cannot be made: the reason is shown, nothing is split.
    answer(folder.file("no/new"), true);
    // Two boxes follow each other here: Yes answers the offer to create the folder, Ok closes the
    // error. lastText then holds the error, not the offer.
    prompts.answer(platform::Answer::Yes);
    prompts.answer(platform::Answer::Ok);
    run();
    EXPECT_EQ(prompts.lastText(), "No such file or directory");
    // The missing parent must not be left behind either, as would happen if the whole path were
    // created.
    EXPECT_FALSE(QFileInfo::exists(folder.file("no")));

    // Accepted: made and split into.
    programState().fanucSplitMode = true;
    answer(folder.file("new"), true);
    prompts.answer(platform::Answer::Yes);
    run();
    EXPECT_EQ(folder.read("new/10.TXT"), "O10\r\nG1\r\n");
    EXPECT_TRUE(programState().fanucSplitMode) << "put back as it was";
}

TEST_F(SplitFilesTest, TheWindowShowsAndStoresTheMachinesOptions) {
    // FanucAfter 9 is to appear as {Nothing}. FanucLaunch 11 is to appear as the last of twelve
    // entries, counted from 0. FanucStripBlankLines is not stored, and its box is expected to be
    // ticked.
    test::storeMachineKeys({{"FanucBefore", "4"},
                            {"FanucAfter", "9"},
                            {"FanucStripPercent", "0"},
                            {"FanucUseComment", "1"},
                            {"FanucLaunch", "11"},
                            {"PrefixO", "x"}});
    driver.then([](QWidget* window) {
        EXPECT_EQ(window->findChild<QComboBox*>("cmbWordBefore")->currentText(), "PGM,");
        EXPECT_EQ(window->findChild<QComboBox*>("cmbWordAfter")->currentText(), "{Nothing}");
        EXPECT_EQ(window->findChild<QComboBox*>("cmbOpenFanuc")->count(), 12);
        EXPECT_EQ(window->findChild<QComboBox*>("cmbOpenFanuc")->currentText(), "Open First 10 Files");
        EXPECT_FALSE(window->findChild<QCheckBox*>("chkStripPercent")->isChecked());
        EXPECT_TRUE(window->findChild<QCheckBox*>("chkProgramNumberType")->isChecked());
        EXPECT_TRUE(window->findChild<QCheckBox*>("chkStripBlankLines")->isChecked());
        // A click on a label toggles the box beside it.
        click(window->findChild<QLabel*>("Label7(24)"));
        window->findChild<QComboBox*>("cmbWordAfter")->setCurrentIndex(2);
        window->findChild<QPushButton*>("Command2(1)")->click();
    });
    run(); // cancelled: nothing stored
    // The old 9 survives although the window showed {Nothing} for it and another entry was picked
    // before Cancel.
    EXPECT_EQ(key("FanucAfter"), "9");

    driver.then([](QWidget* window) {
        click(window->findChild<QLabel*>("Label7(24)"));
        window->findChild<QComboBox*>("cmbWordAfter")->setCurrentIndex(2);
        // The folder is emptied before OK; the options are expected to be stored all the same.
        window->findChild<QLineEdit*>("Text1")->clear();
        window->findChild<QPushButton*>("Command2(0)")->click();
    });
    run();
    // The key holds the index of the chosen entry, not its text.
    EXPECT_EQ(key("FanucAfter"), "2");
    EXPECT_EQ(key("FanucBefore"), "4");
    EXPECT_EQ(key("FanucStripPercent"), "0");
    EXPECT_EQ(key("FanucLaunch"), "11");
    EXPECT_EQ(key("PrefixO"), "1");
}
