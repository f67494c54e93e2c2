// The axis transformation run on the real editing control and editor windows offscreen: one undo step, the
// zero-amount question, cancel, a calculation error, line ends, and the run's own window kept through a tab
// switch or a close.
#include "ToolWindowFixture.h"

#include "nctools/ui/AxisRun.h"

#include <QFile>

using namespace lumvo;
using namespace lumvo::nctools;
using namespace std::chrono_literals;
using platform::Answer;

namespace {

// The tool window as the run drives it, recorded.
struct RecordingAxisWindow final : AxisRunWindow {
    void setWindowShown(bool shown) override { calls << (shown ? "show" : "hide"); }
    void setRunning(bool running) override { calls << (running ? "running" : "idle"); }
    // Progress goes to the hook and not into the call list, so the expected lists don't depend on
    // how many reports a run makes. The hook runs inside runAxisTransform, which lets a test
    // cancel, switch or close in the middle of a run.
    void showRunProgress(double percent) override {
        if (onProgress)
            onProgress(percent);
    }
    QStringList calls;
    std::function<void(double)> onProgress;
};

class AxisRunTest : public test::ToolWindowTest {
protected:
    // Settings that multiply each line's F word and write a whole number: with "1.1", F1500
    // becomes F1650.
    static AxisSettings feedTimes(const char* amount) {
        AxisSettings s;
        s.letters = "F";
        s.op = AxisOperator::Multiply;
        s.amount = QString::fromLatin1(amount);
        s.integerOutput = true;
        return s;
    }
    // A second editor window showing a program file; it becomes the current one.
    platform::EditControl& openSecondWindow(const QByteArray& text) {
        // The name is fixed, so a second call within one test would overwrite the first file.
        const QString path = folder.file(QStringLiteral("second.nc"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing flushes the bytes to disk before the editor opens the same path.
        file.close();
        EXPECT_TRUE(editors.openFileInNewWindow(path));
        return editor();
    }
    RecordingAxisWindow window;
};

TEST_F(AxisRunTest, ResultIsOneUndoStepAndTheToolWindowIsLockedOnlyDuringTheRun) {
    setText("G01 X10 F1500\n  F1500 (FEED F2000)\n");
    EXPECT_EQ(runAxisTransform(host, window, feedTimes("1.1")), AxisRunEnd::Replaced);
    // The second line loses its indent, the F2000 inside the comment is left alone, and both line
    // ends turn from \n into \r\n.
    EXPECT_EQ(editor().Text(), "G01 X10 F1650\r\nF1650 (FEED F2000)\r\n");
    // An amount other than zero raises no question, so no hide and show come before the run.
    EXPECT_EQ(window.calls, (QStringList{"running", "idle"}));
    EXPECT_TRUE(editors.isModified(0));
    EXPECT_FALSE(programState().toolRunning);
    EXPECT_TRUE(host.statusTexts.contains(QStringLiteral("Transforming now...")));
    EXPECT_TRUE(host.statusTexts.last().startsWith(QStringLiteral("Took ")));
    EXPECT_TRUE(host.statusTexts.last().endsWith(QStringLiteral("secs...")));
    EXPECT_FALSE(host.calls.contains(QStringLiteral("disable(true)"))) << "the main window stays usable";
    // One Undo must bring back the old line ends and the indent as well. That nothing is left to
    // undo afterwards shows that the run made a single step and that setText left none.
    editor().Undo();
    EXPECT_EQ(editor().Text(), "G01 X10 F1500\n  F1500 (FEED F2000)\n");
    EXPECT_FALSE(editor().CanUndo());
    editor().Redo();
    EXPECT_EQ(editor().Text(), "G01 X10 F1650\r\nF1650 (FEED F2000)\r\n");
}

TEST_F(AxisRunTest, ZeroAmountIsAskedAboutWithTheToolWindowHidden) {
    struct Case {
        const char* what;
        AxisOperator op;
        Answer answer;
        AxisRunEnd end;
        QByteArray text;
    } const cases[] = {
        {"No keeps the text", AxisOperator::Add, Answer::No, AxisRunEnd::Declined, "X1.5\n"},
        {"Yes reformats", AxisOperator::Add, Answer::Yes, AxisRunEnd::Replaced, "X1.50\r\n"},
        {"Mirror with 0 typed is asked too", AxisOperator::Mirror, Answer::Yes, AxisRunEnd::Replaced, "X-1.50\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setText("X1.5\n");
        // The window and the prompts belong to the fixture and outlive a loop pass, so the records
        // of the previous case have to go first.
        window.calls.clear();
        prompts.clear();
        AxisSettings s;
        s.letters = "X";
        s.op = c.op;
        s.amount = QStringLiteral("0");
        s.leading = 1;
        // One digit before the point and two after it turn 1.5 into 1.50, so a run with amount 0
        // still changes the text. Mirror gives -1.50 whatever the amount, yet the question is
        // asked there too.
        s.trailing = 2;
        prompts.answer(c.answer);
        EXPECT_EQ(runAxisTransform(host, window, s), c.end);
        EXPECT_EQ(editor().Text(), c.text);
        ASSERT_EQ(prompts.texts(), QStringList{"The Transformation Amount Is Zero - Ok To Carry On ?"});
        // Only the first two calls are compared, because an accepted question is followed by the
        // calls of the run itself.
        EXPECT_EQ(window.calls.mid(0, 2), (QStringList{"hide", "show"}));
    }
}

// A program of several megabytes: the result, put back a piece at a time, is exact, one undo step and one redo.
TEST_F(AxisRunTest, ALargeProgramComesBackWholeAsOneUndoStep) {
    // Twelve bytes a line make 3.6 million bytes; the result has thirteen a line because of the
    // added \r.
    const QByteArray program = QByteArray("G01 X1 F100\n").repeated(300000);
    setText(program);
    EXPECT_EQ(runAxisTransform(host, window, feedTimes("1.1")), AxisRunEnd::Replaced);
    const QByteArray expected = QByteArray("G01 X1 F110\r\n").repeated(300000);
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of text, as EXPECT_EQ
    // would.
    EXPECT_TRUE(editor().Text() == expected);
    // The empty rest after the last line end counts as a line, hence one more than 300000.
    EXPECT_EQ(editor().LineCount(), 300001);
    EXPECT_TRUE(editors.isModified(0));
    editor().Undo();
    EXPECT_TRUE(editor().Text() == program);
    EXPECT_FALSE(editor().CanUndo());
    editor().Redo();
    EXPECT_TRUE(editor().Text() == expected);
}

TEST_F(AxisRunTest, CancelInTheMiddleKeepsTheTextAndReportsTheTime) {
    // The only F word stands on the last line, after many others, so progress reports arrive
    // before it and a finished run would leave F200.
    const QByteArray text = numberedLines(300) + "F100\n";
    setText(text);
    window.onProgress = [&](double percent) {
        if (percent >= 50 && percent < 100) {
            // The fake clock moves once for each report in this range. A total of exactly 1.25
            // seconds therefore also shows that no second report below 100 percent followed the
            // cancel.
            clock.advance(1250ms);
            programState().toolCancelled = true;
        }
    };
    EXPECT_EQ(runAxisTransform(host, window, feedTimes("2")), AxisRunEnd::Cancelled);
    EXPECT_EQ(editor().Text(), text);
    EXPECT_FALSE(editor().CanUndo());
    EXPECT_EQ(host.statusTexts.last(), QStringLiteral("Took 1.25secs..."));
    EXPECT_EQ(window.calls.last(), QStringLiteral("idle"));
}

TEST_F(AxisRunTest, CalculationErrorKeepsTheTextAndHidesTheToolWindow) {
    for (const char* bad : {"X-", "X1-2", "X1.2.3"}) {
        SCOPED_TRACE(bad);
        // The faulty word stands on the second line, after a good one. The unchanged text shows
        // that a result already worked out for the first line is dropped too.
        const QByteArray text = QByteArray("G01 X1\n") + bad + "\nX3\n";
        setText(text);
        prompts.clear();
        window.calls.clear();
        AxisSettings s;
        s.letters = "X";
        s.amount = QStringLiteral("1");
        s.leading = 1;
        s.trailing = 1;
        EXPECT_EQ(runAxisTransform(host, window, s), AxisRunEnd::Failed);
        EXPECT_EQ(editor().Text(), text);
        EXPECT_EQ(prompts.texts(), QStringList{"Error Calculating"});
        // The tool window is hidden while the run still counts as running and is not shown again,
        // but the run must still end with "idle" so that the window is unlocked.
        EXPECT_EQ(window.calls, (QStringList{"running", "hide", "idle"}));
        EXPECT_FALSE(programState().toolRunning);
    }
}

TEST_F(AxisRunTest, LineEnds) {
    // A last line without a line end gets one, while a rest of nothing but spaces after the last
    // line end adds no line. Empty lines at the start or in the middle are kept.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"F1\n\n", "F2\r\n\r\n"}, {"F1\n", "F2\r\n"}, {"F1", "F2\r\n"}, {"F1\n   ", "F2\r\n"}, {"\nF1\n", "\r\nF2\r\n"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in.constData());
        setText(in);
        runAxisTransform(host, window, feedTimes("2"));
        EXPECT_EQ(editor().Text(), out);
    }
}

TEST_F(AxisRunTest, ATabSwitchDuringTheRunStillFinishesOnTheRunsWindow) {
    setText("F1\n");
    // The reference is taken before the run, since editor() returns the second window after the
    // switch.
    platform::EditControl& first = editor();
    first.SetText(numberedLines(200) + "F10\n");
    platform::EditControl* second = nullptr;
    window.onProgress = [&](double percent) {
        // The test on the pointer opens the second window once, at the first report that lies
        // truly inside the run; later reports leave it alone.
        if (!second && percent > 0 && percent < 100)
            second = &openSecondWindow("F5\n");
    };
    EXPECT_EQ(runAxisTransform(host, window, feedTimes("3")), AxisRunEnd::Replaced);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(&editor(), second);
    EXPECT_TRUE(first.Text().endsWith("F30\r\n"));
    // A run that followed the current window would have turned F5 into F15.
    EXPECT_EQ(second->Text(), "F5\n");
    EXPECT_TRUE(editors.isModified(0));
}

TEST_F(AxisRunTest, ClosingTheRunsWindowDuringTheRunEndsItAsCancelledAndWritesNowhere) {
    setText("F7\n");
    // The second window is current when the run starts, so it is the one that the run belongs to
    // and that the hook closes.
    openSecondWindow(numberedLines(200) + "F10\n");
    prompts.setDefaultAnswer(Answer::No); // a save question on close, if any
    bool closed = false;
    window.onProgress = [&](double percent) {
        if (!closed && percent > 0 && percent < 100) {
            // Set before the close, so that no further report can close the remaining window as
            // well.
            closed = true;
            editors.closeMyFile();
        }
    };
    EXPECT_EQ(runAxisTransform(host, window, feedTimes("3")), AxisRunEnd::Cancelled);
    ASSERT_TRUE(closed);
    // F21 here would mean that the result had gone to the window that was left.
    EXPECT_EQ(editors.txtTerm(0)->Text(), "F7\n");
    EXPECT_FALSE(programState().toolRunning);
    EXPECT_EQ(window.calls.last(), QStringLiteral("idle"));
}

} // namespace
