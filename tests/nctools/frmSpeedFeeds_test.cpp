// The axis transformation window offscreen: its machine list and stored formats, axis files through the
// file dialog, the run with its Undo and Redo buttons, the placement on the screen and the minimised main
// window.
#include "ToolWindowFixture.h"

#include "foundation/ui/frmLanguage.h"
#include "foundation/ui/modLanguage.h"
#include "nctools/ui/frmSpeedFeeds.h"
#include "support/CutCaptions.h"
#include "support/ModalDriver.h"
#include "support/RecordingCaptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

using namespace lumvo;
using namespace lumvo::nctools;
using platform::Answer;

namespace {

// Sent to a child control, a key that the control does not accept goes on to its parent, which is
// how Esc and F1 reach the window.
void press(QWidget* target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Just the double-click event is sent, without the press and release that a real mouse gives
// before it. The point is in the widget's own coordinates.
void doubleClick(QWidget* w, QPoint at = {3, 3}) {
    QMouseEvent event(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Opens the window with links into the fixture: Undo and Redo go to the fixture's editor, and the
// file dialog is replaced by fileAnswer, where an empty string means cancelled. The links capture
// this, so a window must not be used after its test has ended.
class SpeedFeedsTest : public test::ToolWindowTest {
protected:
    frmSpeedFeeds* open(const QString& currentMachine = QStringLiteral("Lathe")) {
        SpeedFeedsLinks links;
        links.host = &host;
        links.undo = [this] { editor().Undo(); };
        links.redo = [this] { editor().Redo(); };
        links.openCNCFile = [this](const QString& purpose, const QString&) {
            purposes << purpose;
            return fileAnswer;
        };
        links.currentMachineText = [currentMachine] { return currentMachine; };
        auto* window = new frmSpeedFeeds(std::move(links), &mainWindowStandIn);
        window->show();
        return window;
    }
    // A null visible leaves the Visible key unwritten, which is a different case from False: the
    // window lists a machine by the presence of the key and not by its value.
    void machine(int n, const char* visible, const char* alias) {
        const QString section = QStringLiteral("Machine%1").arg(n);
        if (visible)
            SaveSettingX(section, QStringLiteral("Visible"), QString::fromLatin1(visible));
        SaveSettingX(section, QStringLiteral("Alias"), QString::fromLatin1(alias));
    }
    QWidget mainWindowStandIn;
    QString fileAnswer;
    QStringList purposes;
};

TEST_F(SpeedFeedsTest, EveryTabFitsTheDesktopWithItsButtonsInsideAtDesktopFontSizes) {
    test::atDesktopFontSizes([&](int) {
        std::unique_ptr<frmSpeedFeeds> w(open());
        EXPECT_EQ(test::tooLargeForDesktop(w.get()).toStdString(), "");
        for (int tab = 0; tab < w->SSTab1->count(); ++tab) {
            w->SSTab1->setCurrentIndex(tab);
            // The page just chosen is laid out by pending events; measuring before they have run
            // could see old geometry.
            QApplication::processEvents();
            EXPECT_EQ(test::cutCaptions(w.get()).join(" | ").toStdString(), "") << tab;
            // Transform, Undo and Quit: the buttons that end the work stay in the window.
            for (QPushButton* button : {w->Command1, w->Command3[0], w->Command2[1]})
                EXPECT_TRUE(w->rect().contains(QRect(button->mapTo(w.get(), QPoint()), button->size())))
                    << button->text().toStdString();
        }
    });
}

TEST_F(SpeedFeedsTest, ListsEveryMachineWithAVisibleKeyAndChoosesTheFirstAliasMatch) {
    machine(1, "True", "Mill");
    machine(2, nullptr, "Ghost"); // no Visible key: not listed
    machine(3, "False", "Lathe"); // hidden in the selector: listed
    machine(4, "True", "lathe");
    // The two lathes differ in name by the case of one letter; the different digits show which one
    // was loaded. Index 4 means Machine3, the first match, and index 1 would mean Machine4.
    SaveSettingX("Machine3", "dpafterfeed", "4");
    SaveSettingX("Machine4", "dpafterfeed", "1");
    frmSpeedFeeds* w = open();
    QStringList listed;
    for (int i = 0; i < w->cmbCNC->count(); ++i)
        listed << w->cmbCNC->itemText(i);
    EXPECT_EQ(listed, (QStringList{"Mill", "Lathe", "lathe"}));
    // The section comes from the machine's number and not from its place in the list: Lathe is the
    // second entry, since Machine2 is left out, but its section is Machine3.
    EXPECT_EQ(w->machineSection(), QStringLiteral("Machine3"));
    EXPECT_EQ(w->cmbTrailing[0]->currentIndex(), 4);
    EXPECT_TRUE(programState().speedFeedsWindowOpen);
    w->close();
    EXPECT_FALSE(programState().speedFeedsWindowOpen);
}

TEST_F(SpeedFeedsTest, ANeverSavedMachineGivesTwoAndTwoDecimalDigitsAndNoLetters) {
    machine(1, "True", "Lathe");
    frmSpeedFeeds* w = open();
    AxisFormats expected;
    expected.leading = {2, 2, 2};
    expected.trailing = {2, 2, 2};
    EXPECT_EQ(w->formats(), expected);
    w->close();
}

TEST_F(SpeedFeedsTest, InchOperatorsPutTheirFactorAndTheButtonNamesTheTab) {
    machine(1, "True", "Lathe");
    frmSpeedFeeds* w = open();
    w->txtTransform[1]->setText("7");
    w->cmbOperator[1]->setCurrentIndex(6);
    // Qt emits activated when a user picks an entry, not when code sets the index, so the test
    // emits it by hand. Operator 6 overwrites the typed 7 with 25.4; going back to operator 0
    // leaves the 25.4 in place.
    emit w->cmbOperator[1]->activated(6);
    EXPECT_EQ(w->txtTransform[1]->text(), QStringLiteral("25.4"));
    w->cmbOperator[1]->setCurrentIndex(0);
    emit w->cmbOperator[1]->activated(0);
    EXPECT_EQ(w->txtTransform[1]->text(), QStringLiteral("25.4"));
    const char* captions[] = {"Transform Feeds", "Transform Speeds", "Transform All-Axes"};
    // Tab 0 comes last so that it is reached by a real change, from tab 2, and its caption has to
    // be set anew.
    for (int tab : {1, 2, 0}) {
        w->SSTab1->setCurrentIndex(tab);
        EXPECT_EQ(w->Command1->text(), QLatin1String(captions[tab]));
    }
    w->close();
}

TEST_F(SpeedFeedsTest, SaveWritesTheMachineKeysAndTheAxisFileEvenWhenTheDialogIsCancelled) {
    machine(1, "True", "Lathe");
    frmSpeedFeeds* w = open();
    for (int i : {0, 23, 25}) // A, X, Z
        w->List1->item(i)->setCheckState(Qt::Checked);
    // A never-saved machine's formats with A, X and Z ticked.
    QByteArray fixture = "[Axis]\r\nintegerfeed=0\r\ndpbeforefeed=2\r\ndpafterfeed=2\r\nintegerspeed=0\r\n"
                         "dpbeforespeed=2\r\ndpafterspeed=2\r\nintegeraxis=0\r\ndpbeforeaxis=2\r\ndpafteraxis=2\r\n"
                         "trimzeroes=0\r\nscanmulti=0\r\n";
    // The list counts from 0 and the keys from 1, so items 0, 23 and 25 are axis1, axis24 and
    // axis26. A ticked letter is written as -1, and these lines have a blank after the equals sign
    // that the lines above do not.
    for (int i = 1; i <= 26; ++i)
        fixture += "axis" + QByteArray::number(i) + (i == 1 || i == 24 || i == 26 ? "= -1\r\n" : "= 0\r\n");

    fileAnswer.clear();
    w->saveSettings();
    EXPECT_TRUE(w->isVisible());
    // The machine section holds every key of the file, with the same values.
    const QList<QByteArray> lines = fixture.split('\n');
    // The loop skips the [Axis] header at 0 and the empty piece that split leaves after the last
    // line break. Trimming takes off the carriage return, and for the axis lines the blank before
    // the value.
    for (qsizetype i = 1; i < lines.size() - 1; ++i) {
        const QList<QByteArray> keyValue = lines[i].trimmed().split('=');
        EXPECT_EQ(GetSettingX("Machine1", QString::fromLatin1(keyValue[0]), "(missing)"),
                  QString::fromLatin1(keyValue[1].trimmed()))
            << keyValue[0].constData();
    }

    fileAnswer = folder.file("mill.AXS");
    w->saveSettings();
    QFile file(fileAnswer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), fixture);
    EXPECT_EQ(purposes, (QStringList{"AxisSave", "AxisSave"}));
    w->close();
}

TEST_F(SpeedFeedsTest, LoadingAFileWithOneKeyChangesOneControl) {
    machine(1, "True", "Lathe");
    frmSpeedFeeds* w = open();
    const AxisFormats before = w->formats();
    fileAnswer = folder.file("one.AXS");
    QFile file(fileAnswer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Axis]\r\ndpafterfeed=3\r\n");
    file.close();
    w->loadSettings();
    // Keys missing from the file leave their controls as they were; dpafterfeed is place 0 of the
    // trailing digits, so just that one moves to 3.
    AxisFormats expected = before;
    expected.trailing[0] = 3;
    EXPECT_EQ(w->formats(), expected);

    fileAnswer = folder.file("missing.AXS");
    w->loadSettings();
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("Can't Find File"));
    w->close();
}

TEST_F(SpeedFeedsTest, TransformIsOneStepThatTheUndoAndRedoButtonsFollow) {
    machine(1, "True", "Lathe");
    setText("G01 X10 F1500\n");
    frmSpeedFeeds* w = open();
    w->cmbOperator[0]->setCurrentIndex(2);
    w->txtTransform[0]->setText("1.1");
    w->optInteger[0]->setChecked(true);
    EXPECT_FALSE(w->Command3[0]->isEnabled());
    w->Command1_Click();
    // Operator 2 multiplies: 1500 by 1.1 is 1650, written without a point because of the integer
    // option. X10 is left alone, as index 0 works on feeds. The run also turns the line end into
    // CR LF.
    EXPECT_EQ(editor().Text(), "G01 X10 F1650\r\n");
    EXPECT_TRUE(w->Command3[0]->isEnabled());
    EXPECT_FALSE(w->Command3[1]->isEnabled());
    w->Command3[0]->click();
    // Undo brings back the plain line feed as well, so the number and the line end were changed in
    // one step.
    EXPECT_EQ(editor().Text(), "G01 X10 F1500\n");
    EXPECT_FALSE(w->Command3[0]->isEnabled());
    EXPECT_TRUE(w->Command3[1]->isEnabled());
    w->close();
}

TEST_F(SpeedFeedsTest, CancelKeepsTheWindowEvenWithUnloadTickedButAnErrorClosesIt) {
    machine(1, "True", "Lathe");
    QPointer<frmSpeedFeeds> w = open();
    w->chkUnload->setChecked(true);
    w->txtTransform[0]->setText("2");
    // The run needs enough lines before the F word for its progress to pass through 50 to 99,
    // where the handler below sets the cancel flag in the middle of the work.
    setText(numberedLines(300) + "F1\n");
    QObject::connect(w->picture1, &QProgressBar::valueChanged, [](int v) {
        if (v >= 50 && v < 100)
            programState().toolCancelled = true;
    });
    w->Command1_Click();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Command2[1]->text(), QStringLiteral("&Quit"));

    // F1-2 cannot be calculated. The error is reported, the text keeps its old form and the window
    // closes, which is read from the program state because the window itself may be gone.
    setText("F1-2\n");
    w->Command1_Click();
    EXPECT_TRUE(prompts.texts().contains(QStringLiteral("Error Calculating")));
    EXPECT_EQ(editor().Text(), "F1-2\n");
    EXPECT_FALSE(programState().speedFeedsWindowOpen);
}

TEST_F(SpeedFeedsTest, EscCancelsARunAndOtherwiseClosesTheWindow) {
    machine(1, "True", "Lathe");
    QPointer<frmSpeedFeeds> w = open();
    w->chkUnload->setChecked(true);
    w->txtTransform[0]->setText("2");
    const QByteArray text = numberedLines(300) + "F1\n";
    setText(text);
    // Esc reaches the window from the one button a run leaves enabled.
    QObject::connect(w->picture1, &QProgressBar::valueChanged, w, [&](int v) {
        // Progress can be reported again after the key, and toolCancelled keeps that from sending
        // a second Esc.
        if (v >= 50 && v < 100 && !programState().toolCancelled)
            press(w->Command2[1], Qt::Key_Escape);
    });
    w->Command1_Click();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(editor().Text(), text);

    w->move(40, 60);
    press(w->txtTransform[0], Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(programState().speedFeedsWindowOpen);
    // The position is stored at 15 units to a pixel: 40 gives 600 and 60 gives 900.
    EXPECT_EQ(GetSettingX("Settings", "SpeedX", ""), QStringLiteral("600"));
    EXPECT_EQ(GetSettingX("Settings", "SpeedY", ""), QStringLiteral("900"));
}

TEST_F(SpeedFeedsTest, F1AsksForTheWindowsOwnTopic) {
    machine(1, "True", "Lathe");
    frmSpeedFeeds* w = open();
    press(w->txtTransform[0], Qt::Key_F1);
    ASSERT_FALSE(mainWindow.helpKeys.isEmpty());
    EXPECT_EQ(mainWindow.helpKeys.last().windowName, QStringLiteral("frmSpeedFeeds"));
    EXPECT_EQ(mainWindow.helpKeys.last().keyCode, 112);
    w->close();
}

TEST_F(SpeedFeedsTest, UnloadAfterCalculationStartsFromTheSystemKey) {
    machine(1, "True", "Lathe");
    // The value counts as a number: 1 and -1 tick the box, 0 and texts that are no number do not.
    // The missing key must come first, because later rows write it and nothing removes it.
    const std::pair<const char*, bool> cases[] = {
        {nullptr, false}, {"1", true}, {"-1", true}, {"0", false}, {"yes", false}, {"", false},
    };
    for (const auto& [stored, ticked] : cases) {
        SCOPED_TRACE(stored ? stored : "(missing)");
        if (stored)
            SaveSettingX("System", "UnloadCalc", QString::fromLatin1(stored));
        frmSpeedFeeds* w = open();
        EXPECT_EQ(w->chkUnload->isChecked(), ticked);
        w->close();
    }
    // The last row stored an empty string. Reading that back, and not the default given here,
    // shows that opening and closing left the key alone.
    EXPECT_EQ(GetSettingX("System", "UnloadCalc", "(unchanged)"), QStringLiteral("")) << "never written";
}

TEST_F(SpeedFeedsTest, ACaptionClickTogglesItsBoxOrChoosesItsOption) {
    machine(1, "True", "Lathe");
    frmSpeedFeeds* w = open();
    const std::pair<const char*, QAbstractButton*> boxes[] = {
        {"lblOperator(2)", w->chkTrim}, {"lblOperator(6)", w->chkScanMulti}, {"lblOperator(14)", w->chkUnload}};
    for (const auto& [label, box] : boxes) {
        SCOPED_TRACE(label);
        const bool before = box->isChecked();
        test::mouseClick(w->findChild<QLabel*>(label), false);
        EXPECT_NE(box->isChecked(), before);
        test::mouseClick(w->findChild<QLabel*>(label), false);
        EXPECT_EQ(box->isChecked(), before);
    }
    test::mouseClick(w->findChild<QLabel*>("lblOperator(16)"), false);
    EXPECT_TRUE(w->optInteger[1]->isChecked());
    EXPECT_FALSE(w->optInteger[0]->isChecked());
    test::mouseClick(w->findChild<QLabel*>("lblOperator(15)"), false);
    EXPECT_TRUE(w->optDecimal[1]->isChecked());
    w->close();
}

// Language support on: each double-click opens the caption editor on the caption and stores the answer under
// the control's key.
TEST_F(SpeedFeedsTest, DoubleClicksEditCaptionsUnderTheControlsKeys) {
    programState().useLanguageSupport = 1;
    machine(1, "True", "Lathe");
    QPointer<frmSpeedFeeds> w = open();
    ASSERT_TRUE(w->cmdLanguageSelect->isVisibleTo(w));
    test::ModalDriver driver;
    // The editor is modal, so the double-click that opens it does not return until it is closed.
    // The answer has to be queued first, and the step copies its captures because it runs after
    // this function has returned.
    const auto answer = [&](const QString& shown, const QString& typed) {
        driver.then([=](QWidget* dialog) {
            auto* editor = qobject_cast<frmLanguage*>(dialog);
            ASSERT_NE(editor, nullptr) << qPrintable(dialog->objectName());
            EXPECT_EQ(editor->Text1->text(), shown);
            EXPECT_FALSE(w->isVisible()) << "the floating window steps aside for the editor";
            editor->Text1->setText(typed);
            editor->Command1[0]->click();
        });
    };
    const auto stored = [](const char* key) { return GetLanguageX("Language-frmSpeedFeeds", key, "(missing)"); };

    // The index in brackets becomes a dash and a number in the key: frame1(3) is stored as
    // frame1-3, with the case of the letters kept.
    struct Case {
        const char* control;
        const char* shown;
        const char* key;
    } const cases[] = {
        {"frame1(3)", "Transformation Settings", "frame1-3"},
        {"Frame2(1)", "Output Speed Format", "Frame2-1"},
        {"Label2(7)", "Number Of Trailing Zeroes", "Label2-7"},
        {"lblOperator(11)", "Amount", "lblOperator-11"},
        {"lblOperator(14)", "Unload After Calculation ?", "lblOperator-14"},
        {"lblOperator(18)", "Integer Output", "lblOperator-18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        auto* control = w->findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr);
        answer(c.shown, QStringLiteral("new ") + c.key);
        doubleClick(control);
        EXPECT_TRUE(driver.allStepsDone());
        EXPECT_EQ(stored(c.key), QStringLiteral("new ") + c.key);
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_FALSE(w->chkUnload->isChecked()) << "the double-click on a box's caption leaves the box as it was";

    // The third tab's caption is keyed by the third item of the tab control's Tag; with no stored caption the
    // tab shows that key.
    QTabBar* bar = w->SSTab1->tabBar();
    EXPECT_EQ(w->SSTab1->tabText(1), QStringLiteral("Speeds"));
    answer("X-Axis", "Alle Achsen");
    // Tabs have no widget of their own, so the event goes to the bar at the centre of the tab's
    // rectangle.
    doubleClick(bar, bar->tabRect(2).center());
    EXPECT_EQ(w->SSTab1->tabText(2), QStringLiteral("Alle Achsen"));
    EXPECT_EQ(stored("X-Axis"), QStringLiteral("Alle Achsen"));

    answer("Axis Code Transformation", "Achsen");
    doubleClick(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Achsen"));
    answer("Achsen", "Axes");
    w->cmdLanguageSelect->click();
    EXPECT_EQ(stored("frmSpeedFeeds"), QStringLiteral("Axes"));
    EXPECT_TRUE(driver.allStepsDone());

    // The next load shows the stored captions.
    w->close();
    w = open();
    EXPECT_EQ(w->findChild<QLabel*>("Label2(7)")->text(), QStringLiteral("new Label2-7"));
    EXPECT_EQ(w->findChild<QLabel*>("Label2(8)")->text(), QStringLiteral("Number Of Leading Zeroes"));
    EXPECT_EQ(w->SSTab1->tabText(2), QStringLiteral("Alle Achsen"));
    w->close();
}

TEST_F(SpeedFeedsTest, HiddenWhileTheMainWindowIsMinimised) {
    machine(1, "True", "Lathe");
    mainWindowStandIn.show();
    frmSpeedFeeds* w = open();
    mainWindowStandIn.setWindowState(Qt::WindowMinimized);
    // The change event is sent by hand as well, so the test does not depend on the platform to
    // report the new state.
    QEvent change(QEvent::WindowStateChange);
    QCoreApplication::sendEvent(&mainWindowStandIn, &change);
    EXPECT_FALSE(w->isVisible());
    mainWindowStandIn.setWindowState(Qt::WindowNoState);
    QCoreApplication::sendEvent(&mainWindowStandIn, &change);
    EXPECT_TRUE(w->isVisible());
    w->close();
}

// With nothing stored the window is centred: (19200 - 5835) / 2 is 6682.5, cut to 6682, and (14400
// - 6300) / 2 is 4050. Negative values become 0. A left of 19000 would pass the right edge, so it
// becomes 19200 - 5835 = 13365.
TEST(SpeedFeedsPlace, StaysOnTheScreen) {
    const QSize screen(19200, 14400);
    const QSize window(5835, 6300);
    struct Case {
        std::optional<int> left, top;
        QPoint place;
    } const cases[] = {
        {std::nullopt, std::nullopt, {6682, 4050}},
        {100, 200, {100, 200}},
        {-50, -10, {0, 0}},
        {19000, 100, {13365, 100}},
        {100, 14000, {100, 14000}}, // partly on the screen: stays
        {100, 14401, {100, 8100}},  // below the bottom: bottom edge on the screen's bottom
    };
    // The two directions differ: left is pulled in as soon as the right edge would be passed, top
    // not before it lies below the screen. A top of 14000 would end at 20300 and is kept; 14401
    // becomes 14400 - 6300 = 8100.
    for (const Case& c : cases)
        EXPECT_EQ(placeSpeedFeeds(c.left, c.top, screen, window), c.place);
}

} // namespace
