// The global settings dialog offscreen, with scripted choosers: what its load shows, what Ok stores and
// repaints, the font choice, the lamps, the label clicks, and the Backup page.
#include "app/LineLamps.h"
#include "app/Program.h"
#include "app/SettingsBackup.h"
#include "app/frmSystem.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/ui/frmDefaultDir.h"
#include "platform/FakeSerialPort.h"
#include "platform/ui/EditControl.h"
#include "support/CutCaptions.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace lumvo;
using platform::Answer;

namespace {

// One setting to seed before a dialog is built. Both pointers are borrowed, and the tests here
// pass string literals, so nothing has to outlive the call.
struct Key {
    const char* key;
    const char* value;
};

// Writes the keys to the "Settings" section. It has to run before a frmSystem is constructed,
// because the dialog loads its boxes during construction and later changes to the file would not
// show.
void storeSettings(std::initializer_list<Key> keys) {
    for (const Key& k : keys)
        SaveSettingX("Settings", k.key, k.value);
}

// Which option of a group is selected; -1 when none is.
template <size_t N> int selected(QRadioButton* (&options)[N]) {
    // The array comes in by reference, so N follows from its type and the same loop serves groups
    // of different sizes. The first checked button wins.
    for (size_t i = 0; i < N; ++i)
        if (options[i]->isChecked())
            return int(i);
    return -1;
}

// Gives the permission bits of a file, or -1 when stat fails, so a missing file can't pass a
// comparison with 0600. The mask drops the file type: a regular file with mode 0100600 yields
// 0600.
int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Sends a left press and release straight to the label, so the dialog need not be shown. sendEvent
// delivers before it returns, so the caller can check the outcome at once.
void clickLabel(QLabel* label) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The buttons argument is the state after the event, hence NoButton here while the press
    // carries LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    QApplication::sendEvent(label, &release);
}

// Shared setup for the dialog tests: a temporary program folder, a virtual clock and scripted
// answers, all three built before the constructor body runs and thus usable in it.
class SystemDialogTest : public ::testing::Test {
protected:
    SystemDialogTest() {
        // The backup folder is the program folder's own subfolder, never the home folder.
        QDir().mkpath(backups());
        SaveSettingX("Settings", "BackupDirectory", backups());
        // Month names in backup file names follow the locale. With the C locale the tests can
        // expect "Dec" on a machine set to another language; the destructor puts the system locale
        // back.
        QLocale::setDefault(QLocale::c());
    }
    ~SystemDialogTest() override { QLocale::setDefault(QLocale::system()); }
    QString backups() const { return folder.home() + "/backups"; }

    // Declared first, so it is destroyed last: the clock and the prompts go while the folder still
    // exists.
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
};

TEST_F(SystemDialogTest, LoadShowsEachStoredValueAndSkipsWhatDoesNotRead) {
    // One load scenario: keys go to the settings file, state changes the ProgramState after its
    // reset, and check looks at the freshly built dialog.
    struct Case {
        const char* name;
        std::initializer_list<Key> keys;
        std::function<void(ProgramState&)> state;
        std::function<void(frmSystem&)> check;
    };
    const Case cases[] = {
        {"no keys",
         {},
         [](ProgramState&) {},
         [](frmSystem& d) {
             // 65280 is 0x00FF00, pure green, which a block colour shows when its key is absent.
             for (QPushButton* b : d.cmdpickColourBlock)
                 EXPECT_EQ(d.colourOf(b), 65280);
             EXPECT_TRUE(d.chkStatusBar[0]->isChecked());
             EXPECT_TRUE(d.chkStatusBar[1]->isChecked());
             EXPECT_EQ(selected(d.optDNC), 2);
             EXPECT_EQ(selected(d.optMinimizeSend), 0);
             EXPECT_EQ(selected(d.optBrowse), 0);
             EXPECT_FALSE(d.chkLanguage->isChecked());
             EXPECT_EQ(d.cmbDNCScroll->currentText(), "Before");
             EXPECT_EQ(d.cmbLeftMargin->currentText(), "0");
             EXPECT_EQ(d.cmbHdFt[0]->currentText(), "100");
             EXPECT_EQ(d.cmbHdFt[1]->currentText(), "100");
             // No key: transfers lock files, and the list says so.
             EXPECT_EQ(d.Combo1->currentText(), "{Lock Files}");
             EXPECT_EQ(d.SSTab1->currentIndex(), 0);
             EXPECT_EQ(d.Label1[2]->text(), "Pad Left Margin With 0 Space(s)");
         }},
        {"stored values",
         {{"FontName", "DejaVu Sans Mono"},
          {"FontSize", "12"},
          {"FontBold", "True"},
          {"Colour26", "255"},
          {"PadLeftMargin", "4"},
          {"ShowCNCStatus", "0"},
          {"MinimizeOnSend", "2"},
          {"UseLanguageSupport", "1"},
          {"DNCScroll", "1"},
          {"PrintHeader", "1"},
          {"WarnNulls", "1"},
          {"LockFiles", "1"}},
         [](ProgramState& st) {
             st.colourizeBlocks = true;
             st.dncStatusStyle = "1";
             st.folderBrowserType = 1;
             st.editorBackColor = "16711680";
             st.pageHeaderFooter[0] = 1;
             st.pageHeaderFooter[1] = 500;
         },
         [](frmSystem& d) {
             EXPECT_EQ(d.Text1[0]->text(), "DejaVu Sans Mono");
             EXPECT_EQ(d.Text1[1]->text(), "12");
             EXPECT_TRUE(d.chkBold->isChecked());
             // The keys count from 1 and the swatches from 0, so Colour26 belongs to index 25.
             EXPECT_EQ(d.colourOf(d.cmdpickColourBlock[25]), 255);
             // Colours keep red in the low byte: 255 is red, and 16711680, or 0xFF0000, is blue.
             EXPECT_EQ(d.colourOf(d.cmdColorPicker1[2]), 16711680);
             EXPECT_EQ(d.cmbLeftMargin->currentText(), "4");
             EXPECT_EQ(d.Label1[2]->text(), "Pad Left Margin With 4 Space(s)");
             EXPECT_TRUE(d.chkColourize->isChecked());
             EXPECT_TRUE(d.Frame5->isEnabled());
             EXPECT_TRUE(d.cmdpickColourBlock[0]->isEnabled());
             EXPECT_FALSE(d.chkStatusBar[0]->isChecked());
             EXPECT_EQ(selected(d.optDNC), 1);
             EXPECT_EQ(selected(d.optMinimizeSend), 2);
             EXPECT_EQ(selected(d.optBrowse), 1);
             EXPECT_TRUE(d.chkLanguage->isChecked());
             EXPECT_FALSE(d.cmdLanguageSelect->isHidden());
             EXPECT_EQ(d.cmbDNCScroll->currentText(), "After");
             EXPECT_TRUE(d.chkPrintHeader->isChecked());
             EXPECT_TRUE(d.chkWarnNulls->isChecked());
             EXPECT_EQ(d.Combo1->currentText(), "{Don't Lock Files}");
             // 1 and 500 are both found in the lists; the next case takes 0 and 501, just beyond
             // them, and expects no selection.
             EXPECT_EQ(d.cmbHdFt[0]->currentText(), "1");
             EXPECT_EQ(d.cmbHdFt[1]->currentText(), "500");
         }},
        {"values out of range or not numbers",
         {{"Colour3", "green"},
          {"PadLeftMargin", "11"},
          {"ShowBreakoutLights", "yes"},
          {"MinimizeOnSend", "3"},
          {"DNCScroll", "2"},
          {"LockFiles", "7"}},
         [](ProgramState& st) {
             st.dncStatusStyle = "4";
             st.folderBrowserType = -1;
             st.editorForeColor = "";
             st.pageHeaderFooter[0] = 0;
             st.pageHeaderFooter[1] = 501;
         },
         [](frmSystem& d) {
             // Text that is no number leaves this swatch without a colour instead of falling back
             // to green. The swatch after it, whose key is absent, still gets the default.
             EXPECT_EQ(d.colourOf(d.cmdpickColourBlock[2]), std::nullopt);
             EXPECT_EQ(d.colourOf(d.cmdpickColourBlock[3]), 65280);
             EXPECT_EQ(d.colourOf(d.cmdColorPicker1[3]), std::nullopt);
             // A value that matches no entry clears the selection, index -1, rather than moving to
             // the nearest entry. Ok then has no choice to store for this list.
             EXPECT_EQ(d.cmbLeftMargin->currentIndex(), -1);
             EXPECT_FALSE(d.chkStatusBar[1]->isChecked());
             EXPECT_EQ(selected(d.optDNC), -1);
             EXPECT_EQ(selected(d.optMinimizeSend), -1);
             EXPECT_EQ(selected(d.optBrowse), -1);
             EXPECT_EQ(d.cmbDNCScroll->currentIndex(), -1);
             // The lock list is the exception among the lists: 7 is not left blank but reads like
             // 1, as not locking.
             EXPECT_EQ(d.Combo1->currentText(), "{Don't Lock Files}");
             EXPECT_EQ(d.cmbHdFt[0]->currentIndex(), -1);
             EXPECT_EQ(d.cmbHdFt[1]->currentIndex(), -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        QFile::remove(currentSettingsFile());
        // Deleting the file also removed the key that the fixture constructor wrote, so the backup
        // folder is set again before the dialog lists it.
        SaveSettingX("Settings", "BackupDirectory", backups());
        storeSettings(c.keys);
        c.state(programState());
        // Construction alone does the load; the dialog is neither shown nor executed. Empty links
        // mean there is no main window or editor windows to work on.
        frmSystem dialog(SystemDialogLinks{});
        c.check(dialog);
    }
}

TEST_F(SystemDialogTest, OkStoresExactlyTheDialogsKeysAndListsWithoutAChoiceStoreMinusOne) {
    // The file is put in place whole so that the result can be compared byte for byte: a key
    // added, lost or moved by Ok fails the test, not just a wrong value.
    folder.write("lumvo-settings.ini", test::fixture("frmSystem/before.ini"));
    ProgramState& st = programState();
    st.buttonBackColor = "12345";
    st.dncStatusStyle = "9"; // no option selected: neither the key nor the value changes
    // 600 matches no entry of the list, so nothing is selected and Ok turns the value into 0. The
    // second value is left alone and comes back as 100.
    st.pageHeaderFooter[0] = 600;
    st.colourizeBlocks = true;
    st.folderBrowserType = 1;
    frmSystem dialog(SystemDialogLinks{});
    // Index 0 is Ok and index 1 is Cancel, here and in the other tests. Calling the handler
    // directly avoids a modal loop.
    dialog.Command1_Click(0);

    EXPECT_EQ(folder.read("lumvo-settings.ini"), test::fixture("frmSystem/after-ok.ini"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(st.buttonBackColor, "12345");
    EXPECT_EQ(st.dncStatusStyle, "9");
    // An empty selection is stored as "-1" here, while the header and footer value below becomes
    // 0; the two must not be treated alike.
    EXPECT_EQ(st.padLeftMargin, "-1");
    EXPECT_EQ(st.pageHeaderFooter[0], 0);
    EXPECT_EQ(st.pageHeaderFooter[1], 100);
    EXPECT_EQ(st.blockColours[1], 255);
    EXPECT_EQ(st.lockFiles, -1);
    EXPECT_TRUE(st.colourizeBlocks);
}

// Also run at scale 2 (see tests/CMakeLists.txt).
TEST_F(SystemDialogTest, EveryPageFitsTheDesktopWithNothingCutAtDesktopFontSizes) {
    test::atDesktopFontSizes([&](int) {
        // Built inside the callback, so each font size gets a new dialog laid out with that font.
        frmSystem dialog(SystemDialogLinks{});
        dialog.show();
        EXPECT_EQ(test::tooLargeForDesktop(&dialog).toStdString(), "");
        for (int page = 0; page < dialog.SSTab1->count(); ++page) {
            dialog.SSTab1->setCurrentIndex(page);
            // Lets the pending layout of the page just selected finish; without it the captions
            // could be measured at stale sizes.
            QApplication::processEvents();
            EXPECT_EQ(test::cutCaptions(&dialog).join(" | ").toStdString(), "") << page;
        }
        // The buttons' positions are mapped to the dialog first, because a button's own geometry
        // is relative to its parent, which may be a nested widget.
        for (QPushButton* button : dialog.Command1)
            EXPECT_TRUE(dialog.rect().contains(QRect(button->mapTo(&dialog, QPoint()), button->size())));
    });
}

TEST_F(SystemDialogTest, SwatchesOfSwitchedOffBlockColoursLookDisabled) {
    storeSettings({{"Colour1", "255"}}); // red
    programState().colourizeBlocks = true;
    frmSystem dialog(SystemDialogLinks{});
    dialog.show();
    dialog.SSTab1->setCurrentIndex(2);
    QApplication::processEvents();
    QPushButton* swatch = dialog.cmdpickColourBlock[0];
    // Renders the swatch anew on each call and samples its centre, away from the border, so the
    // same lambda serves before and after the switch.
    const auto middle = [swatch] {
        return swatch->grab().toImage().pixelColor(swatch->width() / 2, swatch->height() / 2);
    };
    ASSERT_TRUE(swatch->isEnabled());
    EXPECT_EQ(middle(), QColor(255, 0, 0));
    // The box was loaded as ticked from colourizeBlocks, so this click clears it and must disable
    // the swatches.
    dialog.chkColourize->click();
    ASSERT_FALSE(swatch->isEnabled());
    const QColor off = middle();
    EXPECT_NE(off, QColor(255, 0, 0));
    // Pure red has a lightness of about half the scale. Fading it towards a lighter background
    // raises that number, while red staying above green shows that the hue survives.
    EXPECT_GT(off.lightness(), QColor(255, 0, 0).lightness()); // faded, still reddish
    EXPECT_GT(off.red(), off.green());
    programState().colourizeBlocks = false;
}

TEST_F(SystemDialogTest, CancelStoresNothing) {
    folder.write("lumvo-settings.ini", test::fixture("frmSystem/before.ini"));
    frmSystem dialog(SystemDialogLinks{});
    dialog.chkWarnNulls->click();
    // Answers are queued before the handler that asks for them, since the chooser opens and
    // returns within the call.
    prompts.answerColour(255);
    dialog.cmdpickColourBlock_Click(0);
    dialog.Command1_Click(1);
    EXPECT_EQ(folder.read("lumvo-settings.ini"), test::fixture("frmSystem/before.ini"));
    // blockColours is indexed by key number, so entry 1 goes with swatch 0. It still holds the
    // default green: the picked 255 lived only in the dialog.
    EXPECT_EQ(programState().blockColours[1], 65280);
}

TEST_F(SystemDialogTest, LabelClickActsAsAClickOnItsBox) {
    struct Case {
        int label;
        std::function<bool(frmSystem&)> acted;
    };
    // The expected result is the opposite of the default state. Box 6 starts ticked and must end
    // cleared, and label 10 moves its group from option 2 to option 1. Labels 8 and 19 also check
    // the controls that depend on their box, which shows that the click ran the box's handler and
    // did not merely set its mark.
    const Case cases[] = {
        {3, [](frmSystem& d) { return d.chkWarnNulls->isChecked(); }},
        {5, [](frmSystem& d) { return d.chkBold->isChecked(); }},
        {6, [](frmSystem& d) { return !d.chkStatusBar[0]->isChecked(); }},
        {8, [](frmSystem& d) { return d.chkColourize->isChecked() && d.cmdpickColourBlock[25]->isEnabled(); }},
        {10, [](frmSystem& d) { return selected(d.optDNC) == 1; }},
        {15, [](frmSystem& d) { return selected(d.optMinimizeSend) == 2; }},
        {17, [](frmSystem& d) { return selected(d.optBrowse) == 1; }},
        {19, [](frmSystem& d) { return d.chkLanguage->isChecked() && !d.cmdLanguageSelect->isHidden(); }},
        {21, [](frmSystem& d) { return d.chkPrintHeader->isChecked(); }},
    };
    for (const Case& c : cases) {
        // A new dialog per label, so that one click can't hide or undo the effect of another.
        frmSystem dialog(SystemDialogLinks{});
        clickLabel(dialog.Label1[c.label]);
        EXPECT_TRUE(c.acted(dialog)) << "Label1(" << c.label << ")";
    }
    // A label beside no box changes nothing.
    frmSystem dialog(SystemDialogLinks{});
    clickLabel(dialog.Label1[0]);
    EXPECT_FALSE(dialog.chkBold->isChecked());
    EXPECT_EQ(selected(dialog.optDNC), 2);
}

// The dialog in the program put together: three editor windows of which the middle one is closed.
class SystemDialogInProgramTest : public SystemDialogTest {
protected:
    // Starts the whole program on a fake port, then adds two editors to the one that start opens.
    // RunBefore is stored before the program is created.
    SystemDialogInProgramTest() {
        SaveSettingX("Settings", "RunBefore", "Yes");
        Program::Options options;
        options.port = std::make_unique<platform::FakeSerialPort>();
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
        program->start(QString());
        window().controls().menuItems.value("mnuNew")->trigger();
        window().controls().menuItems.value("mnuNew")->trigger();
        // Close acts on the current tab, so the middle one is selected first. Its slot stays
        // behind, marked closed, and the third window therefore keeps index 2.
        window().controls().SSTab1->setCurrentIndex(1);
        window().controls().menuItems.value("mnuClose")->trigger();
        window().controls().SSTab1->setCurrentIndex(2);
    }
    frmTerminal& window() { return program->terminal(); }
    // Connects a dialog to the running program. The width is read through a lambda, so a test can
    // change screenWidth at will; the last link, the callback that ends the program, is left
    // empty.
    SystemDialogLinks links() {
        return {&window(), &program->editorWindows(), [this] { return screenWidth; }, {}};
    }

    int screenWidth = 1024;
    // As a member of the derived class it is destroyed before the base's folder, clock and
    // prompts, so the program shuts down while they still exist.
    std::unique_ptr<Program> program;
};

TEST_F(SystemDialogInProgramTest, OkRepaintsTheOpenWindowsOnlyAndStoresTheWholeFontSize) {
    ASSERT_TRUE(program->editorWindows().editorSlots().at(1).closed);
    ASSERT_EQ(program->editorWindows().currentWindow(), 2);
    frmSystem dialog(links());
    prompts.answerFont(platform::FontChoice{"DejaVu Sans Mono", 10.5, false});
    dialog.Command2_Click();
    EXPECT_EQ(dialog.Text1[0]->text(), "DejaVu Sans Mono");
    EXPECT_EQ(dialog.Text1[1]->text(), "10.5");
    // The chosen font reaches the current window at once, before Ok and with its fraction. The
    // other window is untouched until Ok.
    EXPECT_EQ(window().controls().txtTerm.value(2)->FontSizeF(), 10.5);
    EXPECT_NE(window().controls().txtTerm.value(0)->FontName(), "DejaVu Sans Mono");

    prompts.answerColour(0x0000ff); // red
    dialog.cmdColorPicker1_Click(2);
    prompts.answerColour(0xffffff);
    dialog.cmdColorPicker1_Click(5);
    dialog.Command1_Click(0);

    // Only the whole part is stored: 10.5 becomes "10". Ok then applies the stored size, so the
    // current window also drops from 10.5 to 10.0.
    EXPECT_EQ(GetSettingX("Settings", "FontSize", ""), "10");
    EXPECT_EQ(GetSettingX("Settings", "FontName", ""), "DejaVu Sans Mono");
    EXPECT_EQ(GetSettingX("Settings", "FontBold", ""), "False");
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window().controls().txtTerm.value(i)->FontSizeF(), 10.0);
        EXPECT_EQ(window().controls().txtTerm.value(i)->FontName(), "DejaVu Sans Mono");
        EXPECT_EQ(window().controls().txtTerm.value(i)->BackColor(), 0x0000ff);
    }
    // The closed slot has no edit control, so repainting has to skip it; a loop over the slots
    // that ignores this would dereference null.
    EXPECT_EQ(window().controls().txtTerm.value(1), nullptr);
    EXPECT_EQ(programState().editorBackColor, "255");
    EXPECT_EQ(window().controls().textboxTerm->palette().color(QPalette::Text), QColor(255, 255, 255));
    EXPECT_EQ(window().controls().textboxTerm->font().pointSize(), 10);
}

TEST_F(SystemDialogInProgramTest, CancelAfterChangeFontsKeepsOnlyTheCurrentWindowsNewFont) {
    const QByteArray settings = folder.read("lumvo-settings.ini");
    const QString firstFont = window().controls().txtTerm.value(0)->FontName();
    // Made italic beforehand to show that choosing a font also clears italics, which the choice
    // itself does not carry.
    window().controls().txtTerm.value(2)->SetFontItalic(true);
    {
        frmSystem dialog(links());
        prompts.answerFont(platform::FontChoice{"DejaVu Serif", 14, true});
        dialog.Command2_Click();
        dialog.Command1_Click(1);
    }
    // Cancel does not take back a font already applied to the current window; it only keeps the
    // choice out of the settings and the other windows.
    EXPECT_EQ(window().controls().txtTerm.value(2)->FontName(), "DejaVu Serif");
    EXPECT_EQ(window().controls().txtTerm.value(2)->FontSize(), 14);
    EXPECT_FALSE(window().controls().txtTerm.value(2)->FontItalic());
    EXPECT_EQ(window().controls().txtTerm.value(0)->FontName(), firstFont);
    EXPECT_EQ(folder.read("lumvo-settings.ini"), settings);

    // A cancelled chooser shows the current window's font; the window only loses its italics.
    window().controls().txtTerm.value(2)->SetFontItalic(true);
    frmSystem dialog(links());
    prompts.answerFont(std::nullopt);
    dialog.Command2_Click();
    EXPECT_EQ(dialog.Text1[0]->text(), "DejaVu Serif");
    EXPECT_EQ(dialog.Text1[1]->text(), "14");
    // Bold came from the first chooser and was never stored, so the dialog can only have read it
    // from the window.
    EXPECT_TRUE(dialog.chkBold->isChecked());
    EXPECT_FALSE(window().controls().txtTerm.value(2)->FontItalic());
}

TEST_F(SystemDialogInProgramTest, TheLampOptionReachesTheLampsOnlyOnAScreenWiderThan640) {
    // The two widths sit on either side of the limit: 640 must leave the lamps alone, 641 must
    // hide them.
    for (const int width : {640, 641}) {
        SCOPED_TRACE(width);
        screenWidth = width;
        // Each round starts with the lamps visible, so the result depends on this round's Ok
        // alone.
        for (int i = 0; i < 8; ++i)
            window().controls().lamps->lamp(i)->setVisible(true);
        frmSystem dialog(links());
        dialog.chkStatusBar[1]->setChecked(false);
        dialog.Command1_Click(0);
        // The option is stored at both widths; only its effect on the lamps depends on the screen.
        EXPECT_EQ(GetSettingX("Settings", "ShowBreakoutLights", ""), "0");
        // isVisibleTo tells whether a lamp would appear if the window were shown, so the test
        // works with a window that is not on screen.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(window().controls().lamps->lamp(i)->isVisibleTo(&window()), width == 640) << i;
    }
}

TEST_F(SystemDialogInProgramTest, LanguageSupportSwitchesTheLanguageSetupItem) {
    frmSystem dialog(links());
    dialog.chkLanguage->click();
    dialog.Command1_Click(0);
    EXPECT_EQ(programState().useLanguageSupport, 1);
    EXPECT_TRUE(window().controls().menuItems.value("mnuLanguage")->isEnabled());
}

// ---- the Backup page ----

TEST_F(SystemDialogTest, ABackupIsAnOwnerOnlyCopyNamedByTheDefaultPicture) {
    folder.write("lumvo-settings.ini",
                 "[Settings]\r\nBackupDirectory=" + backups().toUtf8() + "\r\n[Machine1]\r\nFtpPassword=secret\r\n");
    // The time is set before the dialog is built, because the label already shows the proposed
    // file name after loading.
    clock.setWall(QDateTime(QDate(2026, 12, 15), QTime(14, 5, 9)));
    frmSystem dialog(SystemDialogLinks{});
    // Button 1 restores and button 0 backs up. With an empty list there is nothing to restore, so
    // button 1 stays disabled until a backup is listed.
    EXPECT_FALSE(dialog.cmdBackup[1]->isEnabled());
    EXPECT_EQ(dialog.File1->count(), 0);
    EXPECT_TRUE(dialog.Label4->text().endsWith("'lumvo-settings-15-Dec-2026-14-05-09.ini'"));
    EXPECT_EQ(dialog.Text2->text(), backups());

    dialog.cmdBackup_Click(0);
    const QString backup = backups() + "/lumvo-settings-15-Dec-2026-14-05-09.ini";
    EXPECT_EQ(prompts.texts(), QStringList{"Backed Up To File - " + backup});
    QFile copy(backup);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), folder.read("lumvo-settings.ini"));
    // The settings can hold passwords, as the FtpPassword line does here, so the copy must be
    // readable by its owner only.
    EXPECT_EQ(modeOf(backup), 0600);
    // Hidden files are included so that a temporary file left over from writing the copy would
    // show up.
    EXPECT_EQ(QDir(backups()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(backup).fileName()});
    EXPECT_TRUE(dialog.cmdBackup[1]->isEnabled());
    ASSERT_NE(dialog.File1->currentItem(), nullptr);
    EXPECT_EQ(dialog.File1->currentItem()->text(), QFileInfo(backup).fileName());
}

TEST_F(SystemDialogTest, CharactersAFileNameCannotHoldAreNamedOnceEachAndReplaced) {
    SaveSettingX("Settings", "BackupFormat", "dd/mmm/yyyy hh:mm:ss/");
    clock.setWall(QDateTime(QDate(2026, 12, 15), QTime(14, 5, 9)));
    frmSystem dialog(SystemDialogLinks{});
    // The slash occurs three times in the picture and the colon twice, yet each is reported once,
    // in order of first appearance.
    EXPECT_EQ(prompts.texts(), (QStringList{"/ is invalid filename character - can't use any of these \\/:*?<>|\"",
                                            ": is invalid filename character - can't use any of these \\/:*?<>|\""}));
    prompts.clear();
    dialog.cmdBackup_Click(0);
    // Each bad character becomes a hyphen, the trailing slash too, and the space stays: the
    // picture gives "15-Dec-2026 14-05-09-".
    EXPECT_TRUE(QFile::exists(backups() + "/lumvo-settings-15-Dec-2026 14-05-09-.ini"))
        << qPrintable(prompts.lastText());
    // The replacement affects the file name only; the stored picture keeps its slashes and colons.
    EXPECT_EQ(GetSettingX("Settings", "BackupFormat", ""), "dd/mmm/yyyy hh:mm:ss/");
}

TEST_F(SystemDialogTest, ABackupIntoAFolderThatCannotBeWrittenShowsTheErrorOnly) {
    SaveSettingX("Settings", "BackupDirectory", folder.home() + "/no-such-folder");
    frmSystem dialog(SystemDialogLinks{});
    dialog.cmdBackup_Click(0);
    // A single message in all: neither loading with a missing folder nor a success text after the
    // error adds another.
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_FALSE(prompts.lastText().startsWith("Backed Up"));
    EXPECT_FALSE(prompts.lastText().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.home() + "/no-such-folder"));
}

TEST_F(SystemDialogTest, TheListSelectsTheLastNameAndTheTrashTakesTheSelectedBackup) {
    // Two of the four names qualify. "lumvo-settings.ini" lacks the hyphen after the stem and
    // "other.ini" has another stem, so neither is listed.
    for (const char* name : {"lumvo-settings-15-Dec-2026-14-05-09.ini", "lumvo-settings-02-Jan-2027-08-00-00.ini",
                             "lumvo-settings.ini", "other.ini"})
        QFile(backups() + "/" + name).open(QIODevice::WriteOnly);
    frmSystem dialog(SystemDialogLinks{});
    ASSERT_EQ(dialog.File1->count(), 2);
    // Last means last by name, not by date: "15-Dec-2026" sorts after "02-Jan-2027" because 1
    // follows 0, although it is the older backup.
    EXPECT_EQ(dialog.File1->currentItem()->text(), "lumvo-settings-15-Dec-2026-14-05-09.ini");

    // The operator cancels the trash's confirmation: nothing more is said.
    prompts.answer(Answer::No);
    dialog.File1_RightClick();
    EXPECT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(dialog.File1->count(), 2);

    prompts.answer(Answer::Yes);
    dialog.File1_RightClick();
    EXPECT_EQ(prompts.seen().size(), 2u);
    EXPECT_FALSE(QFile::exists(backups() + "/lumvo-settings-15-Dec-2026-14-05-09.ini"));
    ASSERT_EQ(dialog.File1->count(), 1);
    // After the removal the list selects the remaining entry, so restoring stays possible without
    // a new click.
    EXPECT_EQ(dialog.File1->currentRow(), 0);
    EXPECT_TRUE(dialog.cmdBackup[1]->isEnabled());
}

TEST_F(SystemDialogTest, ARestoreLeavesExactlyTheBackupAndEndsTheProgram) {
    const QByteArray live = "[Settings]\r\nBackupDirectory=" + backups().toUtf8() + "\r\nFontName=Live\r\n";
    // Line ends differ from the live file on purpose of the comparison: a restore that parsed and
    // rewrote the settings, or merged the two, would not give these exact bytes.
    const QByteArray saved = "[Settings]\nFontName=Saved\n[Machine1]\nFtpPassword=x\n";
    folder.write("lumvo-settings.ini", live);
    const QString backup = backups() + "/lumvo-settings-01-Dec-2026-10-00-00.ini";
    {
        // The inner scope closes the file, so its bytes are on disk before the dialog copies it.
        QFile f(backup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(saved);
    }
    int ends = 0;
    // The fourth link counts the requests to end the program. The counter is captured by reference
    // and outlives the dialog, being declared before it.
    frmSystem dialog(SystemDialogLinks{nullptr, nullptr, {}, [&ends] { ++ends; }});

    prompts.answer(Answer::No);
    dialog.cmdBackup_Click(1);
    EXPECT_EQ(folder.read("lumvo-settings.ini"), live);
    EXPECT_EQ(ends, 0);

    // The backup went away under the list: the copy fails and the settings stay whole.
    QFile::rename(backup, backup + ".away");
    prompts.clear();
    prompts.answer(Answer::Yes);
    dialog.cmdBackup_Click(1);
    // The question and then the error. Ending the program here would be wrong, since nothing was
    // restored.
    EXPECT_EQ(prompts.seen().size(), 2u);
    EXPECT_EQ(folder.read("lumvo-settings.ini"), live);
    EXPECT_EQ(ends, 0);
    QFile::rename(backup + ".away", backup);

    prompts.clear();
    prompts.answer(Answer::Yes);
    dialog.cmdBackup_Click(1);
    EXPECT_EQ(prompts.texts(),
              (QStringList{"Restoring The System Will Need A Reboot Of The Software\nProceed?",
                           "System Has Been Restored From " + backup + "\nYou Will Need To Restart The Program"}));
    EXPECT_EQ(folder.read("lumvo-settings.ini"), saved);
    EXPECT_EQ(modeOf(folder.file("lumvo-settings.ini")), 0600);
    EXPECT_EQ(ends, 1);
    // The dialog closes without passing through Ok, whose store would write the values still on
    // display over the restored file.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // No temporary copy is left beside the settings file (the writers' lock file stays, by design).
    EXPECT_EQ(QDir(folder.home()).entryList({".lumvo-settings*"}, QDir::Files | QDir::Hidden),
              QStringList{".lumvo-settings.ini.lock"});
}

TEST_F(SystemDialogTest, AChosenBackupFolderIsStoredShownAndListed) {
    const QString other = folder.home() + "/other";
    QDir().mkpath(other);
    QFile(other + "/lumvo-settings-x.ini").open(QIODevice::WriteOnly);
    frmSystem dialog(SystemDialogLinks{});
    test::ModalDriver driver;
    // Each Command3_Click opens one modal picker and uses up one queued step, so both steps are
    // set before the first click. This one cancels and must leave folder and list as they were.
    driver.then([](QWidget* picker) { static_cast<QDialog*>(picker)->reject(); });
    driver.then([other](QWidget* w) {
        auto* picker = qobject_cast<frmDefaultDir*>(w);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), "Backup Folder");
        // An ASSERT in here leaves only the lambda, not the test, so the checks after the click
        // still run.
        ASSERT_TRUE(picker->showFolder(other));
        picker->Command1_Click(0);
    });
    dialog.Command3_Click();
    EXPECT_EQ(GetSettingX("Settings", "BackupDirectory", ""), backups());
    EXPECT_EQ(dialog.File1->count(), 0);

    dialog.Command3_Click();
    // Shows that the second picker really opened; otherwise the checks inside its step would have
    // been skipped unnoticed.
    EXPECT_TRUE(driver.allStepsDone());
    EXPECT_EQ(GetSettingX("Settings", "BackupDirectory", ""), other);
    EXPECT_EQ(dialog.Text2->text(), other);
    ASSERT_EQ(dialog.File1->count(), 1);
    EXPECT_TRUE(dialog.cmdBackup[1]->isEnabled());
}

} // namespace

namespace {

TEST(BackupPicture, WritesTheMomentWithDateAndTimeLetters) {
    // Day, month, hour, minute and second are all single digits, so padded and unpadded letters
    // give different text: "dd" is 02 and "d" is 2.
    const QDateTime at(QDate(2027, 1, 2), QTime(8, 4, 5));
    const struct {
        const char* picture;
        const char* stamp;
    } cases[] = {
        {"dd-mmm-yyyy-hh-mm-ss", "02-Jan-2027-08-04-05"},
        {"mm-dd-yy", "01-02-27"}, // mm away from an hour is the month
        {"hh.mm", "08.04"},       // right after an hour it is the minutes
        {"d mmmm yyyy h-n-s", "2 January 2027 8-4-5"},
        {"ddd dddd", "Sat Saturday"},
        {"yyyy_v", "2027_v"}, // other characters are copied
    };
    // The locale is passed in, so the names of days and months don't depend on the default locale
    // and no fixture is needed.
    for (const auto& c : cases)
        EXPECT_EQ(formatBackupTime(c.picture, at, QLocale::c()), c.stamp) << c.picture;
}

} // namespace
