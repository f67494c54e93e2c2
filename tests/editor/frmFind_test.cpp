// The find window on the real editing control offscreen: the faces, the search text from the selection, Find
// Next and Replace, the bounded Replace All with its count, its Stop and its one Undo step, and the place kept
// on the screen.
#include "EditorToolHost.h"
#include "editor/ui/EditorFindWindows.h"
#include "editor/ui/frmFind.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

class frmFindTest : public ::testing::Test {
protected:
    // Mode 0 shows the find face and 1 the replace face. A window that is already open is used
    // again, so a reference from an earlier call stays good and its ticks are kept.
    frmFind& open(const QString& selection, int mode) {
        finds.showFindBox(selection, mode);
        return *finds.window();
    }
    // Replace All with the direction chosen; the message it ended with.
    QString replaceAll(const QString& find, const QString& replacement, int direction = 2) {
        // Direction 0 is up from the caret, 1 is down from it, and 2 is to the end and then round
        // to the caret.
        frmFind& w = open(find, 1);
        w.txtReplace->setText(replacement);
        w.optDirection[direction]->setChecked(true);
        // Old messages are cleared so that the text returned can only come from this run. The
        // click comes back when the run has ended, so the message is there by then.
        bench.prompts.clear();
        w.Command1[2]->click();
        return bench.prompts.lastText();
    }
    test::ToolBench bench;
    // Declared after bench because it is built from the editors and the host window, and so it is
    // also destroyed before them.
    EditorFindWindows finds{bench.editors, &bench.host.window};
};

TEST_F(frmFindTest, SelectionGivesItsFirstLineAndButtonsFollowTheSearchText) {
    const struct {
        QString selection;
        QString expected;
    } cases[] = {
        {"G01 X10.\nG01 Z5.", "G01 X10."},
        {"G01 X10.\r\nG01 Z5.", "G01 X10."},
        {"G01 X10.\rG01 Z5.", "G01 X10."},
        {"", ""},
    };
    // The cases reopen the same window. The empty selection in the last one must clear the text of
    // the case before, not leave it standing.
    for (const auto& c : cases) {
        frmFind& w = open(c.selection, 0);
        EXPECT_EQ(w.txtFind->text(), c.expected);
        EXPECT_EQ(w.txtFind->selectedText(), c.expected);
        // Buttons 0 to 3 need a search text. Button 4, which closes the window, is left out
        // because it doesn't depend on one.
        for (int i = 0; i <= 3; ++i)
            EXPECT_EQ(w.Command1[i]->isEnabled(), !c.expected.isEmpty()) << i;
    }
    frmFind& w = *finds.window();
    w.txtFind->setText("X");
    EXPECT_TRUE(w.Command1[0]->isEnabled());
    w.txtFind->clear();
    EXPECT_FALSE(w.Command1[0]->isEnabled());
    EXPECT_TRUE(programState().findWindowShown);
}

TEST_F(frmFindTest, FacesShowTheirButtonsAndReplaceSwitchesWithoutSearching) {
    bench.editor().SetText("X1 X2");
    frmFind& w = open("X", 0);
    EXPECT_EQ(w.windowTitle(), "find...");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Command1[0]->isVisible());
    EXPECT_TRUE(w.Command1[1]->isVisible());
    EXPECT_TRUE(w.Command1[4]->isVisible());
    EXPECT_FALSE(w.Command1[2]->isVisible());
    EXPECT_FALSE(w.Command1[3]->isVisible());
    EXPECT_FALSE(w.txtReplace->isVisible());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(w.isModal());

    // On the find face button 1 only turns to the replace face; on the replace face the same
    // button replaces. The first click must therefore leave text and selection alone.
    w.Command1[1]->click();
    EXPECT_EQ(w.windowTitle(), "Find & Replace");
    EXPECT_TRUE(w.txtReplace->isVisible());
    EXPECT_TRUE(w.Command1[2]->isVisible());
    EXPECT_EQ(bench.editor().SelLength(), 0); // nothing searched
    EXPECT_EQ(bench.editor().Text(), "X1 X2");

    // A second switch to the same face moves nothing.
    const QRect frame = w.Frame1->geometry();
    const QSize size = w.sizeHint();
    open("X", 1);
    EXPECT_EQ(w.windowTitle(), "find and replace...");
    EXPECT_EQ(w.Frame1->geometry(), frame);
    EXPECT_EQ(w.sizeHint(), size);
}

TEST_F(frmFindTest, FindNextShowsTheFoundLineAndTellsWhenThereIsNone) {
    QByteArray text;
    for (int i = 1; i <= 1000; ++i)
        text += "N" + QByteArray::number(i) + (i == 300 ? " M30\n" : " G01\n");
    bench.editor().SetText(text);
    frmFind& w = open("m30", 0);
    EXPECT_FALSE(bench.editor().SearchMatchCase()); // "Case Insensitive" is ticked at first
    w.Command1[0]->click();
    EXPECT_EQ(bench.editor().SelText(), "M30");
    EXPECT_EQ(bench.editor().FirstVisibleLine(), 300);
    // Searching goes on from the match just shown. It is the only one, so the second click ends in
    // the message and doesn't find the same place again.
    w.Command1[0]->click();
    EXPECT_EQ(bench.prompts.lastText(), "Search text is not found...");
    EXPECT_TRUE(w.isVisible()); // shown again after the message
}

TEST_F(frmFindTest, ReplaceReplacesTheMatchAndFindsTheNext) {
    bench.editor().SetText("F100 X1 F100 F100");
    frmFind& w = open("F100", 1);
    w.txtReplace->setText("F120");
    // The first click replaces the first F100 without a Find Next before it, and leaves the second
    // one selected. Skip then passes over the second to the third, and the next click replaces
    // that one, which leaves nothing more to find.
    w.Command1[1]->click();
    EXPECT_EQ(bench.editor().Text(), "F120 X1 F100 F100");
    EXPECT_EQ(bench.editor().SelText(), "F100");
    EXPECT_TRUE(bench.editors.isModified(0));
    w.Command1[3]->click(); // Skip
    w.Command1[1]->click();
    EXPECT_EQ(bench.editor().Text(), "F120 X1 F100 F120");
    EXPECT_EQ(bench.prompts.lastText(), "Replace text is not found...");
}

TEST_F(frmFindTest, ReplaceAllCountsTheReplacementsItMade) {
    const struct {
        int matches;
        const char* message;
    } cases[] = {
        {0, "No occurrences were replaced..."},
        {1, "1 occurrence replaced..."},
        {1000, "1000 occurrences replaced..."},
    };
    for (const auto& c : cases) {
        // The first line has no match, so the row with 0 is still a text with something in it.
        // Every added line holds one F100, so the count in the message equals the number of lines
        // added.
        QByteArray text = "G90\n";
        for (int i = 0; i < c.matches; ++i)
            text += "X1. F100\n";
        bench.editor().SetText(text);
        bench.editor().SetSelection(1, 0, 1, 0);
        EXPECT_EQ(replaceAll("F100", "F120"), c.message) << c.matches;
        EXPECT_FALSE(bench.editor().Text().contains("F100")) << c.matches;
        EXPECT_EQ(bench.editor().Text().count("F120"), c.matches);
    }
}

TEST_F(frmFindTest, ReplaceAllEndsWhenTheReplacementHoldsTheSearchText) {
    const struct {
        int direction;
        int caretColumn;
        const char* expected;
        const char* message;
    } cases[] = {
        {0, 5, "XX XX Y X", "2 occurrences replaced..."},  // up from the caret
        {1, 5, "X X Y XX", "1 occurrence replaced..."},    // down from the caret
        {2, 5, "XX XX Y XX", "3 occurrences replaced..."}, // to the end, then round to the caret
    };
    for (const auto& c : cases) {
        // The X's stand at columns 0, 2 and 6 and the caret at 5, so two lie above it and one
        // below. An X just put in is not searched again; otherwise "XX" would feed the run without
        // end.
        bench.editor().SetText("X X Y X");
        bench.editor().SetSelection(1, c.caretColumn, 1, c.caretColumn);
        EXPECT_EQ(replaceAll("X", "XX", c.direction), c.message) << c.direction;
        EXPECT_EQ(bench.editor().Text(), c.expected) << c.direction;
    }
}

TEST_F(frmFindTest, ReplaceAllJudgesWholeWordsByTheTextAsReplaced) {
    // "/" is no part of a word and Q is: a "/" right after a replaced one is no longer a whole word.
    const struct {
        int direction;
        int caretColumn;
        const char* expected;
        const char* message;
    } cases[] = {
        {1, 0, "Q/Q/ Q/", "3 occurrences replaced..."},
        {2, 5, "Q/Q/ Q/", "3 occurrences replaced..."},
    };
    for (const auto& c : cases) {
        // From column 0: the "/" at 0 becomes Q, the one at 1 now touches a Q and stays, the one
        // at 2 is replaced and the one at 3 stays. After the blank the same happens at 5 and 6,
        // which makes 3. From column 5 the run meets the second group first, with the same result.
        bench.editor().SetText("//// //");
        bench.editor().SetSelection(1, c.caretColumn, 1, c.caretColumn);
        frmFind& w = open("/", 1);
        w.Check1[0]->setChecked(true); // whole words
        w.Check1[1]->setChecked(false);
        // replaceAll opens the box again, and the ticks set just above must survive that for the
        // whole word rule to apply.
        EXPECT_EQ(replaceAll("/", "Q", c.direction), c.message) << c.direction;
        EXPECT_EQ(bench.editor().Text(), c.expected) << c.direction;
    }
}

TEST_F(frmFindTest, ReplaceAllIsOneUndoStep) {
    const QByteArray text = "F100\nF100\nX1\nF100\n";
    bench.editor().SetText(text);
    replaceAll("F100", "F120");
    ASSERT_EQ(bench.editor().Text(), "F120\nF120\nX1\nF120\n");
    EXPECT_TRUE(bench.editors.isModified(0));
    // One Undo brings back the text as set, and nothing is left to undo after it: the three
    // replacements form a single step and SetText leaves none of its own.
    bench.editor().Undo();
    EXPECT_EQ(bench.editor().Text(), text);
    EXPECT_FALSE(bench.editor().CanUndo());
}

TEST_F(frmFindTest, ReplaceAllOnAReadOnlyWindowReplacesNothingAndSaysSo) {
    bench.editor().SetText("F100 F100");
    // Nothing can be written, so the matches must not be counted either: the message is the one
    // for no match, and the window isn't marked as modified.
    bench.editor().SetReadOnly(true);
    EXPECT_EQ(replaceAll("F100", "F120"), "No occurrences were replaced...");
    EXPECT_EQ(bench.editor().Text(), "F100 F100");
    EXPECT_FALSE(bench.editors.isModified(0));
}

TEST_F(frmFindTest, EscDuringReplaceAllStopsItAndKeepsWhatWasDone) {
    QByteArray text;
    // The text has to be long enough for the run to let events through before it is done; with a
    // short one Esc would come too late.
    for (int i = 0; i < 300000; ++i)
        text += "F100\n";
    bench.editor().SetText(text);
    frmFind& w = open("F100", 1);
    w.txtReplace->setText("F120");
    // The click below doesn't return until the run ends, so this timer can only fire when the run
    // lets events through. That is what places these checks and the Esc in the middle of it.
    QTimer::singleShot(0, &w, [&w] {
        EXPECT_TRUE(w.replaceAllRunning());
        EXPECT_EQ(w.Command1[4]->text(), "&Stop");
        EXPECT_FALSE(w.Command1[0]->isEnabled());
        EXPECT_FALSE(w.Check1[1]->isEnabled());
        EXPECT_TRUE(w.optDirection[2]->isEnabled());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &esc);
    });
    w.Command1[2]->click();
    // How far the run gets depends on the speed of the machine, so the test only asks for a number
    // between the ends and then compares the message with what is really in the text.
    const int done = bench.editor().Text().count("F120");
    EXPECT_GT(done, 0);
    EXPECT_LT(done, 300000);
    EXPECT_EQ(bench.prompts.lastText(),
              done == 1 ? QString("1 occurrence replaced...") : QString::number(done) + " occurrences replaced...");
    EXPECT_EQ(w.Command1[4]->text(), "&Quit");
    EXPECT_TRUE(w.Command1[0]->isEnabled());
    EXPECT_TRUE(finds.window()); // Esc stopped the run; it did not close the window
}

TEST_F(frmFindTest, ReplaceAllShowsWhereItStandsAtEachYieldAndGoesOnFromASelectionMadeThere) {
    const int lines = 300000;
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "F100\n";
    bench.editor().SetText(text);
    frmFind& w = open("F100", 1);
    w.txtReplace->setText("F120");
    int lastDone = 0;
    QTimer::singleShot(0, &w, [this, &lastDone] {
        platform::EditControl& e = bench.editor();
        e.GetSelection();
        // Lines count from 1 and each holds one match, so the caret's line is also the number of
        // replacements made so far. Column 4 is the end of "F120".
        lastDone = e.StartLine();
        EXPECT_EQ(e.EndLine(), lastDone);
        EXPECT_EQ(e.StartPos(), 4);
        EXPECT_EQ(e.EndPos(), 4);
        EXPECT_EQ(e.GetLine(lastDone), "F120");
        EXPECT_EQ(e.GetLine(lastDone + 1), "F100");
        e.SetSelection(lines - 9, 0, lines - 9, 0); // the operator skips to the last ten lines
    });
    w.Command1[2]->click();
    ASSERT_GT(lastDone, 0);
    // The skip only means something if the run stood before the last ten lines; otherwise the
    // counts below would prove nothing.
    ASSERT_LT(lastDone, lines - 10);
    platform::EditControl& e = bench.editor();
    // The lines before the skip and the last ten are replaced. Those between keep F100, as the run
    // doesn't come back for them.
    EXPECT_EQ(e.Text().count("F120"), lastDone + 10);
    EXPECT_EQ(e.GetLine(lastDone + 1), "F100");
    EXPECT_EQ(e.GetLine(lines - 10), "F100");
    EXPECT_EQ(e.GetLine(lines - 9), "F120");
    EXPECT_EQ(bench.prompts.lastText(), QString::number(lastDone + 10) + " occurrences replaced...");
    e.GetSelection(); // the caret stays after the last replacement
    EXPECT_EQ(e.StartLine(), lines);
    EXPECT_EQ(e.EndLine(), lines);
    EXPECT_EQ(e.StartPos(), 4);
    EXPECT_EQ(e.EndPos(), 4);
}

TEST_F(frmFindTest, ReplaceAllStaysOnItsWindowWhenAnotherBecomesCurrent) {
    QByteArray text;
    for (int i = 0; i < 300000; ++i)
        text += "F100\n";
    bench.editor().SetText(text);
    // Kept from before the run, because bench.editor() gives the current window, which is another
    // one once the timer has fired.
    platform::EditControl* first = &bench.editor();
    frmFind& w = open("F100", 1);
    w.txtReplace->setText("F120");
    QTimer::singleShot(0, &w, [this] {
        bench.editors.openFileInNewWindow({});
        // The new window holds the same search text, so a run that followed the current window
        // would change it and the check on its text would fail.
        bench.editor().SetText("F100\n");
    });
    w.Command1[2]->click();
    EXPECT_EQ(bench.editors.currentWindow(), 1);
    EXPECT_EQ(first->Text().count("F120"), 300000);
    EXPECT_EQ(bench.editor().Text(), "F100\n");
    EXPECT_TRUE(bench.editors.isModified(0));
}

TEST_F(frmFindTest, QuitSavesThePlaceAndTheLabelsAndF1Work) {
    frmFind& w = open("X", 0);
    // In spite of its name this is a button release, which is what the labels answer to. A click
    // on a label works the control beside it: label 3 unticks the box ticked at first, and label 6
    // chooses the third direction.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.Label1[3], &press);
    EXPECT_FALSE(w.Check1[1]->isChecked());
    QApplication::sendEvent(w.Label1[6], &press);
    EXPECT_TRUE(w.optDirection[2]->isChecked());
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&w, &f1);
    ASSERT_EQ(bench.mainWindow.helpKeys.size(), 1);
    EXPECT_EQ(bench.mainWindow.helpKeys[0].windowName, "frmFind");
    EXPECT_EQ(bench.mainWindow.helpKeys[0].keyCode, 112);
    w.move(150, 90);
    w.reject(); // Esc when idle: Quit
    // The closed window is deleted later by Qt, through a posted event. Sending these events here
    // lets the deletion happen, so that window() is already null in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(finds.window());
    EXPECT_FALSE(programState().findWindowShown);
    // The place is saved in twips, 15 to a pixel: 150 gives 2250 and 90 gives 1350.
    EXPECT_EQ(GetSettingX("Settings", "FindX", ""), "2250");
    EXPECT_EQ(GetSettingX("Settings", "FindY", ""), "1350");
}

TEST(frmFindPlace, SavedPlaceComesBackInsideTheScreen) {
    const QRect screen(0, 0, 1280, 1024);
    const QSize window(400, 200);
    // Twips are divided by 15, so 1500 and 3000 give (100, 200). The far limits keep the whole
    // window visible: 30000 is 2000 pixels, cut to 1280 - 400 = 880 across and 1024 - 200 = 824
    // down.
    const struct {
        int leftTwips, topTwips;
        QPoint expected;
    } cases[] = {
        {1500, 3000, {100, 200}},  // inside: kept
        {-600, 3000, {0, 200}},    // off the left edge
        {1500, -150, {100, 0}},    // off the top edge
        {30000, 3000, {880, 200}}, // off the right edge
        {1500, 30000, {100, 824}}, // below the bottom
        {-1, -1, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frmFind::placeOnScreen(c.leftTwips, c.topTwips, window, screen), c.expected)
            << c.leftTwips << "," << c.topTwips;
    // A second screen to the right: its own edges count.
    EXPECT_EQ(frmFind::placeOnScreen(0, 0, window, QRect(1280, 0, 1920, 1080)), QPoint(1280, 0));
}

} // namespace
