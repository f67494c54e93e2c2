// The pattern replace window on the real editing control offscreen: the result is one Undo step, a cancel and
// a failed write leave the text and the changed flag alone, and the temporary file does not stay.
#include "EditorToolHost.h"
#include "editor/ui/frmWildcards.h"
#include "foundation/ProgramState.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Each test types into the window's own boxes, presses its buttons and judges the outcome by the
// editor text, the changed flag and the last prompt.
class frmWildcardsTest : public ::testing::Test {
protected:
    // click() runs the button's handler before it returns, and the tests read the text and the
    // prompt right afterwards, so a whole run has to finish inside this call.
    void run(const QByteArray& pattern, const QByteArray& replacement) {
        window.Text1->setText(QString::fromLatin1(pattern));
        window.Text2->setText(QString::fromLatin1(replacement));
        window.Command1->click();
    }
    // A temp folder that does not exist gives an empty list too, so an empty result says only that
    // no temporary file is left behind.
    QStringList tempFiles() const {
        return QDir(bench.folder.home() + QStringLiteral("/temp"))
            .entryList({QStringLiteral("*.tmp"), QStringLiteral("*.TMP")}, QDir::Files);
    }
    test::ToolBench bench;
    // Built from bench.editors, so it has to stay below bench: members are constructed in this
    // order and destroyed in reverse, which ends the window before the editors it works on.
    frmWildcards window{bench.editors};
};

TEST_F(frmWildcardsTest, ResultIsOneUndoStepAndTheTemporaryFileGoes) {
    // Z120.500 and Z999.999 fit three characters, a dot and three characters; Z12.5 is too short,
    // hence two changes. The text has no final line ending, but the result gains one.
    const QByteArray text = "O1000\nX10. Z120.500 F100\nZ12.5\nG01 Z999.999";
    bench.editor().SetText(text);
    bench.editor().SetFirstVisibleLine(1);
    run("Z???.???", "Z1.000");
    EXPECT_EQ(bench.editor().Text(), "O1000\nX10. Z1.000 F100\nZ12.5\nG01 Z1.000\n");
    EXPECT_EQ(bench.prompts.lastText(), "2 Matched Entries Changed");
    EXPECT_TRUE(bench.editors.isModified(0));
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_FALSE(window.running());
    EXPECT_EQ(window.Command2->text(), "&Quit");
    EXPECT_TRUE(window.Command1->isEnabled());

    // A single Undo has to bring back both replacements and also the missing line ending at the
    // end.
    bench.editor().Undo();
    EXPECT_EQ(bench.editor().Text(), text);
}

TEST_F(frmWildcardsTest, DirectionsTakeTheCaretLineOnEitherSide) {
    const QByteArray text = "Z111.111\nZ222.222\nZ333.333\n";
    const struct {
        int option;
        QByteArray expected;
    } cases[] = {
        {0, "Z1.000\nZ1.000\nZ333.333\n"},
        {1, "Z111.111\nZ1.000\nZ1.000\n"},
        {2, "Z1.000\nZ1.000\nZ1.000\n"},
    };
    for (const auto& c : cases) {
        bench.editor().SetText(text);
        bench.editor().SetSelection(2, 3, 2, 3);
        window.optDirection[c.option]->setChecked(true);
        run("Z???.???", "Z1.000");
        EXPECT_EQ(bench.editor().Text(), c.expected) << c.option;
    }
}

TEST_F(frmWildcardsTest, NothingMatchedLeavesTheWindowAlone) {
    bench.editor().SetText("X1 Z12.5");
    run("Z???.???", "Z1.000");
    EXPECT_EQ(bench.prompts.lastText(), "Nothing Matched");
    EXPECT_EQ(bench.editor().Text(), "X1 Z12.5");
    EXPECT_FALSE(bench.editors.isModified(0));
    // This also relies on SetText leaving no Undo step of its own.
    EXPECT_FALSE(bench.editor().CanUndo());
}

TEST_F(frmWildcardsTest, EmptyPatternOrEmptyWindowDoesNothingAndSaysNothing) {
    bench.editor().SetText("Z111.111");
    run("", "Z1.000");
    bench.editor().SetText("");
    run("Z???.???", "Z1.000");
    // Checked once after both runs, because a prompt from either of them would still be in the
    // list.
    EXPECT_TRUE(bench.prompts.seen().empty());
}

TEST_F(frmWildcardsTest, CancelWritesNothingAndSaysSo) {
    QByteArray text;
    // Every line holds a match, so a run that got through would change the text. The 400000 lines
    // of 18 bytes make about 7 MB, to keep the run busy when the timer fires.
    for (int i = 0; i < 400000; ++i)
        text += "X1. Z120.500 F100\n";
    bench.editor().SetText(text);
    // The first breath of the event loop during the run brings the Cancel click.
    QTimer::singleShot(0, &window, [this] {
        EXPECT_TRUE(window.running());
        // The same button quits when the window is idle and cancels during a run; its caption
        // tells which.
        EXPECT_EQ(window.Command2->text(), "&Cancel");
        // With the start button and the pattern box locked, events handled in the middle of a run
        // cannot start a second one through them.
        EXPECT_FALSE(window.Command1->isEnabled());
        EXPECT_FALSE(window.Text1->isEnabled());
        window.Command2->click();
    });
    run("Z???.???", "Z1.000");
    EXPECT_EQ(bench.prompts.lastText(), "Cancelled - Nothing Was Changed");
    EXPECT_EQ(bench.editor().Text(), text);
    EXPECT_FALSE(bench.editors.isModified(0));
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(frmWildcardsTest, WriteFailureIsReportedAndTheTextStays) {
    bench.editor().SetText("Z111.111\n");
    window.setFileWriter([](const QString&, const QByteArray&, QString* error) {
        *error = QStringLiteral("No space left on device");
        return false;
    });
    run("Z???.???", "Z1.000");
    EXPECT_TRUE(bench.prompts.lastText().contains("No space left on device")) << bench.prompts.lastText().toStdString();
    EXPECT_TRUE(bench.prompts.lastText().endsWith("the text is unchanged.")) << bench.prompts.lastText().toStdString();
    EXPECT_EQ(bench.editor().Text(), "Z111.111\n");
    EXPECT_FALSE(bench.editors.isModified(0));
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(frmWildcardsTest, EscClosesWhenIdleAndF1AsksForItsTopic) {
    window.show();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&window, &f1);
    ASSERT_EQ(bench.mainWindow.helpKeys.size(), 1);
    EXPECT_EQ(bench.mainWindow.helpKeys[0].windowName, "frmWildcards");
    // reject() is what a QDialog calls on Esc; no run is under way here, so it closes the window.
    window.reject();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
