// Transfer data in the debug text box: the display modes, the best end of block and the size cap.
#include "foundation/ProgramState.h"
#include "seriallink/ui/TransferDisplay.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Text with NULs in it.
QString latin(const char* bytes, int size) {
    return QString::fromLatin1(bytes, size);
}

} // namespace

TEST(TransferDisplay, TheDebugTerminalRendersEachMode) {
    const struct {
        int mode;
        QString piece;
        QString shown;
    } cases[] = {
        {0, "A\tB\r\n", "A<9=HT>B<13=CR><10=LF>"},
        {1, latin("A\0B", 3), "A<NUL>B"},
        {2, "G01\r\n", "   \\CR\\LF"},
        {2, latin("A\0", 2), latin(" \0", 2)},
        {3, "N10G01\r", "N10G01\r\n"},
        {3, latin("N1\n\0", 4), "N1\r\n<NUL>"},
        {4, "G1\r ", "<G=71><1=49><13=CR><32=SPACE>"},
    };
    for (const auto& c : cases) {
        bool bestEobOn = false;
        EXPECT_EQ(renderDebugText(c.piece, 1, c.mode, bestEobOn, false), c.shown) << c.mode;
        EXPECT_EQ(bestEobOn, c.mode == 3);
    }
}

TEST(TransferDisplay, OutsideTheTerminalDataShowAsTheyCameOrWithTheBestEndOfBlock) {
    const struct {
        bool bestEob;
        bool binary;
        QString shown;
    } cases[] = {
        {false, false, latin("N1\n\r\0", 5)}, {true, false, latin("N1\r\n\0", 5)}, {true, true, latin("N1\n\r\0", 5)}};
    for (const auto& c : cases) {
        bool bestEobOn = c.bestEob;
        EXPECT_EQ(renderDebugText(latin("N1\n\r\0", 5), 2, 0, bestEobOn, c.binary), c.shown);
    }
}

TEST(TransferDisplay, BestEndOfBlockCollapsesTheLongestRunOfBlankLinesOnce) {
    const QString crLf = "\r\n";
    const struct {
        QString piece;
        QString shown;
    } cases[] = {
        {"A\n\r\rB\n\r", "A\r\nB\r\n"},
        {"A\rB\r", "A\r\nB\r\n"},
        {"A" + crLf.repeated(6) + "B", "A" + crLf.repeated(2) + "B"},
        {"A" + crLf.repeated(7) + "B", "A" + crLf.repeated(3) + "B"},
        {"A" + crLf.repeated(2) + "B", "A" + crLf + "B"},
        {"A" + crLf.repeated(3) + "B" + crLf.repeated(2) + "C", "A" + crLf + "B" + crLf.repeated(2) + "C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bestEob(c.piece), c.shown) << c.piece.toStdString();
}

TEST(TransferDisplay, ABoxOverTheCapLosesItsFirstCharactersBeforeTheNextPiece) {
    const QString justOver = QString(4096, 'a') + QString(debugBoxCap - 4096 + 1, 'b');
    const QString farOver = QString(14000, 'a') + QString(debugBoxCap, 'b'); // after pieces from a fast line
    const struct {
        QString before;
        QString after;
    } cases[] = {
        {justOver, justOver.mid(4096) + "N1\nN2"},
        {farOver, QString(debugBoxCap, 'b') + "N1\nN2"},
        {"N0\n", "N0\nN1\nN2"},
    };
    for (const auto& c : cases) {
        QPlainTextEdit box;
        box.setPlainText(c.before);
        appendCapped(box, "N1\r\nN2");
        EXPECT_EQ(box.toPlainText(), c.after);
    }
}

// What the box shows is always the latest part of what came, in one piece: a piece cut to its end replaces what
// the box held, which would otherwise stand next to it with the cut-out bytes missing between them.
TEST(TransferDisplay, AHugePieceShowsOnlyItsEnd) {
    for (const QString& before : {QString(), QStringLiteral("N1 G01 X1.5\nN2 G01 X2.5\n")}) {
        QPlainTextEdit box;
        box.setPlainText(before);
        programState().transferMode = 2;
        programState().showBestEob = false;
        formatDebugText(box, "START" + QByteArray(100000, 'x') + "END", false);
        EXPECT_EQ(box.toPlainText(), QString(debugBoxCut - 3, QLatin1Char('x')) + "END");
    }
}
