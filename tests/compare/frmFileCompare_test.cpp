/*
 * Exercises the file compare window from its stored options to replacing the original file. The
 * fixture writes a pair of files, names them in the settings, and openComparing() opens the window
 * and runs the compare to its end before returning. During a long run the window lets events
 * through, which is what the timers in the stop tests rely on to click the button while
 * openComparing() is still busy. Prompts are answered from a queue filled beforehand, and results
 * are read from the grids, the engine, the settings, the disk and the trash.
 */
#include "compare/ui/frmFileCompare.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/ui/EditControl.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace lumvo::compare {
namespace {

using platform::Answer;

// Line i reads G0 Xi, or G1 Xi if its number is in changed. No two lines of a program are alike,
// so a changed line matches nothing and the compare picks up again at the line after it.
QByteArray program(int lines, const std::set<int>& changed = {}) {
    QByteArray text;
    for (int i = 1; i <= lines; ++i)
        text += (changed.count(i) ? "G1 X" : "G0 X") + QByteArray::number(i) + "\n";
    return text;
}

QString stored(const char* key) {
    // The fallback text tells a key that was never written from one that was stored with a value.
    return GetSettingX("Settings", key, "unset");
}

class CompareWindowTest : public ::testing::Test {
protected:
    // The window takes its files from these two settings, the original first, so they must be
    // written before openComparing().
    void writePair(const QByteArray& original, const QByteArray& modified) {
        folder.write("O1.nc", original);
        folder.write("O1.rcv", modified);
        SaveSettingX("Settings", "FileCompare1", folder.file("O1.nc"));
        SaveSettingX("Settings", "FileCompare2", folder.file("O1.rcv"));
    }
    // The window as the pop-up compare and the synchroniser open it: comparing at once.
    frmFileCompare& openComparing() {
        // The tilde asks for a compare without further input; the window clears it once it has
        // been taken up.
        programState().dialogResult = "~";
        // The member is set before comparePending() runs, so a timer firing during the compare can
        // already reach the window.
        window = std::make_unique<frmFileCompare>();
        window->resize(640, 420);
        window->show();
        window->comparePending();
        return *window;
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow main;
    // Declared last and so destroyed first, while the main window, the prompts and the folder
    // still exist.
    std::unique_ptr<frmFileCompare> window;
};

TEST_F(CompareWindowTest, SettingsMissingGiveTheDefaultsAndQuitStoresTheOptions) {
    frmFileCompare w;
    EXPECT_TRUE(w.chkStripN->isChecked());
    EXPECT_TRUE(w.chkIgnoreWhite->isChecked());
    EXPECT_EQ(w.cmbLines->currentText(), "{Unlimited}");
    EXPECT_TRUE(w.optPrint[0]->isChecked());
    EXPECT_EQ(w.cmdQuit->text(), "&Quit");
    for (QPushButton* off : {w.cmdUpdate, w.cmdPrint, w.cmdMove[0], w.cmdMove[3]})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();

    w.Label1_Click(7); // the label toggles its box
    w.Label1_Click(5); // and selects its option
    // The setting holds the index in the list, not its text: index 1 is stored as "1" and shows as
    // 500 in the next window.
    w.cmbLines->setCurrentIndex(1);
    w.cmdQuit_Click();

    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stored("StripN"), "1");
    EXPECT_EQ(stored("StripWhite"), "0");
    EXPECT_EQ(stored("Lines"), "1");
    EXPECT_EQ(stored("PrintType"), "1");
    // The stored width is 15 times the width in pixels.
    EXPECT_EQ(stored("CFormW").toInt(), w.width() * 15);

    // A second window, built while the first is merely hidden, shows that the options come back
    // from the settings.
    frmFileCompare again;
    EXPECT_FALSE(again.chkIgnoreWhite->isChecked());
    EXPECT_TRUE(again.optPrint[1]->isChecked());
    EXPECT_EQ(again.cmbLines->currentText(), "500");
}

TEST_F(CompareWindowTest, TheTildePathComparesAtOnceAndShowsTheFirstDifference) {
    writePair(program(300, {}), program(300, {120, 200}));
    frmFileCompare& w = openComparing();

    EXPECT_TRUE(prompts.seen().empty());
    EXPECT_EQ(programState().dialogResult, "");
    EXPECT_EQ(w.flxFile[0]->model()->rowCount(), 300);
    EXPECT_EQ(w.flxFile[1]->model()->index(119, 0).data().toString(), "G1 X120");
    const QStringList& differences = w.engine().result().differences[0];
    ASSERT_EQ(differences.size(), 2);
    EXPECT_EQ(w.topRow(0), differences[0].section(',', 0, 0).toInt());
    EXPECT_EQ(w.topRow(1), w.topRow(0));
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    EXPECT_TRUE(w.cmdMove[2]->isEnabled());
    EXPECT_EQ(w.cmdQuit->text(), "&Quit");
    EXPECT_EQ(w.flxFile[1]->toolTip(), folder.file("O1.rcv"));
}

TEST_F(CompareWindowTest, TheTildePathWithAMissingFileWarnsAndStaysEmpty) {
    writePair(program(3), program(3));
    // Overwrites the path that writePair() stored. The warning comes up inside openComparing(),
    // which is why its answer is queued first.
    SaveSettingX("Settings", "FileCompare2", folder.file("gone.nc"));
    prompts.answer(Answer::Ok);
    frmFileCompare& w = openComparing();

    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, "Some Files Don't Exist!");
    EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Exclamation);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.flxFile[0]->model()->rowCount(), 0);
    EXPECT_FALSE(w.cmdUpdate->isEnabled());
}

TEST_F(CompareWindowTest, NavigationStepsWrapsAndIgnoresWhatItCannotRead) {
    // The values are the indexes into cmdMove, so their order must follow the order of the
    // buttons.
    enum { First, Prev, Next, Last };
    struct Case {
        const char* what;
        QStringList differences;
        std::vector<std::pair<int, int>> clicksAndTops; // button, the left grid's top row afterwards
    };
    const Case cases[] = {
        {"wrap both ways",
         {"20,21", "120,121", "200,201"},
         {{Prev, 200}, {Next, 20}, {Next, 120}, {Last, 200}, {Next, 20}, {First, 20}, {Prev, 200}}},
        {"one difference", {"50,52"}, {{Next, 50}, {Prev, 50}, {Last, 50}, {First, 50}}},
        {"empty list", {}, {{Next, 7}, {Last, 7}}},
        {"entry without a comma", {"90"}, {{Next, 7}, {First, 7}}},
    };
    writePair(program(300), program(300, {150}));
    frmFileCompare& w = openComparing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompareResult& result = w.engine().result();
        // Replaces the compare's own result, so that stepping can be checked on lists a real
        // compare of this pair would not give. lastDifference is an index, hence -1 for an empty
        // list.
        result.differences[0] = c.differences;
        result.lastDifference = int(c.differences.size()) - 1;
        result.currentDifference = 0;
        // Row 7 is no target in any case, so still finding it after a click proves that nothing
        // moved. In the first case the start is index 0: Prev wraps to index 2, row 200, and Next
        // wraps back to row 20.
        w.setTopRow(0, 7);
        for (const auto& [button, top] : c.clicksAndTops) {
            w.cmdMove[button]->click();
            EXPECT_EQ(w.topRow(0), top) << "after button " << button;
            // Only the left list was replaced, yet the right grid has to stand at the same row.
            EXPECT_EQ(w.topRow(1), top);
        }
    }
}

TEST_F(CompareWindowTest, APrintThatCannotStartTellsTheOperator) {
    writePair(program(4), program(4, {2}));
    platform::EditControl printControl; // the program's hidden print control
    printControl.Printer().setOutputFormat(QPrinter::PdfFormat);
    // The folder in this path does not exist, so the PDF cannot be opened and printing fails
    // without needing a real printer.
    printControl.Printer().setOutputFileName(folder.file("no such folder/print.pdf"));
    frmFileCompare& w = openComparing();
    w.setPrintControl(&printControl);
    ASSERT_TRUE(w.cmdPrint->isEnabled());
    prompts.answer(Answer::Ok);
    w.cmdPrint->click();
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, "The printer could not be started.");
    EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Critical);
}

TEST_F(CompareWindowTest, AScrollOfEitherGridMovesTheOther) {
    writePair(program(300), program(300, {150}));
    frmFileCompare& w = openComparing();

    w.flxFile[0]->verticalScrollBar()->setValue(40);
    EXPECT_EQ(w.flxFile[1]->verticalScrollBar()->value(), 40);
    w.flxFile[1]->verticalScrollBar()->setValue(90);
    EXPECT_EQ(w.flxFile[0]->verticalScrollBar()->value(), 90);
}

TEST_F(CompareWindowTest, ATranslatedQuitCaptionStillStopsARunAndQuits) {
    // The language file and both switches have to be in place before the window is constructed and
    // takes its captions.
    folder.write("lumvo-language.ini", "[Language-frmFileCompare]\ncmdQuit=&Beenden\n");
    SaveSettingX("Settings", "UseLanguageSupport", "1");
    programState().useLanguageSupport = 1;
    // Big enough that the run lets events through before it ends.
    writePair(program(200000), program(200000, {100, 199000}));
    QTimer stopper;
    int stops = 0;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        // The pointer is still null while the window is being constructed. Afterwards the caption
        // tells whether a run is on, as the button reads &Stop only then.
        if (window && window->cmdQuit->text() == "&Stop") {
            ++stops;
            window->cmdQuit->click();
        }
    });
    stopper.start(1);
    frmFileCompare& w = openComparing();
    stopper.stop();

    // Exactly one click: the button must not still read &Stop when events are next let through.
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(w.quitCaption(), "&Beenden");
    EXPECT_EQ(w.cmdQuit->text(), "&Beenden");
    EXPECT_FALSE(w.engine().running());
    EXPECT_FALSE(w.cmdUpdate->isEnabled());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.lblStat0->text(), " Ready...");

    // The same button now quits. Its caption is neither &Stop nor &Quit, so a window that
    // recognised quitting by the English text would fail here.
    w.cmdQuit->click();
    EXPECT_FALSE(w.isVisible());
    // The width is stored on quitting, so its presence shows that the click took that path.
    EXPECT_NE(stored("CFormW"), "unset");
}

TEST_F(CompareWindowTest, StopWhileTheReportIsReadEndsTheRunWithoutAResult) {
    // Every third line changed: a long report, whose reading lets events through many times.
    constexpr int lines = 300000;
    std::set<int> changed;
    for (int i = 3; i <= lines; i += 3)
        changed.insert(i);
    writePair(program(lines), program(lines, changed));
    QTimer stopper;
    int stops = 0;
    // Both grids are loaded only once the report is being read; nothing lets events through after that.
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        // The extra row is the one the engine's grid counts beyond the file's lines; the view's
        // model does not have it.
        if (window && window->cmdQuit->text() == "&Stop" &&
            window->engine().result().grids[1].rowCount() == lines + 1) {
            ++stops;
            window->cmdQuit->click();
        }
    });
    stopper.start(1);
    frmFileCompare& w = openComparing();
    stopper.stop();

    ASSERT_EQ(stops, 1);
    EXPECT_TRUE(prompts.seen().empty());
    EXPECT_FALSE(w.engine().running());
    EXPECT_LT(w.engine().result().differences[0].size(), qsizetype(changed.size())); // the reading ended early
    EXPECT_FALSE(w.cmdUpdate->isEnabled());
    EXPECT_EQ(w.cmdQuit->text(), "&Quit");
    EXPECT_EQ(w.lblStat0->text(), " Ready...");
}

TEST_F(CompareWindowTest, AChosenColourIsStoredAtOnceAndACancelChangesNothing) {
    frmFileCompare w;
    // An empty answer stands for a cancelled colour dialog: nothing may be stored, and the colour
    // keeps its default.
    prompts.answerColour(std::nullopt);
    w.cmdPick_Click(0);
    EXPECT_EQ(stored("Block1"), "unset");
    EXPECT_EQ(w.compareColours()[0], 16777215u);

    prompts.answerColour(0x0000ffu | 0x008000u); // red 255, green 128
    w.cmdPick_Click(1);
    // Red is in the low byte and green in the next, so red 255 and green 128 make 0x0080ff, stored
    // as a decimal number. The style sheet wants red first, which turns the same colour into
    // #ff8000.
    EXPECT_EQ(stored("Block2"), QString::number(0x0080ff));
    EXPECT_EQ(w.compareColours()[1], 0x0080ffu);
    EXPECT_TRUE(w.LEDBreakout[1]->styleSheet().contains("#ff8000"));
    EXPECT_EQ(frmFileCompare().compareColours()[1], 0x0080ffu);
}

// Starts each test with a finished compare of a pair that differs in its second line, so Update is
// enabled, and with an empty prompt record, so seen() counts from the test's own clicks.
class CompareUpdateTest : public CompareWindowTest {
protected:
    CompareUpdateTest() {
        writePair("G0 X1\nG0 X2\n", "G0 X1\nG1 X2\n");
        openComparing();
        prompts.clear();
    }
    QStringList trash() const { return QDir(folder.root() + "/xdg/Trash/files").entryList(QDir::Files); }
};

TEST_F(CompareUpdateTest, UpdateReplacesTheOriginalOnceThenFindsTheFilesGone) {
    prompts.answer(Answer::Yes);
    prompts.answer(Answer::Ok);
    window->cmdUpdate->click();

    ASSERT_EQ(prompts.seen().size(), 2u);
    EXPECT_EQ(prompts.seen()[0].text, "OK To Overwrite Original File '" + folder.file("O1.nc") +
                                          "'\n\nWith The Modified File '" + folder.file("O1.rcv") + "'");
    EXPECT_EQ(prompts.seen()[1].text, "Update Succesful");
    EXPECT_EQ(folder.read("O1.nc"), "G0 X1\nG1 X2\n");
    EXPECT_FALSE(QFile::exists(folder.file("O1.rcv")));
    // The update leaves two files in the trash and one beside it, the original's name with the
    // modified content.
    EXPECT_EQ(trash().size(), 2);
    // Update stays enabled after a success, so a second click has to cope with the modified file
    // being gone: it still asks, then reports the missing file and leaves the original alone.
    EXPECT_TRUE(window->cmdUpdate->isEnabled());

    prompts.answer(Answer::Yes);
    prompts.answer(Answer::Ok);
    window->cmdUpdate->click();
    EXPECT_EQ(prompts.lastText(), "Some Files Don't Exist");
    EXPECT_EQ(folder.read("O1.nc"), "G0 X1\nG1 X2\n");
}

// The path is swapped after the compare, so the failure strikes in the update itself. The old
// content still in place and an empty trash show that a failed copy does not cost the original;
// unlike after a success, Update is then disabled.
TEST_F(CompareUpdateTest, AnUpdateWhoseCopyFailsLeavesTheOriginalInPlace) {
    // An ordinary file that cannot be read, even by root.
    window->engine().compareFilePaths[1] = "/proc/self/mem";
    prompts.answer(Answer::Yes);
    prompts.answer(Answer::Ok);
    window->cmdUpdate->click();

    EXPECT_EQ(prompts.lastText(), "Update Failed");
    EXPECT_EQ(folder.read("O1.nc"), "G0 X1\nG0 X2\n");
    EXPECT_TRUE(trash().isEmpty());
    EXPECT_FALSE(window->cmdUpdate->isEnabled());
}

TEST_F(CompareUpdateTest, NoToTheQuestionChangesNothing) {
    prompts.answer(Answer::No);
    window->cmdUpdate->click();
    // The question is the only prompt; declining brings no message after it.
    EXPECT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(folder.read("O1.nc"), "G0 X1\nG0 X2\n");
}

} // namespace
} // namespace lumvo::compare
