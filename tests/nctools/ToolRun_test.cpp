// The tool run on the real editing control and the real editor windows offscreen: one undo step, the
// clipboard, cancelling, the editor lock, line ends, a failed result file and the progress steps.
#include "ToolWindowFixture.h"

#include "nctools/ui/LineTools.h"

#include <QApplication>
#include <QClipboard>

using namespace lumvo;
using namespace lumvo::nctools;
using namespace std::chrono_literals;

namespace {

using ToolRunTest = test::ToolWindowTest;

// The view, the flags and the clipboard must be as before once the run is over; only the text and
// its modified mark change. The lines come back with CR LF, whatever ended them before.
TEST_F(ToolRunTest, ResultReplacesTheTextAsOneUndoStepAndLeavesTheClipboard) {
    QApplication::clipboard()->setText(QStringLiteral("what the operator copied"));
    setText("G0 X1\nG1 X2\n");
    bool runningSeen = false;
    host.onStatus = [&](const QString&) {
        // The flags can only be watched from inside the run, so the status callback samples them.
        // Both must be set at the same moment, and one such moment is enough.
        runningSeen = runningSeen || (programState().toolRunning && editor().ToolRunning());
    };

    const ToolRunResult result = transformLines(host, LineMode::Resequence, 10, 10, true);

    EXPECT_TRUE(result.replaced);
    EXPECT_EQ(editor().Text(), "N10 G0 X1\r\nN20 G1 X2\r\n");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("what the operator copied"));
    EXPECT_TRUE(editors.isModified(0));
    EXPECT_TRUE(runningSeen);
    EXPECT_FALSE(programState().toolRunning);
    EXPECT_FALSE(editor().ToolRunning());
    EXPECT_TRUE(editor().Highlight());
    EXPECT_TRUE(host.calls.contains(QStringLiteral("caption(Resequencing...)")));
    EXPECT_EQ(host.calls.filter(QStringLiteral("progress")).last(), QStringLiteral("progress(100)"));
    editor().Undo();
    // One undo has to restore the old line ends as well, and nothing may be left to undo after it.
    EXPECT_EQ(editor().Text(), "G0 X1\nG1 X2\n");
    EXPECT_FALSE(editor().CanUndo());
}

// The result is written line by line with CR LF after each, so the last line gains an end too.
TEST_F(ToolRunTest, TextWithoutFinalLineEndGainsOne) {
    setText("  G0\n G1 ");
    transformLines(host, LineMode::TrimLines);
    EXPECT_EQ(editor().Text(), "G0\r\nG1\r\n");
}

// A text of many pieces with all three line ends, cut in places where the window is read a piece at a time, and
// a line longer than a piece: the rule sees each line whole and in order, as the control counts them.
TEST_F(ToolRunTest, EveryLineOfALargeTextReachesTheRuleWhole) {
    // The lengths vary with n % 13 and the ends with n % 3, so the places where the text is cut
    // fall at changing points of a line. With the line of 400000 Y and M30 this makes 60002 lines.
    QByteArray text;
    const char* ends[] = {"\r\n", "\r", "\n"};
    for (int n = 0; n < 60000; ++n)
        text += "N" + QByteArray::number(n) + " G01 X" + QByteArray(n % 13, '1') + ends[n % 3];
    text += QByteArray(400000, 'Y') + "\r\nM30";
    setText(text);
    // The lines are read from the control before the run, since the run replaces the text. They
    // are counted from 1.
    QByteArrayList lines;
    for (int i = 1; i <= editor().LineCount(); ++i)
        lines << editor().GetLine(i);
    QByteArrayList seen;
    transformWindow(host, ToolRunStyle(), [&](QByteArrayView line) {
        seen << line.toByteArray();
        return line.toByteArray();
    });
    EXPECT_EQ(seen.size(), 60002);
    // A plain truth check keeps a failure from printing all 60002 lines twice.
    EXPECT_TRUE(seen == lines);
    EXPECT_EQ(seen.join("\r\n") + "\r\n", editor().Text());
}

TEST_F(ToolRunTest, CancelStopsAtItsLineKeepsTheTextRestoresTheViewAndReportsTheTime) {
    const QByteArray text = numberedLines(300);
    setText(text);
    editor().SetFirstVisibleLine(40);
    // The operator presses Cancel while line 150 is shown, 1.5 s into the run.
    host.onStatus = [&](const QString& status) {
        if (status == QStringLiteral("Line 150 of 301")) {
            clock.advance(1500ms);
            programState().toolCancelled = true;
        }
    };
    int linesWorked = 0;
    ToolRunStyle style;
    const ToolRunResult result = transformWindow(host, style, [&](QByteArrayView line) {
        ++linesWorked;
        return line.toByteArray();
    });

    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(linesWorked, 149);
    EXPECT_EQ(editor().Text(), text);
    EXPECT_FALSE(editor().CanUndo());
    // A cancelled run must not load its partial result into the editor.
    EXPECT_TRUE(host.loadedFiles.isEmpty());
    EXPECT_EQ(editor().FirstVisibleLine(), 40);
    EXPECT_EQ(host.statusTexts.last(), QStringLiteral("Took 1.5 secs..."));
    EXPECT_FALSE(programState().toolRunning);
}

TEST_F(ToolRunTest, EditorLockOrEmptyWindowOnlyDisablesAndEnablesTheMenus) {
    struct Case {
        const char* what;
        QByteArray text;
        bool locked;
    };
    const Case cases[] = {{"locked", "G0 X1\n", true}, {"empty", "", false}};
    for (const Case& c : cases) {
        // The lock of the case before is taken off first, so that the new text can be set, and
        // only then is the lock of this case applied.
        editors.txtTerm(0)->SetReadOnly(false);
        setText(c.text);
        editors.txtTerm(0)->SetReadOnly(c.locked);
        host.calls.clear();
        host.statusTexts.clear();
        for (int index = 0; index <= 5; ++index)
            clickToolsMenu(host, index);
        EXPECT_EQ(editor().Text(), c.text) << c.what;
        EXPECT_TRUE(host.statusTexts.isEmpty()) << c.what;
        EXPECT_TRUE(host.calls.filter(QStringLiteral("running")).isEmpty()) << c.what;
        // Six menu entries, each with one disable and one enable call, make 12. No call with
        // "running" means that no run was started.
        EXPECT_EQ(host.calls.filter(QStringLiteral("disable")).size(), 12) << c.what;
        EXPECT_FALSE(formatAxisWords(host).ran) << c.what;
    }
}

// On Linux, /dev/full can be opened but refuses each write as if the disk were full. The other two
// rows fail earlier, when the file is named or opened. In all three the old text stays, and there
// is exactly one prompt.
TEST_F(ToolRunTest, ResultFileThatCannotBeMadeOrWrittenKeepsTheText) {
    struct Case {
        const char* what;
        QString temp;
        QString told;
    };
    const Case cases[] = {
        {"the disk is full", QStringLiteral("/dev/full"), QStringLiteral("/dev/full: ")},
        {"no name", QString(), QStringLiteral("no temporary file could be made")},
        {"no folder", folder.file(QStringLiteral("gone/dnc1.TMP")), QStringLiteral("gone/dnc1.TMP: ")},
    };
    // Enough text that the full disk is seen while writing, not only at the end.
    const QByteArray text = numberedLines(20000);
    for (const Case& c : cases) {
        setText(text);
        host.tempFile = [&c] { return c.temp; };
        prompts.clear();
        const ToolRunResult result = transformLines(host, LineMode::Resequence, 10, 10, true);
        EXPECT_FALSE(result.replaced) << c.what;
        EXPECT_EQ(editor().Text(), text) << c.what;
        EXPECT_FALSE(editor().CanUndo()) << c.what;
        ASSERT_EQ(prompts.seen().size(), 1u) << c.what;
        EXPECT_TRUE(prompts.lastText().contains(c.told)) << c.what << prompts.lastText().toStdString();
        EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("the text is unchanged"))) << c.what;
        EXPECT_TRUE(host.statusTexts.last().startsWith(QStringLiteral("Took "))) << c.what;
    }
}

// The count shown includes the empty line after the last line feed: 50 lines read "of 51" with a
// step of 1, and 1000 lines read "of 1001" with a step of 10. That last empty line gets no status
// of its own.
TEST_F(ToolRunTest, ProgressEveryLineBelowAHundredLinesElseEveryHundredthPart) {
    struct Case {
        int lines;
        int every;
    };
    for (const Case c : {Case{50, 1}, Case{1000, 10}}) {
        setText(numberedLines(c.lines));
        host.statusTexts.clear();
        transformLines(host, LineMode::TrimLines);
        QStringList expected;
        for (int i = c.every; i <= c.lines; i += c.every)
            expected << QStringLiteral("Line %1 of %2").arg(i).arg(c.lines + 1);
        QStringList lineTexts = host.statusTexts;
        // The closing time text is no line status, so it is taken off before the comparison.
        lineTexts.removeLast(); // "Took ..."
        EXPECT_EQ(lineTexts, expected) << c.lines;
    }
}

TEST_F(ToolRunTest, ReformatFollowsEveryLineAndShowsTheTopOfTheResult) {
    setKey("WordFormat0", QStringLiteral("4"));
    setKey("WordFormat6", QStringLiteral("1"));
    QByteArray text;
    for (int i = 1; i <= 250; ++i)
        text += "g01 x" + QByteArray::number(i) + ".5 f100.4\n";
    setText(text);
    editor().SetFirstVisibleLine(30);
    QList<int> shownAtProgress;
    host.onProgress = [&](double) { shownAtProgress << editor().FirstVisibleLine(); };

    const ToolRunResult result = formatAxisWords(host);

    ASSERT_TRUE(result.replaced);
    EXPECT_EQ(editor().GetLine(1), "G01 X1.500 F100");
    EXPECT_EQ(editor().GetLine(250), "G01 X250.500 F100");
    EXPECT_EQ(editor().LineCount(), 251);
    EXPECT_EQ(editor().FirstVisibleLine(), 1);
    // Bar at the start, at lines 100 and 200 (the window on that line), and at the end.
    EXPECT_EQ(host.calls.filter(QStringLiteral("progress")),
              (QStringList{"progress(0)", "progress(39)", "progress(79)", "progress(100)"}));
    // mid(1, 2) leaves out the calls at 0 and 100 percent, where the window does not follow a
    // line.
    EXPECT_EQ(shownAtProgress.mid(1, 2), (QList<int>{100, 200}));
    EXPECT_TRUE(host.statusTexts.isEmpty());
    EXPECT_EQ(host.calls.first(), QStringLiteral("disable(true)"));
    EXPECT_EQ(host.calls.last(), QStringLiteral("disable(false)"));
}

TEST_F(ToolRunTest, CancelledReformatGoesBackToTheLineShownBefore) {
    setKey("WordFormat0", QStringLiteral("4"));
    const QByteArray text = numberedLines(300);
    setText(text);
    editor().SetFirstVisibleLine(25);
    host.onProgress = [&](double percent) {
        if (percent > 0 && percent < 100)
            programState().toolCancelled = true;
    };
    const ToolRunResult result = formatAxisWords(host);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(editor().Text(), text);
    EXPECT_EQ(editor().FirstVisibleLine(), 25);
}

// These tools keep the line feed as it is, while the line runs above write CR LF. They return
// false and change nothing when the window is locked or empty, and they show no prompt in either
// case.
TEST_F(ToolRunTest, CapitalToolsReplaceTheTextAsOneUndoStepAndMarkTheWindowChanged) {
    struct Case {
        bool (*tool)(ToolRunHost&);
        QByteArray result;
    };
    const QByteArray text = "G01 x1.5 (Tool \xE9)\n";
    for (const Case& c :
         {Case{&capitalizeWindow, "G01 X1.5 (TOOL \xC9)\n"}, Case{&reverseCapsWindow, "g01 X1.5 (tOOL \xE9)\n"}}) {
        setText(text);
        EXPECT_FALSE(editors.isModified(0));
        EXPECT_TRUE(c.tool(host));
        EXPECT_EQ(editor().Text(), c.result);
        EXPECT_TRUE(editors.isModified(0));
        editor().Undo();
        EXPECT_EQ(editor().Text(), text);
        EXPECT_FALSE(editor().CanUndo());

        editors.txtTerm(0)->SetReadOnly(true);
        EXPECT_FALSE(c.tool(host));
        EXPECT_EQ(editor().Text(), text);
        // The lock must come off before the empty text is set, so that the next check fails for
        // emptiness and not for the lock.
        editors.txtTerm(0)->SetReadOnly(false);
        setText("");
        EXPECT_FALSE(c.tool(host));
        EXPECT_EQ(editor().TextLength(), 0);
    }
    EXPECT_TRUE(prompts.seen().empty());
}

} // namespace

// The time is rounded to two decimals and trailing zeros are left out: 1234.567 gives 1234.57, 2
// stays 2, and 0.004 becomes 0.
TEST(ToolRunTook, TheTimeTakenAlwaysReadsAsANumber) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "Took 0 secs..."}, {0.004, "Took 0 secs..."}, {0.5, "Took 0.5 secs..."},
        {2, "Took 2 secs..."}, {1.5, "Took 1.5 secs..."}, {1234.567, "Took 1234.57 secs..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tookText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}
