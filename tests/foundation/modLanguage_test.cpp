/*
 * Checks how stored captions replace the design texts of windows, tabs, toolbars and menus, and
 * how a user edits them in place. applyLanguage fills a window from the section "Language-" plus
 * its name, and enableCaptionEditing then wires double clicks and the language button to the
 * editor. An edit asks for the password if one is set, opens frmLanguage, and on OK changes both
 * the control and the language file. useLanguageSupport governs all of it: 0 is off, above 0 is
 * on, and below 0 is on without the language button. Editors are modal, so their steps are queued
 * in a ModalDriver beforehand.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/FrmLogin.h"
#include "foundation/ui/frmLanguage.h"
#include "foundation/ui/modLanguage.h"
#include "foundation/ui/modPassword.h"
#include "machines/ui/frmAltChars.h"
#include "support/CaptionWindows.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QTabBar>
#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::ModalDriver;
using lumvo::test::SampleDialog;
using lumvo::test::ScriptedPrompts;
using lumvo::test::StandInMainWindow;
using lumvo::test::typeKey;

namespace {

class CaptionTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;
    ScriptedPrompts prompts;

    // The language file has to be in place before a test applies captions, and support is switched
    // on here. Tests that need another value set it again before they build their window.
    void SetUp() override {
        folder.write("lumvo-language.ini", test::fixture("modLanguage/lumvo-language.ini"));
        programState().useLanguageSupport = 1;
    }
    // A default that no caption uses, so an absent key can be told from one stored as an empty
    // text.
    QString stored(const QString& section, const QString& key) { return GetLanguageX(section, key, "(missing)"); }

    // An editor step: checks what it shows, puts text into Text1 and presses OK (or Cancel).
    static ModalDriver::Step answerEditor(const QString& expectedShown, const QString& typed, bool ok = true) {
        // Captures by value, because the step runs later, when the arguments of this function may
        // be gone.
        return [=](QWidget* dialog) {
            auto* editor = qobject_cast<frmLanguage*>(dialog);
            ASSERT_NE(editor, nullptr) << qPrintable(dialog->objectName());
            EXPECT_EQ(editor->Text1->text(), expectedShown);
            // The frame with the button captions stays hidden when a single caption is edited.
            // Only the editor for a whole window shows it.
            EXPECT_TRUE(editor->Frame1->isHidden());
            editor->Text1->setText(typed);
            // Command1[0] is OK and Command1[1] is Cancel.
            editor->Command1[ok ? 0 : 1]->click();
        };
    }
};

// Sends the event straight to the widget, which need not be on screen. sendEvent returns only
// after the handler has finished, so an editor opened by the click is already closed when the test
// goes on.
void doubleClick(QWidget* w, QPoint at = {3, 3}) {
    QMouseEvent event(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST(ControlKey, ArrayElementsGetTheirIndexAfterADash) {
    // Only a number in the brackets is taken as an index, so "odd(x)" stays as it is. The digit at
    // the end of "btnToolBar2" belongs to the name and is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"lblCaption(22)", "lblCaption-22"},
        {"btnToolBar2(0)", "btnToolBar2-0"},
        {"cmdOK", "cmdOK"},
        {"mnuFileHeader", "mnuFileHeader"},
        {"odd(x)", "odd(x)"},
        {"", ""},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(controlKey(name), key) << name;
}

TEST_F(CaptionTest, LoadTranslatesOnlyWhenSupportIsOnAndShowsTheButtonOnlyAboveZero) {
    struct Case {
        int support;
        bool translated;
        bool buttonShown;
    };
    // The value 0 leaves the design texts, 1 translates and shows the button, and -1 translates
    // but hides it. The text field keeps "typed" in all three cases, since its content is input
    // and not a caption.
    for (const Case c : {Case{0, false, false}, Case{1, true, true}, Case{-1, true, false}}) {
        programState().useLanguageSupport = c.support;
        SampleDialog dialog;
        applyLanguage(&dialog);
        SCOPED_TRACE(c.support);
        // The dialog is never shown, so isVisible would be false in any case. isVisibleTo tells
        // whether the button would appear along with its dialog.
        EXPECT_EQ(dialog.cmdLanguageSelect->isVisibleTo(&dialog), c.buttonShown);
        const QStringList expected =
            c.translated ? QStringList{"Beispiel", "Erste Zeile", "Zweite Zeile", "Rahmen", "Modus", "&Los", "typed"}
                         : QStringList{"Sample", "Line 0", "Line 1", "Frame", "Mode", "Go", "typed"};
        EXPECT_EQ(
            (QStringList{dialog.windowTitle(), dialog.lblCaption[0]->text(), dialog.lblCaption[1]->text(),
                         dialog.Frame1->title(), dialog.optMode->text(), dialog.cmdGo->text(), dialog.txtName->text()}),
            expected);
    }
}

TEST_F(CaptionTest, TabsAreKeyedByTheirTagItemsSoTwoControlsShareConfigs) {
    SampleDialog dialog;
    applyLanguage(&dialog);
    EXPECT_EQ(dialog.SSTab2->tabText(0), "Konfig");
    EXPECT_EQ(dialog.SSTab3->tabText(0), "Konfig");
    EXPECT_EQ(dialog.SSTab2->tabText(3), "Spezial") << "keyed without the blank after the comma";
    EXPECT_EQ(dialog.SSTab2->tabText(2), "Punch Paper Tape") << "a missing key gives the Tag item itself";
    EXPECT_EQ(dialog.SSTab3->tabText(2), "CNC Save-All");

    // One step is queued for two double clicks. If the first click, made before the wiring, opened
    // an editor, it would use up the step and leave the second without an answer.
    ModalDriver driver;
    driver.then(answerEditor("Konfig", "Setup"));
    doubleClick(dialog.SSTab3->tabBar(), dialog.SSTab3->tabBar()->tabRect(0).center()); // not wired yet
    enableCaptionEditing(&dialog);
    doubleClick(dialog.SSTab3->tabBar(), dialog.SSTab3->tabBar()->tabRect(0).center());
    EXPECT_EQ(dialog.SSTab3->tabText(0), "Setup");
    EXPECT_EQ(stored("Language-frmSample", "Configs"), "Setup");
    // A new dialog reads the file again. The caption was edited on SSTab3, yet SSTab2 shows it
    // too, because both tabs are stored under the key "Configs".
    SampleDialog next;
    applyLanguage(&next);
    EXPECT_EQ(next.SSTab2->tabText(0), "Setup");
    EXPECT_TRUE(driver.allStepsDone());
}

TEST_F(CaptionTest, EditingAControlAsksForThePasswordWhenOneIsSetAndStoresTheCaption) {
    ASSERT_TRUE(storePassword("turret"));
    SampleDialog dialog;
    applyLanguage(&dialog);
    enableCaptionEditing(&dialog);
    ModalDriver driver;
    // Builds a login step for a given password. The inner function keeps its own copy, as it runs
    // only once the login box is open.
    const auto login = [](const QString& password) {
        return [password](QWidget* w) {
            auto* box = qobject_cast<FrmLogin*>(w);
            ASSERT_NE(box, nullptr) << qPrintable(w->objectName());
            box->txtPassword->setText(password);
            box->cmdSubmit->click();
        };
    };
    // The order matters: the login box comes first, and the editor follows only after the right
    // password.
    driver.then(login("turret"));
    driver.then(answerEditor("Zweite Zeile", "Neue Zeile"));
    doubleClick(dialog.lblCaption[1]);
    EXPECT_EQ(dialog.lblCaption[1]->text(), "Neue Zeile");
    EXPECT_EQ(stored("Language-frmSample", "lblCaption-1"), "Neue Zeile");

    // The password is asked for again at the next edit. No editor step follows, since a cancelled
    // login must not open one.
    driver.then([](QWidget* w) { qobject_cast<FrmLogin*>(w)->cmdCancel->click(); });
    doubleClick(dialog.Frame1);
    EXPECT_EQ(dialog.Frame1->title(), "Rahmen") << "a refused login ends the edit";
    EXPECT_TRUE(driver.allStepsDone());
}

TEST_F(CaptionTest, CancelOrAnEmptyBoxChangesNothing) {
    SampleDialog dialog;
    applyLanguage(&dialog);
    const QByteArray before = folder.read("lumvo-language.ini");
    ModalDriver driver;
    // Types a new text and then cancels, so an editor that ignored the difference between the
    // buttons would be caught.
    driver.then(answerEditor("Modus", "Other", false));
    driver.then(answerEditor("Modus", ""));
    // Called directly, so no double-click wiring is needed. The two calls use up the two queued
    // steps, first Cancel and then OK with an empty box.
    editControlCaption(&dialog, dialog.optMode);
    editControlCaption(&dialog, dialog.optMode);
    EXPECT_EQ(dialog.optMode->text(), "Modus");
    EXPECT_EQ(folder.read("lumvo-language.ini"), before);
    EXPECT_TRUE(driver.allStepsDone());
}

TEST_F(CaptionTest, WithSupportOffNoEditStartsAndNoPasswordIsAsked) {
    // A password is set on purpose. If it were asked for before support is checked, a login box
    // would open and fail the test.
    ASSERT_TRUE(storePassword("turret"));
    programState().useLanguageSupport = 0;
    SampleDialog dialog;
    applyLanguage(&dialog);
    enableCaptionEditing(&dialog);
    ModalDriver driver; // any dialog fails the test
    doubleClick(dialog.lblCaption[0]);
    doubleClick(&dialog);
    dialog.cmdLanguageSelect->click();
    // Calls the tab editor without going through a click, to show that the function itself also
    // respects the switch.
    editTabCaption(&dialog, dialog.SSTab2, 0);
    EXPECT_EQ(driver.dialogsSeen(), 0);
}

TEST_F(CaptionTest, WindowEditorOffersTheFirstTwelveVisibleCaptionedButtonsInControlOrder) {
    // Twelve extra buttons plus cmdGo make thirteen that qualify, one more than the editor has
    // boxes for.
    SampleDialog dialog(12);
    applyLanguage(&dialog);
    // An empty stored caption is not the same as a missing key: the first clears the button, the
    // second leaves its design text.
    EXPECT_EQ(dialog.cmdEmpty->text(), "") << "an empty stored caption is applied";
    enableCaptionEditing(&dialog);
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        auto* editor = qobject_cast<frmLanguage*>(w);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Text1->text(), "Beispiel");
        EXPECT_FALSE(editor->Frame1->isHidden());
        QStringList keys, shown;
        // Each box carries the key of its button in the Tag property, which links the edited text
        // to the button on OK.
        for (QLineEdit* box : editor->Text2) {
            ASSERT_FALSE(box->isHidden());
            keys << box->property("Tag").toString();
            shown << box->text();
        }
        // Hidden, empty, "..." and the language button are passed over; Command3-11 is the thirteenth.
        QStringList expectedKeys{"cmdGo"};
        // Command3-0 to Command3-10 are eleven keys and make twelve with cmdGo.
        for (int i = 0; i < 11; ++i)
            expectedKeys << QString("Command3-%1").arg(i);
        EXPECT_EQ(keys, expectedKeys);
        EXPECT_EQ(shown.first(), "&Los");
        // In whole numbers this is (1705 + 4810) / 15 = 434. The height follows the count of
        // matching buttons, so it grows even for the one that gets no box.
        EXPECT_GE(editor->height(), (1705 + 13 * 370) / 15) << "sized for all thirteen buttons";
        editor->Text1->setText("Probe");
        // Here an emptied box is applied and clears the button, unlike an emptied Text1 in the
        // editor for one caption, which changes nothing.
        editor->Text2[0]->setText("");
        editor->Text2[1]->setText("Erster");
        editor->Command1[0]->click();
    });
    dialog.cmdLanguageSelect->click();
    EXPECT_EQ(dialog.windowTitle(), "Probe");
    EXPECT_EQ(dialog.cmdGo->text(), "");
    EXPECT_EQ(dialog.Command3[0]->text(), "Erster");
    EXPECT_EQ(dialog.Command3[11]->text(), "Extra 11");
    EXPECT_EQ(dialog.cmdHidden->text(), "Hidden");
    EXPECT_EQ(stored("Language-frmSample", "frmSample"), "Probe");
    EXPECT_EQ(stored("Language-frmSample", "cmdGo"), "");
    EXPECT_EQ(stored("Language-frmSample", "Command3-0"), "Erster");
    // OK stores all twelve offered captions, including those left unchanged. The thirteenth was
    // never offered, so its key stays absent and its text is kept.
    EXPECT_EQ(stored("Language-frmSample", "Command3-10"), "Extra 10");
    EXPECT_EQ(stored("Language-frmSample", "Command3-11"), "(missing)");
    EXPECT_TRUE(programState().dialogResult.isEmpty());
    EXPECT_TRUE(driver.allStepsDone());
}

// Escape closes a QDialog by default. This editor has to stay open, so it can only be left through
// its own buttons.
TEST_F(CaptionTest, CaptionEditorIgnoresEscape) {
    frmLanguage editor;
    editor.prepareOneCaption("x");
    editor.show();
    typeKey(editor.Text1, Qt::Key_Escape);
    EXPECT_TRUE(editor.isVisible());
}

TEST_F(CaptionTest, ToolbarsAndMenusTakeStoredCaptionsButNeverADash) {
    StandInMainWindow main(QList<StandInMainWindow::Row>{{"", "mnuFileHeader>", "&File"},
                                                         {"mnuFileHeader", "mnuOpen", "&Open File"},
                                                         {"mnuFileHeader", "mnuSep1", "-"},
                                                         {"", "mnuToolsheader>", "&Tools"},
                                                         {"mnuToolsheader", "mnuTools(0)", "&Resequence File"}});
    applyButtonLanguage();
    applyMenuLanguage();
    EXPECT_EQ(main.bar1[0]->text(), "Senden");
    EXPECT_EQ(main.bar1[2]->text(), "Empfangen");
    // No caption is stored for this button, so it keeps its design text. The same goes for "&Open
    // File" below.
    EXPECT_EQ(main.bar1[1]->text(), "Window");
    EXPECT_EQ(main.bar2[1]->text(), "Öffnen");
    // The caption of the receive button is also kept in the program state, so it must match what
    // the toolbar shows.
    EXPECT_EQ(programState().receiveButtonCaption, "Empfangen");
    EXPECT_EQ(main.item("mnuFileHeader")->text(), "&Datei");
    EXPECT_EQ(main.item("mnuOpen")->text(), "&Open File");
    EXPECT_TRUE(main.item("mnuSep1")->isSeparator());
    // The menu name "mnuTools(0)" is looked up as "mnuTools-0", by the same rule as other arrays
    // of controls.
    EXPECT_EQ(main.item("mnuTools(0)")->text(), "&Nummerieren");
}

TEST_F(CaptionTest, WithSupportOffTheReceiveCaptionIsTheDesignOne) {
    programState().useLanguageSupport = 0;
    StandInMainWindow main(QList<StandInMainWindow::Row>{{"", "mnuFileHeader>", "&File"}});
    // An old value from an earlier language. It has to be replaced even though nothing is
    // translated, so applyButtonLanguage can't simply return when support is off.
    programState().receiveButtonCaption = "stale";
    applyButtonLanguage();
    applyMenuLanguage();
    EXPECT_EQ(programState().receiveButtonCaption, "Receive");
    EXPECT_EQ(main.bar1[2]->text(), "Receive");
    EXPECT_EQ(main.item("mnuFileHeader")->text(), "&File");
}

TEST(ToggleCheckBox, SetOrGrayedBoxesClearAndClearOnesSet) {
    // This is not what a click does on a box with three states, which steps from clear to grayed
    // and from grayed to checked. Here a grayed box counts as set and is cleared, and a clear one
    // goes straight to checked.
    const std::pair<Qt::CheckState, Qt::CheckState> cases[] = {
        {Qt::Checked, Qt::Unchecked}, {Qt::PartiallyChecked, Qt::Unchecked}, {Qt::Unchecked, Qt::Checked}};
    for (const auto& [before, after] : cases) {
        QCheckBox box;
        box.setTristate(true);
        box.setCheckState(before);
        toggleCheckBox(&box);
        EXPECT_EQ(box.checkState(), after);
    }
}

TEST_F(CaptionTest, CharacterPickerIsTranslatedAndEditableInPlace) {
    // Replaces the language file of the fixture before the picker is built. The picker applies
    // captions and wires the editing in its own constructor, so the test calls neither function.
    folder.write("lumvo-language.ini", "[Language-frmAltChars]\nLabel2-1=Wie oft?\nCommand2-0=&Fertig\n");
    frmAltChars picker;
    EXPECT_EQ(picker.Label2[1]->text(), "Wie oft?");
    EXPECT_EQ(picker.Command2[0]->text(), "&Fertig");
    EXPECT_TRUE(picker.cmdLanguageSelect->isVisibleTo(&picker));
    ModalDriver driver;
    // No caption is stored for Label1, so the editor starts from the design text, including its
    // "&".
    driver.then(answerEditor("&Double Click To Add The CNC control Code", "Doppelklick"));
    driver.then([](QWidget* w) {
        auto* editor = qobject_cast<frmLanguage*>(w);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Text1->text(), "ASCII Character Equivalents");
        EXPECT_EQ(editor->Text2[0]->property("Tag").toString(), "Command2-0");
        // Leaves the window editor by Cancel, so the only change to the file is the label edited
        // before.
        editor->Command1[1]->click();
    });
    doubleClick(picker.Label1);
    picker.cmdLanguageSelect->click();
    EXPECT_EQ(picker.Label1->text(), "Doppelklick");
    EXPECT_EQ(stored("Language-frmAltChars", "Label1"), "Doppelklick");
    EXPECT_TRUE(driver.allStepsDone());
}

TEST_F(CaptionTest, NegativeSupportHidesTheButtonButStillEditsByDoubleClick) {
    // Below zero only the button disappears. Translation and editing by double click work as they
    // do with 1.
    programState().useLanguageSupport = -1;
    SampleDialog dialog;
    applyLanguage(&dialog);
    enableCaptionEditing(&dialog);
    EXPECT_FALSE(dialog.cmdLanguageSelect->isVisibleTo(&dialog));
    ModalDriver driver;
    driver.then(answerEditor("Erste Zeile", "Oben"));
    doubleClick(dialog.lblCaption[0]);
    EXPECT_EQ(dialog.lblCaption[0]->text(), "Oben");
    EXPECT_EQ(stored("Language-frmSample", "lblCaption-0"), "Oben");
    EXPECT_TRUE(driver.allStepsDone());
}
