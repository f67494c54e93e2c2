// Printing the current editor window through the hidden print control, read back from the PDF it makes: the
// margin, the header, the colours on paper, and the window left as it was.
#include "EditorToolHost.h"
#include "editor/ui/EditorPrinting.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/Services.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// A program that is missing, runs past 60 seconds or ends with a nonzero exit code gives an empty
// string here. The helpers below then find no lines, words or page, so such a failure shows up in
// the expectations of the calling test.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The printed lines, trimmed, without the empty ones.
QStringList printedLines(const QString& pdf) {
    QStringList lines;
    // pdftotext ends a page with a form feed, so the split takes both characters; otherwise the
    // first line of a second page would carry the form feed of the page before.
    for (const QString& line : run("pdftotext", {"-layout", pdf, "-"}).split(QRegularExpression("[\n\f]")))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

struct Word {
    QString text;
    double xMin, xMax, yMin;
};

// The first word of every printed line, top to bottom, with its place in points.
QList<Word> firstWords(const QString& pdf) {
    static const QRegularExpression wordTag(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    QList<Word> words;
    for (const QString& line : run("pdftotext", {"-bbox", pdf, "-"}).split('\n')) {
        const auto m = wordTag.match(line);
        if (!m.hasMatch())
            continue;
        // The tag lists yMin before xMax while the struct has xMin, xMax, yMin, so captures 3 and
        // 2 are swapped on purpose.
        const Word word{m.captured(4), m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble()};
        // A word starts a new line when its top lies more than one point below the last kept word.
        // Tops of 72, 72 and 84 keep the first and third word. The tops begin again on a second
        // page, so this suits a print of one page.
        if (words.isEmpty() || word.yMin > words.back().yMin + 1)
            words << word;
    }
    return words;
}

// Whether any pixel of the first page has a clear colour (not black, grey or white).
bool hasColouredPixels(const QString& pdf, const QString& folder) {
    const QString prefix = folder + "/page";
    // pdftoppm adds the page number to the prefix, with a width that depends on the page count, so
    // the result is looked up by pattern instead of by a fixed name.
    run("pdftoppm", {"-r", "60", "-f", "1", "-l", "1", pdf, prefix});
    const QStringList pages = QDir(folder).entryList({"page*.ppm"});
    if (pages.isEmpty())
        return false;
    // The image is in memory before the page files are removed, and removing them keeps a later
    // call from reading the page of an earlier print.
    const QImage image(folder + "/" + pages.first());
    for (const QString& page : pages)
        QFile::remove(folder + "/" + page);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Greys have equal channels and a spread of 0, while pure red has 255. The limit of 80
            // lets faint tints pass as colourless.
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80)
                return true;
        }
    return false;
}

class EditorPrintingTest : public ::testing::Test {
protected:
    // The wall clock is fixed because the header prints the time. The printer of the hidden
    // control is sent to a PDF, and strong colours are set for all 26 blocks so that a print in
    // colour is easy to tell from a black one.
    EditorPrintingTest() {
        clock.setWall(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)));
        pdf = bench.folder.file("print.pdf");
        txtSendWindow.Printer().setOutputFormat(QPrinter::PdfFormat);
        txtSendWindow.Printer().setOutputFileName(pdf);
        ProgramState& st = programState();
        for (int i = 1; i <= 26; ++i)
            st.blockColours[i] = 0x0000FF; // red
        // The decimal text 65280 is 0x00FF00, pure green, so text outside the coloured words would
        // show as colour too.
        st.editorForeColor = "65280";
    }
    test::ToolBench bench;
    test::VirtualClock clock;
    platform::EditControl txtSendWindow;
    QString pdf;
};

TEST(PreparedPrintText, MarginAndHeaderInOnePiece) {
    // The expected date goes through the same locale call on the same moment, so the test holds
    // under whatever locale it runs.
    const QDateTime on(QDate(2026, 3, 14), QTime(9, 26, 53));
    const QByteArray date = QLocale().toString(on, QLocale::ShortFormat).toLatin1();
    const QByteArray title = platform::programTitle().toLatin1();
    // The margin goes before each line but not after a final line end: a margin of 1 turns
    // "A\n\nB\n" into " A\n \n B\n". Header lines take the line end of the first text line, and
    // the \xe3 marker line between header and text gets no margin.
    const struct {
        const char* name;
        QByteArray text;
        int margin;
        bool header;
        QByteArray expected;
    } cases[] = {
        {"no margin, no header", "G01\r\nX1", 0, false, "G01\r\nX1"},
        {"margin on every line, ends kept", "G01\r\nX1\nY2\rZ3", 2, false, "  G01\r\n  X1\n  Y2\r  Z3"},
        {"empty lines get the margin too", "A\n\nB\n", 1, false, " A\n \n B\n"},
        {"header with margin, marker alone", "G01\n", 3, true,
         "   " + title + "\n   Untitled1\n   Printed On - " + date + "\n\xe3\n   G01\n"},
        {"header ended as the text's first line", "G01\r\nX1\n", 0, true,
         title + "\r\nUntitled1\r\nPrinted On - " + date + "\r\n\xe3\r\nG01\r\nX1\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preparedPrintText(c.text, c.margin, c.header, "Untitled1", on), c.expected) << c.name;
}

TEST_F(EditorPrintingTest, MarginAndHeaderReachThePaper) {
    SaveSettingX("Settings", "PrintHeader", "1");
    SaveSettingX("Settings", "PadLeftMargin", "3");
    bench.editor().SetText("O1000\nG01 X10.\nM30\n");
    ASSERT_TRUE(printCurrentWindow(bench.editors, txtSendWindow, false));
    const QStringList lines = printedLines(pdf);
    // Three header lines, the marker and three program lines make seven.
    ASSERT_EQ(lines.size(), 7) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], platform::programTitle());
    EXPECT_EQ(lines[1], "Untitled1"); // the placeholder of an unnamed window
    EXPECT_EQ(lines[2], "Printed On - " + QLocale().toString(clock.wallNow(), QLocale::ShortFormat));
    EXPECT_EQ(lines[3], QString(QChar(0xE3))); // the end marker: on paper, but white
    EXPECT_EQ(lines[4], "O1000");

    // Every line but the marker starts three character widths to the right of it.
    const QList<Word> words = firstWords(pdf);
    ASSERT_EQ(words.size(), 7);
    const double markerX = words[3].xMin;
    // The width of the five characters of "O1000" gives one character width, which counts for the
    // other lines only because the font has a fixed pitch. If the word is 30 points wide, a
    // character is 6, and each line must start 18 points right of the marker, give or take 1.5.
    const double charWidth = (words[4].xMax - words[4].xMin) / 5; // "O1000"
    for (int i = 0; i < words.size(); ++i) {
        if (i == 3)
            continue;
        EXPECT_NEAR(words[i].xMin - markerX, 3 * charWidth, charWidth / 4) << words[i].text.toStdString();
    }
    // The title is escaped because it goes into a pattern, where a dot or bracket in it would
    // otherwise have a meaning of its own.
    EXPECT_TRUE(run("pdfinfo", {pdf})
                    .contains(QRegularExpression("Title:\\s+" +
                                                 QRegularExpression::escape(platform::programTitle() + " Untitled1"))));
    EXPECT_TRUE(bench.mainWindow.statusTexts.contains("Starting To Print..."));
    EXPECT_EQ(bench.mainWindow.findWindowHidden, 1);
    EXPECT_EQ(txtSendWindow.TextLength(), 0); // the print control is left empty
}

TEST_F(EditorPrintingTest, WithoutHeaderTheFirstPrintedLineIsTheWindowsFirstLine) {
    // The test saves no print settings, so it also pins the defaults: no header lines above the
    // program.
    bench.editor().SetText("O1000\nM30\n");
    ASSERT_TRUE(printCurrentWindow(bench.editors, txtSendWindow, true));
    EXPECT_EQ(printedLines(pdf), (QStringList{"O1000", "M30"}));
}

TEST_F(EditorPrintingTest, EmptyWindowPrintsNothingAndSaysNothing) {
    // An empty window is not an error: no PDF appears and no message is shown.
    printWindowSafely(bench.editors, txtSendWindow, false);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(bench.prompts.seen().empty());
}

TEST_F(EditorPrintingTest, ColourOnlyInColourWithColouringOn) {
    bench.editor().SetText("G01 X10. Y20. Z30.\nM30\n");
    const struct {
        bool inColour;
        bool colourize;
        bool coloured;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    // Colour needs both the print flag and the colouring option. The old PDF goes first, so that
    // each case is judged by the print it made itself.
    for (const auto& c : cases) {
        programState().colourizeBlocks = c.colourize;
        QFile::remove(pdf);
        ASSERT_TRUE(printCurrentWindow(bench.editors, txtSendWindow, c.inColour));
        EXPECT_EQ(hasColouredPixels(pdf, bench.folder.home()), c.coloured) << c.inColour << c.colourize;
        EXPECT_EQ(programState().colourizeBlocks, c.colourize); // as it was
    }
}

TEST_F(EditorPrintingTest, WindowKeepsItsScrollPositionAndUndoHistory) {
    QByteArray text;
    for (int i = 1; i <= 400; ++i)
        text += "N" + QByteArray::number(i) + " G01 X1.\n";
    bench.editor().SetText(text);
    bench.editor().SetSelection(1, 0, 1, 0);
    bench.editor().ReplaceLine(1, "N1 G00 X0.");
    bench.editor().SetFirstVisibleLine(120);
    ASSERT_TRUE(printCurrentWindow(bench.editors, txtSendWindow, false));
    EXPECT_EQ(bench.editor().FirstVisibleLine(), 120);
    EXPECT_TRUE(bench.editor().CanUndo());
    // A single undo must bring back the exact text as it was set, which shows that printing put no
    // step of its own on top of the replacement.
    bench.editor().Undo();
    EXPECT_EQ(bench.editor().Text(), text);
}

TEST_F(EditorPrintingTest, PrinterSettingsOfThePrintControlReachThePrint) {
    bench.editor().SetText("G01\n");
    txtSendWindow.Printer().setPageOrientation(QPageLayout::Landscape);
    ASSERT_TRUE(printCurrentWindow(bench.editors, txtSendWindow, false));
    const QRegularExpression size("Page size:\\s+([\\d.]+) x ([\\d.]+)");
    const auto m = size.match(run("pdfinfo", {pdf}));
    ASSERT_TRUE(m.hasMatch());
    // In landscape the first number, the width, is the larger one; A4 reads about 842 by 595.
    EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());
}

TEST_F(EditorPrintingTest, PrinterThatCannotPrintGivesTheErrorBox) {
    bench.editor().SetText("G01\n");
    // The folders on this path do not exist, so the printer cannot create its output file. The
    // failure must end in one critical message, with the print control emptied as after a good
    // print.
    txtSendWindow.Printer().setOutputFileName(bench.folder.file("no/such/folder/print.pdf"));
    printWindowSafely(bench.editors, txtSendWindow, false);
    ASSERT_EQ(bench.prompts.seen().size(), 1u);
    EXPECT_EQ(bench.prompts.seen().back().icon, platform::Icon::Critical);
    EXPECT_EQ(bench.prompts.seen().back().title, platform::programTitle());
    EXPECT_EQ(txtSendWindow.TextLength(), 0);
}

} // namespace
