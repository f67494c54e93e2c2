/*
 * Runs the compare engine from the Compare click to its end, with a fake window in place of the
 * real one. The files to compare are passed through two settings, the engine reads its options
 * from the window and reports every state change back to it, and the result is read from the
 * engine afterwards. Stops are requested from inside a status change, which is how a test reaches
 * the middle of a run. expectEnded() holds what must be true after every run, completed or not.
 */
#include "compare/FileCompareEngine.h"

#include "compare/CompareWindowLink.h"
#include "foundation/modIniStorage.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace lumvo::compare {
namespace {

// The compare window as the engine sees it: options set by the test, every state change recorded.
class FakeCompareWindow final : public CompareWindowLink {
public:
    bool pickAnswer = true;
    bool strip = false;
    bool spaces = false;
    // An index into the choice of line maximums, not a line count; entry 0 stands for 250 lines.
    int entry = 6;
    bool running = false;
    bool updateEnabled = false;
    bool drawing = true;
    bool resultShown = false;
    QStringList statuses;
    // Called from inside the engine's own setStatus() call, so a test can act at an exact point of
    // the run without threads or timers.
    std::function<void(const QString&)> onStatus;

    bool pickFiles() override { return pickAnswer; }
    // Three values that are easy to tell apart, found again in the result's colours.
    std::array<std::uint32_t, 3> compareColours() override { return {1, 2, 3}; }
    bool stripBlockNumbers() override { return strip; }
    bool ignoreSpaces() override { return spaces; }
    int linesEntry() override { return entry; }
    void setRunning(bool on) override {
        running = on;
        if (on)
            updateEnabled = false; // Update is disabled with the other buttons while a run works
    }
    void setUpdateEnabled(bool enabled) override { updateEnabled = enabled; }
    void setStatus(const QString& text) override {
        statuses << text;
        if (onStatus)
            onStatus(text);
    }
    void showProgress(bool) override {}
    void setProgress(int) override {}
    void setGridsDrawing(bool on) override { drawing = on; }
    // Only ever sets the flag; a test that runs twice has to clear it in between.
    void resultReady(const QString&, const QString&) override { resultShown = true; }
};

QByteArray shown(const CompareGrid& grid) {
    QByteArrayList words;
    for (qsizetype r = 1; r < grid.rowCount(); ++r)
        words << grid.text(r).toByteArray() + QByteArray::number(grid.colour(r));
    return words.join(' ');
}

// Lines count from 1, so the default of 0 changes none; numberedLines(3, 2) gives L1, X2, L3.
QByteArray numberedLines(int count, int changedLine = 0) {
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += (i == changedLine ? "X" : "L") + QByteArray::number(i) + "\n";
    return text;
}

class FileCompareEngineTest : public ::testing::Test {
protected:
    // Gives message boxes an answer in advance, since many of these runs end with one.
    FileCompareEngineTest() { prompts.setDefaultAnswer(platform::Answer::Ok); }

    void run(const QByteArray& original, const QByteArray& modified) {
        folder.write("orig.nc", original);
        folder.write("mod.nc", modified);
        SaveSettingX("Settings", "FileCompare1", folder.file("orig.nc"));
        SaveSettingX("Settings", "FileCompare2", folder.file("mod.nc"));
        // The whole run happens inside this call, so the checks can follow directly.
        engine.cmdCompareClick();
    }
    void expectEnded(bool completed) {
        EXPECT_FALSE(window.running);
        EXPECT_FALSE(engine.running());
        EXPECT_TRUE(window.drawing);
        // Update may be offered only after a completed run; a start switches it off, so an aborted
        // second run must leave it off.
        EXPECT_EQ(window.updateEnabled, completed);
        EXPECT_EQ(window.resultShown, completed);
        // With no status at all the index is -1, for which value() returns an empty string, so the
        // check fails without reading out of bounds.
        EXPECT_EQ(window.statuses.value(window.statuses.size() - 1), "Ready...");
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    FakeCompareWindow window;
    // Declared last because it takes the window by reference: members are built in this order and
    // destroyed in reverse, so the window outlives the engine.
    FileCompareEngine engine{window};
};

TEST_F(FileCompareEngineTest, CompletedRunFillsAlignedGridsFromTheChosenFiles) {
    window.strip = true;
    run("N1 A\r\nN2 B\r\nN3 C\r\nN4 D\r\n", "N10 A\nN20 B\nN30 X\nN40 Y\nN50 C\nN60 D\n");
    expectEnded(true);
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join('|').toStdString();
    const CompareResult& result = engine.result();
    // The grids show the chosen files with their block numbers, although the comparison ran on the
    // cut copies checked below.
    EXPECT_EQ(shown(result.grids[0]), "N1 A0 N2 B0 >>2 >>2 N3 C0 N4 D0");
    EXPECT_EQ(shown(result.grids[1]), "N10 A0 N20 B0 N30 X2 N40 Y2 N50 C0 N60 D0");
    EXPECT_EQ(result.differences[0], QStringList{"2,3"});
    // An index counted from 0, so one difference gives 0.
    EXPECT_EQ(result.lastDifference, 0);
    EXPECT_EQ(result.colours, (std::array<std::uint32_t, 3>{1, 2, 3}));
    EXPECT_EQ(engine.compareFilePaths[0], folder.file("orig.nc"));
    EXPECT_EQ(folder.read("temp/temp1.tmp"), " A\r\n B\r\n C\r\n D\r\n");
    EXPECT_TRUE(folder.read("temp/Lumvo.tmp").startsWith("Comparing files "));
}

TEST_F(FileCompareEngineTest, DifferingFirstAndLastLinesAreMarked) {
    run("X\nB\nC\nD\nE\nQ\n", "Y\nB\nC\nD\nE\nR\n");
    expectEnded(true);
    // The first and last lines have no equal line outside them to frame the difference, yet both
    // must get colour 1 while the lines between stay unmarked.
    EXPECT_EQ(shown(engine.result().grids[0]), "X1 B0 C0 D0 E0 Q1");
    EXPECT_EQ(shown(engine.result().grids[1]), "Y1 B0 C0 D0 E0 R1");
}

TEST_F(FileCompareEngineTest, LineMaximumCountsTheLastLoadedLine) {
    window.entry = 0; // 250 lines
    run(numberedLines(250), numberedLines(250, 100));
    expectEnded(true);
    EXPECT_TRUE(prompts.texts().isEmpty());

    prompts.clear();
    window.resultShown = false;
    run(numberedLines(251), numberedLines(251, 100));
    expectEnded(false);
    EXPECT_EQ(prompts.texts(), QStringList{"Maximum Number Of Lines Exceeded"});
    EXPECT_EQ(engine.result().grids[0].rowCount(), 252); // the 251st line is in before the message
    // Only the header row: loading ended in the first file, before the second was begun.
    EXPECT_EQ(engine.result().grids[1].rowCount(), 1);
}

TEST_F(FileCompareEngineTest, StopWhileLoadingKeepsWhatWasLoaded) {
    window.onStatus = [&](const QString& text) {
        // The grids load one after the other, so at this status the first is already full: 21 rows
        // are its header and 20 lines.
        if (text.startsWith("Loading File") && text.contains("mod.nc"))
            engine.requestStop();
    };
    run(numberedLines(20), numberedLines(20, 5));
    expectEnded(false);
    EXPECT_TRUE(prompts.texts().isEmpty());
    EXPECT_EQ(engine.result().grids[0].rowCount(), 21);
    EXPECT_EQ(engine.result().grids[1].rowCount(), 2); // the line read when the stop was seen
}

TEST_F(FileCompareEngineTest, StopWhileComparingEndsBeforeAnythingLoads) {
    window.onStatus = [&](const QString& text) {
        if (text == "Comparing Files...")
            engine.requestStop();
    };
    run(numberedLines(20), numberedLines(20, 5));
    expectEnded(false);
    EXPECT_TRUE(prompts.texts().isEmpty());
    EXPECT_FALSE(window.statuses.contains("Checking If Files Are Identical..."));
    // The header row alone, since the stop came before any line was loaded.
    EXPECT_EQ(engine.result().grids[0].rowCount(), 1);
}

TEST_F(FileCompareEngineTest, VerdictsEndTheRunWithEmptyGrids) {
    // Two ways a comparison ends without blocks to show. Cutting the numbers makes the first pair
    // equal, and in the second every L has become an M, so no two lines match.
    const struct {
        const char* name;
        QByteArray original;
        QByteArray modified;
        bool strip;
        QString box;
    } cases[] = {
        {"block numbers only", "N10 G01\nN20 X5\n", "N11 G01\nN21 X5\n", true, "FC: no differences encountered"},
        {"too different", numberedLines(150), numberedLines(150).replace('L', 'M'), false,
         "Resync Failed.  Files are too different"},
    };
    for (const auto& c : cases) {
        prompts.clear();
        window.strip = c.strip;
        run(c.original, c.modified);
        expectEnded(false);
        EXPECT_EQ(prompts.texts(), QStringList{c.box}) << c.name;
        EXPECT_EQ(engine.result().grids[0].rowCount(), 1) << c.name;
        EXPECT_EQ(engine.result().grids[1].rowCount(), 1) << c.name;
    }
}

// The verdict is the comparer's own, not a text found in the report, whose heading names the copies' folder.
TEST_F(FileCompareEngineTest, AVerdictTextInTheFolderNameIsNoVerdict) {
    for (const char* name : {"FC: no differences encountered", "Resync Failed.  Files are too different"}) {
        prompts.clear();
        window.resultShown = false;
        qputenv("LUMVO_HOME", QFile::encodeName(folder.file(name))); // put back by the folder at the end
        // The files are written to the test's folder, but the copies now lie below the renamed
        // one, so the report's heading holds the verdict text while the files simply differ in one
        // line.
        run("A\nB\nC\n", "A\nX\nC\n");
        expectEnded(true);
        EXPECT_TRUE(prompts.texts().isEmpty()) << name;
        EXPECT_EQ(engine.result().differences[1], QStringList{"1,3"}) << name;
    }
}

TEST_F(FileCompareEngineTest, AReportThatCannotBeWrittenAbortsWithAMessage) {
    // A folder cannot be opened as a file for writing, so the report fails at the open, before any
    // line is loaded.
    ASSERT_TRUE(QDir().mkpath(folder.file("temp/Lumvo.tmp"))); // a folder where the report goes
    run("A\nB\n", "A\nC\n");
    expectEnded(false);
    // ASSERT, because the next line reads the first entry and must not run on an empty list.
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_TRUE(prompts.texts()[0].startsWith("Cannot write " + folder.file("temp/Lumvo.tmp")));
    EXPECT_EQ(engine.result().grids[0].rowCount(), 1);
}

// The report is written while the grids load; a write that fails there still ends the run with its message.
TEST_F(FileCompareEngineTest, AReportThatFailsWhileWrittenAbortsWithAMessage) {
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    ASSERT_TRUE(QDir().mkpath(folder.file("temp")));
    // /dev/full can be opened, but writes to it fail as on a full disk. The link therefore moves
    // the failure from the open to the writing.
    ASSERT_TRUE(QFile::link("/dev/full", folder.file("temp/Lumvo.tmp")));
    run("A\nB\n", "A\nC\n");
    expectEnded(false);
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_TRUE(prompts.texts()[0].startsWith("Cannot write " + folder.file("temp/Lumvo.tmp")))
        << prompts.texts()[0].toStdString();
}

TEST_F(FileCompareEngineTest, MissingFileOrCancelledPickerRunsNothing) {
    folder.write("orig.nc", "A\n");
    SaveSettingX("Settings", "FileCompare1", folder.file("orig.nc"));
    SaveSettingX("Settings", "FileCompare2", folder.file("missing.nc"));
    engine.cmdCompareClick();
    EXPECT_EQ(prompts.texts(), QStringList{"Some Files Don't Exist!"});
    // No status means the engine returned before a run began, not that it started one and ended
    // it.
    EXPECT_TRUE(window.statuses.isEmpty());

    prompts.clear();
    // Cancelling the picker is the operator's own choice, so unlike the missing file it brings no
    // message.
    window.pickAnswer = false;
    engine.cmdCompareClick();
    EXPECT_TRUE(prompts.texts().isEmpty());
    EXPECT_TRUE(window.statuses.isEmpty());
}

} // namespace
} // namespace lumvo::compare
