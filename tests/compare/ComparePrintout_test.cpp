/*
 * Checks the printed form of a comparison, from a single padded column up to the finished PDF. The
 * lower tests build a CompareResult by hand, let writePrintFile() turn it into a text file and
 * read that back line by line. The last test drives the real window by mouse clicks, prints to PDF
 * and reads the text out again with pdftotext, so it needs that program on the test machine.
 */
#include "compare/ComparePrintout.h"

#include "compare/CompareResult.h"
#include "compare/ui/frmFileCompare.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/ui/EditControl.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace lumvo::compare {
namespace {

// The three lengths lie just below, at and above the column width of 30, where padout() changes
// from filling to cutting.
const QByteArray chars29 = QByteArray(29, 'a');
const QByteArray chars30 = QByteArray(30, 'b');
const QByteArray chars40 = QByteArray(30, 'c') + QByteArray(10, 'd');

// Left: four rows (29, 30 and 40 characters, an empty one), the 30-character row differing; right: two rows.
CompareResult sample(bool anyChange = true) {
    CompareResult result;
    // The two line ends at the close give a fourth, empty line.
    result.grids[0].setFile(chars29 + "\n" + chars30 + "\n" + chars40 + "\n\n");
    for (int line = 0; line < 4; ++line)
        result.grids[0].appendLine(line, anyChange && line == 1 ? colourDifferent : colourUnchanged);
    result.grids[1].setFile("G1 X2\nM30\n");
    result.grids[1].appendLine(0);
    result.grids[1].appendLine(1);
    return result;
}

QStringList printed(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
    QStringList lines = QString::fromLatin1(bytes).split("\r\n");
    // Every line ends in CR LF, so the split leaves one empty piece after the last line, which is
    // not a row. For an empty file it is the only piece, and the list comes back empty.
    lines.removeLast();
    return lines;
}

// The two titles stand over their columns: a left column takes 33 characters and the mark between
// the columns 6, so the right one starts after 39, which is 13 for "ORIGINAL FILE" plus 26 spaces.
const QStringList header(const char* kind) {
    return {"  ",
            " [Lumvo]",
            "File Compare Between :-",
            "Original File : /nc/O1.nc",
            "Modified File : /nc/O1.rcv",
            kind,
            "17.12.26 09:30",
            "  ",
            "ORIGINAL FILE" + QString(20 + 6, ' ') + "MODIFIED FILE" + QString(20, ' '),
            "  "};
}

TEST(ComparePrintout, PadoutFillsOrCutsToThreeMoreThanTheWidth) {
    EXPECT_EQ(padout(30, chars29), chars29 + "    ");
    // Text of exactly 30 characters already gets the dots although nothing is cut from it; only
    // shorter text is filled with spaces.
    EXPECT_EQ(padout(30, chars30), chars30 + "...");
    EXPECT_EQ(padout(30, chars40), QByteArray(30, 'c') + "...");
    EXPECT_EQ(padout(30, ""), QString(33, ' '));
}

TEST(ComparePrintout, ThePrintFileHoldsTheHeaderAndTheRowsAsAsked) {
    test::TempProgramFolder folder;
    const QString blank = QString(33, ' ');
    struct Case {
        const char* what;
        CompareResult result;
        bool wholeFile;
        int stopAfterRow; // 0: no stop
        QStringList rows;
        PrintFileOutcome outcome;
    };
    // The 29 characters are filled to 33, then comes the mark " ==   " for an unchanged row. "G1
    // X2" has 5 characters, so 28 spaces fill the right column to 33 as well.
    const QString row1 = chars29 + "     ==   G1 X2" + QString(28, ' ');
    const QString row2 = chars30 + "... xx   M30" + QString(30, ' ');
    // The right file has only two lines, so from the third row on its column is blank, but still
    // at full width.
    const QString row3 = QByteArray(30, 'c') + "... ==   " + blank;
    const QString row4 = blank + " ==   " + blank;
    const Case cases[] = {
        {"whole file", sample(), true, 0, {row1, row2, row3, row4}, PrintFileOutcome::Written},
        {"changes only", sample(), false, 0, {row2}, PrintFileOutcome::Written},
        {"changes only, none", sample(false), false, 0, {}, PrintFileOutcome::Written},
        {"stopped after the second row", sample(), true, 2, {row1, row2}, PrintFileOutcome::Stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintoutRequest request{c.wholeFile, "Lumvo", "/nc/O1.nc", "/nc/O1.rcv", "17.12.26 09:30"};
        int row = 0;
        // The stop question is asked once a row has been written: with stopAfterRow 2 it answers
        // yes on the second call, and both rows are in the file. With 0 it never does, since the
        // count starts at 1.
        const PrintFileOutcome outcome = writePrintFile(
            folder.file("print.tmp"), c.result, request, [&] { return ++row == c.stopAfterRow; }, {}, nullptr);
        EXPECT_EQ(outcome, c.outcome);
        // The bar at each line end makes a difference in trailing spaces visible when the check
        // fails.
        EXPECT_EQ(printed(folder.file("print.tmp")).join("|\n").toStdString(),
                  (header(c.wholeFile ? "Full Side By Side" : "Showing Only Changes To Files") + c.rows)
                      .join("|\n")
                      .toStdString());
    }
    // Without a comparison (grids holding only their header rows) there is nothing to print.
    EXPECT_FALSE(hasComparison(CompareResult()));
    // An empty result still counts as Written and leaves an empty file without even the header,
    // replacing what the cases above wrote to the same path.
    EXPECT_EQ(writePrintFile(folder.file("print.tmp"), CompareResult(), {}, {}, {}, nullptr),
              PrintFileOutcome::Written);
    EXPECT_TRUE(printed(folder.file("print.tmp")).isEmpty());
}

TEST(ComparePrintout, ProgressAtEveryHundredthRowAndAFileThatCannotBeWritten) {
    test::TempProgramFolder folder;
    CompareResult result;
    QByteArray text;
    for (int i = 0; i < 250; ++i)
        text += "G0\n";
    for (CompareGrid& grid : result.grids) {
        grid.setFile(text);
        for (int line = 0; line < 250; ++line)
            grid.appendLine(line);
    }
    QList<qsizetype> rows;
    writePrintFile(
        folder.file("print.tmp"), result, {}, {}, [&](qsizetype row, qsizetype) { rows << row; }, nullptr);
    // 250 rows report at 100 and 200; the end of the file brings no further report.
    EXPECT_EQ(rows, QList<qsizetype>({100, 200}));
    QString error;
    // Opening a file for writing does not create missing folders, so this path fails at the open.
    EXPECT_EQ(writePrintFile(folder.file("no/such/folder/print.tmp"), result, {}, {}, {}, &error),
              PrintFileOutcome::Failed);
    EXPECT_FALSE(error.isEmpty());
}

// The operator's clicks: a tab of the window, then Print.
void clickTabThenPrint(frmFileCompare& w, int tab) {
    QTabBar* bar = w.SSTab1->tabBar();
    const QPointF at = bar->tabRect(tab).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // A release event lists the buttons still held down, which is none once the left one is
        // up, so the two events differ in that argument.
        QMouseEvent click(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &click);
    }
    // ASSERT returns from this helper only; the caller goes on, and its own checks then show what
    // did not happen.
    ASSERT_EQ(w.SSTab1->currentIndex(), tab);
    ASSERT_TRUE(w.cmdPrint->isEnabled());
    w.cmdPrint->click();
}

TEST(ComparePrintout, PrintFromEitherTabPrintsTheComparisonAndBeforeACompareSaysThereIsNothing) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow main;
    platform::EditControl printer; // the main window's hidden print control
    // Output to a PDF file needs no printer on the test machine.
    printer.Printer().setOutputFormat(QPrinter::PdfFormat);

    frmFileCompare w;
    w.resize(640, 420);
    w.show();
    w.setPrintControl(&printer);
    const QString early = folder.file("early.pdf");
    printer.Printer().setOutputFileName(early);
    // Nothing has been compared yet, so neither the PDF nor the temporary print file may appear.
    clickTabThenPrint(w, 1);
    EXPECT_EQ(w.lblStat0->text(), " Nothing To Print: Compare Two Files First");
    EXPECT_FALSE(QFile::exists(early));
    EXPECT_FALSE(QFile::exists(folder.file("~~tempprint~~.tmp")));
    EXPECT_FALSE(w.cmdUpdate->isEnabled());

    folder.write("O1.nc", "G0 X0\nG1 X1\nG1 X2\nM30\n");
    folder.write("O1.rcv", "G0 X0\nG1 X5\nG1 X2\nM30\n");
    // comparePending() compares the files named by these two settings, so they are stored before
    // the call.
    SaveSettingX("Settings", "FileCompare1", folder.file("O1.nc"));
    SaveSettingX("Settings", "FileCompare2", folder.file("O1.rcv"));
    programState().dialogResult = "~";
    w.comparePending();

    for (const int tab : {1, 0}) {
        SCOPED_TRACE(tab);
        // Each tab prints to its own file, so a PDF left by the first round cannot satisfy the
        // second.
        const QString pdf = folder.file(QString("compare-%1.pdf").arg(tab));
        printer.Printer().setOutputFileName(pdf);
        clickTabThenPrint(w, tab);
        EXPECT_EQ(w.lblStat0->text(), " Printed To " + pdf);

        QProcess text;
        // The layout option keeps both columns of a row on one text line, and the final dash sends
        // the text to standard output.
        text.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split('\n');
        EXPECT_TRUE(lines.contains("File Compare Between :-")) << lines.join('\n').toStdString();
        QStringList changed;
        for (const QString& line : lines)
            if (line.contains(" xx "))
                changed << line.simplified();
        // simplified() shrinks the column padding to single spaces. Only the second line of the
        // two files differs, so just one row carries the xx mark.
        EXPECT_EQ(changed, QStringList{"G1 X1 xx G1 X5"});
        EXPECT_TRUE(w.cmdUpdate->isEnabled());
        EXPECT_EQ(w.cmdQuit->text(), "&Quit");
    }
    EXPECT_TRUE(prompts.seen().empty());
}

} // namespace
} // namespace lumvo::compare
