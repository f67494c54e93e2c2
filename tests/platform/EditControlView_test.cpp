// What the control shows and prints: colouring by address letter, and printing to PDF.
#include "platform/ui/EditControl.h"

#include "support/TempProgramFolder.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <array>

using lumvo::platform::EditControl;
using Sci = QsciScintillaBase;

namespace {

// Styles live in the widget and are what it paints: read them there.
long message(const EditControl& edit, unsigned int message, unsigned long wParam) {
    return qobject_cast<QsciScintillaBase*>(edit.widget())->SendScintilla(message, wParam);
}

// The position is a byte offset into the text. Text that has not been painted yet reads as style
// 0, the same as text outside any word.
int styleAt(const EditControl& edit, int position) {
    return int(message(edit, Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
}

// Scintilla keeps colours with red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
int styleColour(const EditControl& edit, int style) {
    return int(message(edit, Sci::SCI_STYLEGETFORE, static_cast<unsigned long>(style)));
}

// Gives each letter its own grey, from 0x010101 for A to 0x1A1A1A for Z, so a colour read back
// tells which letter it came from. Equal channels read the same in either byte order, and all are
// too dark to count as red or blue in the printing tests.
std::array<int, 26> distinctColours() {
    std::array<int, 26> colours{};
    for (int i = 0; i < 26; ++i)
        colours[size_t(i)] = 0x010101 * (i + 1);
    return colours;
}

// Style 0 is left for text outside any word, so letters begin at 1: A is 1, G is 7 and Z is 26. A
// colour array begins at 0, which is why its index is the style minus one.
constexpr int styleOf(char letter) {
    return 1 + (letter - 'A');
}

} // namespace

TEST(EditControlColouring, WordsTakeTheStyleOfTheirFirstUpperCaseLetter) {
    EditControl edit;
    edit.widget()->resize(600, 200);
    //                        0123456789012345678901234567890
    const QByteArray text = "G01 X1.5 g01 5 N10G01X2. (CUT)\n";
    edit.SetText(text);
    edit.widget()->grab(); // styling happens as the control paints

    // Both ends of a word are checked, so the style must cover its digits and point too. In
    // N10G01X2. the style changes at 15, 18 and 21 without a space between. The lower-case g at 9,
    // the bare 5 at 13 and the brackets stay at 0.
    const std::vector<std::pair<int, int>> expected = {
        {0, styleOf('G')},
        {2, styleOf('G')},
        {3, 0},
        {4, styleOf('X')},
        {7, styleOf('X')},
        {9, 0},
        {13, 0},
        {15, styleOf('N')},
        {18, styleOf('G')},
        {21, styleOf('X')},
        {23, styleOf('X')},
        {24, 0},
        {25, 0},
        {26, styleOf('C')},
        {29, 0},
    };
    for (const auto& [position, style] : expected)
        EXPECT_EQ(styleAt(edit, position), style) << "at " << position << " ('" << text[position] << "')";
}

TEST(EditControlColouring, OnlyThePaintedLinesAreStyled) {
    EditControl edit;
    edit.widget()->resize(600, 200);
    QByteArray text;
    for (int i = 1; i <= 5000; ++i)
        text += "N" + QByteArray::number(i) + " G01 X" + QByteArray::number(i) + "\n";
    edit.SetText(text);
    edit.widget()->grab();
    // Scintilla counts lines from zero, so 3999 is the 4000th line. It begins with N, so a 0 there
    // can only mean it has not been styled yet.
    const int line4000 = int(message(edit, Sci::SCI_POSITIONFROMLINE, 3999UL));
    EXPECT_EQ(styleAt(edit, 0), styleOf('N'));
    EXPECT_EQ(styleAt(edit, line4000), 0);

    edit.SetFirstVisibleLine(4000);
    edit.widget()->grab();
    EXPECT_EQ(styleAt(edit, line4000), styleOf('N'));
}

TEST(EditControlColouring, ColoursFollowTheSettingsHighlightAndTools) {
    EditControl edit;
    edit.SetForeColor(0x00FF00);
    edit.SetBlockColours(distinctColours(), 0x808080);
    // G is the seventh letter, so its entry is 7 times 0x010101. The second argument of
    // SetBlockColours is the colour of style 0.
    EXPECT_EQ(styleColour(edit, styleOf('G')), 0x070707);
    EXPECT_EQ(styleColour(edit, 0), 0x808080);

    // Colouring off, or a tool rewriting the text: every word shows the control's own colour.
    edit.SetHighlight(false);
    EXPECT_EQ(styleColour(edit, styleOf('G')), 0x00FF00);
    EXPECT_EQ(styleColour(edit, 0), 0x00FF00);
    edit.SetHighlight(true);
    edit.SetToolRunning(true);
    EXPECT_EQ(styleColour(edit, styleOf('G')), 0x00FF00);
    edit.SetToolRunning(false);
    // The block colours return without being set again, so the control must keep them while a tool
    // runs.
    EXPECT_EQ(styleColour(edit, styleOf('G')), 0x070707);

    // New colours from the settings dialog take effect at once.
    auto colours = distinctColours();
    colours[size_t(styleOf('G') - 1)] = 0x0000FF;
    edit.SetBlockColours(colours, 0x808080);
    EXPECT_EQ(styleColour(edit, styleOf('G')), 0x0000FF);

    // A new font keeps the colours.
    edit.SetFontSize(14);
    EXPECT_EQ(styleColour(edit, styleOf('G')), 0x0000FF);
    EXPECT_EQ(message(edit, Sci::SCI_STYLEGETSIZE, static_cast<unsigned long>(styleOf('G'))), 14);
}

TEST(EditControlColouring, DisableAndEnableKeepTheFontAndColours) {
    EditControl edit;
    edit.SetForeColor(0x00FF00);
    edit.SetBackColor(0x102030);
    edit.SetFontSize(13);
    edit.SetBlockColours(distinctColours(), 0x808080);
    edit.SetText("G01 X1.\r\n");
    // Disabling comes first, so the second pass also shows that enabling does not reset what was
    // set before.
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "enabled again" : "disabled");
        edit.SetEnabled(enabled);
        for (const int style : {int(Sci::STYLE_DEFAULT), 0, styleOf('G')}) {
            SCOPED_TRACE(style);
            EXPECT_EQ(message(edit, Sci::SCI_STYLEGETBACK, static_cast<unsigned long>(style)), 0x102030);
            EXPECT_EQ(message(edit, Sci::SCI_STYLEGETSIZE, static_cast<unsigned long>(style)), 13);
        }
        // The default style keeps the control's own colour while the letter keeps its block
        // colour; neither may overwrite the other.
        EXPECT_EQ(styleColour(edit, Sci::STYLE_DEFAULT), 0x00FF00);
        EXPECT_EQ(styleColour(edit, styleOf('G')), 0x070707);
    }
}

// ---- printing ----

namespace {

// Gives the program's standard output, or an empty string when it cannot start, runs over a minute
// or ends with a non-zero code. A program that prints nothing gives the same empty string, so
// callers have to check the result in their own way.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Pages count from 1. The page height travels with each word because the lower limit is measured
// from the bottom edge, while both y values are measured from the top.
struct WordBox {
    int page;
    double yMin, yMax;
    double pageHeight;
};

// Word positions of every page, from pdftotext's bounding-box output (in points from the page top).
std::vector<WordBox> wordBoxes(const QString& pdf) {
    const QString html = run("pdftotext", {"-bbox", pdf, "-"});
    std::vector<WordBox> boxes;
    int page = 0;
    double height = 0;
    static const QRegularExpression pageTag(R"re(<page width="[\d.]+" height="([\d.]+)">)re");
    static const QRegularExpression wordTag(
        R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">)re");
    for (const QString& line : html.split('\n')) {
        // A page's tag comes before its words, so the number and height last seen belong to each
        // word that follows.
        if (const auto m = pageTag.match(line); m.hasMatch()) {
            ++page;
            height = m.captured(1).toDouble();
        } else if (const auto w = wordTag.match(line); w.hasMatch()) {
            boxes.push_back({page, w.captured(1).toDouble(), w.captured(2).toDouble(), height});
        }
    }
    return boxes;
}

} // namespace

TEST(EditControlPrinting, PrintsEveryLineInsideTheHeaderAndFooterSpace) {
    lumvo::test::TempProgramFolder folder;
    const QByteArray program = lumvo::test::fixture("EditControl/bracket.nc");
    ASSERT_FALSE(program.isEmpty());
    QByteArray text;
    // Eight copies make the text long enough to need a second page, which is checked below.
    for (int copy = 0; copy < 8; ++copy)
        text += program;

    EditControl edit;
    edit.SetText(text);
    edit.SetFontName("DejaVu Sans Mono");
    edit.SetFontSize(10);
    edit.SetPrintJobName("lumvo bracket.nc");
    edit.SetPrintMargins(100, 90);
    std::vector<int> pages;
    QObject::connect(&edit, &EditControl::PrintPage, [&](int page, int& header, int& footer) {
        // The margins arrive by reference, holding the values given to SetPrintMargins, and what
        // the handler leaves in them is used for that page. It runs inside PrintText, so the page
        // list is complete when that returns.
        pages.push_back(page);
        EXPECT_EQ(header, 100);
        EXPECT_EQ(footer, 90);
        header = 144; // the handler has the last word on every page
        footer = 144;
    });
    const QString pdf = folder.file("print.pdf");
    edit.Printer().setOutputFormat(QPrinter::PdfFormat);
    edit.Printer().setOutputFileName(pdf);
    QString error;
    ASSERT_TRUE(edit.PrintText(&error)) << error.toStdString();

    const QString printed = run("pdftotext", {"-layout", pdf, "-"});
    ASSERT_FALSE(printed.isEmpty()) << "pdftotext gave nothing";
    QStringList printedLines;
    // pdftotext ends a page with a form feed, so that splits lines as well. Blank lines and outer
    // spaces are dropped on both sides, since the layout may add them. Comparing whole lists then
    // catches a line lost, repeated or moved at a page break.
    for (const QString& line : printed.split(QRegularExpression("[\n\f]")))
        if (!line.trimmed().isEmpty())
            printedLines << line.trimmed();
    QStringList programLines;
    for (const QByteArray& line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            programLines << QString::fromLatin1(line.trimmed());
    EXPECT_EQ(printedLines, programLines);

    const auto boxes = wordBoxes(pdf);
    ASSERT_FALSE(boxes.empty());
    // Boxes are in page order, so the last one carries the number of the last page with words on
    // it.
    const int pageCount = boxes.back().page;
    EXPECT_GE(pageCount, 2);
    EXPECT_EQ(pages.size(), size_t(pageCount));
    for (const auto& box : boxes) {
        EXPECT_GE(box.yMin, 144.0) << "page " << box.page;
        // On a page 842 points high, for example, no word may reach below 698. With the original
        // margin of 90 the limit would be 752, so this also shows that the handler's value was
        // used.
        EXPECT_LE(box.yMax, box.pageHeight - 144.0) << "page " << box.page;
    }
    // The print job name becomes the title of the PDF; pdfinfo pads the label with spaces.
    EXPECT_TRUE(run("pdfinfo", {pdf}).contains(QRegularExpression("Title:\\s+lumvo bracket.nc")));

    // Printing leaves the text, its undo state and its colours as they were.
    EXPECT_EQ(edit.Text(), text);
    EXPECT_FALSE(edit.CanUndo());
}

TEST(EditControlPrinting, AnEmptyTextPrintsNothingAndSaysSo) {
    lumvo::test::TempProgramFolder folder;
    EditControl edit;
    int pages = 0;
    QObject::connect(&edit, &EditControl::PrintPage, [&](int, int&, int&) { ++pages; });
    edit.Printer().setOutputFormat(QPrinter::PdfFormat);
    edit.Printer().setOutputFileName(folder.file("empty.pdf"));
    QString error;
    // The refusal has to come before the first page signal and before the output file is created,
    // as the checks below require.
    EXPECT_FALSE(edit.PrintText(&error));
    EXPECT_EQ(error, "There is nothing to print.");
    EXPECT_EQ(pages, 0);
    EXPECT_FALSE(QFile::exists(folder.file("empty.pdf")));
}

namespace {

// Pixels of the first printed page, rendered from the PDF.
QImage firstPage(const QString& pdf) {
    // With -singlefile, pdftoppm adds only .png to the base name, without a page number. A failed
    // conversion shows up as a null image, which the caller checks for.
    const QString base = pdf + "-page";
    run("pdftoppm", {"-r", "40", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, base});
    return QImage(base + ".png");
}

// A null image has no rows and counts as 0, so test for it first, or a check for no pixels would
// pass on nothing.
int countPixels(const QImage& image, bool (*wanted)(QColor)) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += wanted(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// The limits leave out greys, whose channels are equal, and edge pixels blended halfway with
// white, such as 255, 128, 128.
bool isRed(QColor c) {
    return c.red() > 150 && c.green() < 110 && c.blue() < 110;
}
bool isBlue(QColor c) {
    return c.blue() > 150 && c.red() < 110 && c.green() < 110;
}

} // namespace

TEST(EditControlPrinting, BlockColoursOnPaperWithABlackHeaderAboveItsMarker) {
    lumvo::test::TempProgramFolder folder;
    EditControl edit;
    auto colours = distinctColours();
    for (char letter : {'L', 'P', 'C'})
        colours[size_t(styleOf(letter) - 1)] = 0x0000FF; // red
    colours[size_t(styleOf('G') - 1)] = 0xFF0000;        // blue
    // Style 0 is red as well, so L words, P words and the dash would all show red if the header
    // kept its screen colours. Below the marker there are only G words, so blue can come from
    // nowhere else.
    edit.SetBlockColours(colours, 0x0000FF);
    edit.SetFontSize(16);
    edit.SetText("LUMVO\nPrinted On - LATER\n\xe3\nGGGG GGGG GGGG\nGGGG GGGG GGGG\n");
    edit.SetPrintHeaderMarker(0xe3);
    edit.Printer().setOutputFormat(QPrinter::PdfFormat);

    struct Case {
        const char* name;
        bool inColour, highlight;
        bool expectBlue;
    };
    // Blue is expected only when colour printing and highlighting are both on; the other two cases
    // switch off one each.
    for (const Case& c : {Case{"colour", true, true, true}, Case{"black and white", false, true, false},
                          Case{"colouring off", true, false, false}}) {
        SCOPED_TRACE(c.name);
        edit.SetPrintInColour(c.inColour);
        edit.SetHighlight(c.highlight);
        const QString pdf = folder.file(QString("print-%1.pdf").arg(c.name).replace(' ', '-'));
        edit.Printer().setOutputFileName(pdf);
        ASSERT_TRUE(edit.PrintText());
        const QImage page = firstPage(pdf);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(countPixels(page, isRed), 0); // the header's words print black
        // Only presence is compared, since the exact number of pixels depends on the rendering.
        EXPECT_EQ(countPixels(page, isBlue) > 0, c.expectBlue);
    }
    // The screen colours come back after printing.
    edit.SetHighlight(true);
    // The last case left highlighting off, so it is switched on again before reading. L must then
    // be red, not the black used for the header on paper.
    EXPECT_EQ(styleColour(edit, styleOf('L')), 0x0000FF);
}
