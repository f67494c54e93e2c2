// The lines of a program file in pieces of a bounded size, with the machine's line rules applied.
#include "support/TempProgramFolder.h"
#include "transmit/ProgramFileReader.h"
#include "transmit/ProgramLinePieces.h"

#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Reads a program file piece by piece under a size limit and compares the pieces with short texts
// that show where lines end and which are dropped. rules() builds the line rules of a case, and
// readAll() runs the reader to its end and gathers what came out into a Read. In the expected
// texts "/" stands between pieces, "|" marks an end of block and an empty piece shows as nothing.
// So "//G1|" is two empty pieces, then G1 with its end.
TextLineRules rules(bool strip, const char* ignore, bool blank) {
    TextLineRules r;
    r.stripSpaces = strip;
    r.ignoreBlock = ignore;
    r.stripBlankLines = blank;
    return r;
}

struct Read {
    QStringList pieces; // each piece's bytes, "|" after one followed by the end of block, "[dropped]"
    qsizetype longestRead = 0;
    QByteArray wire; // the pieces sent, with "|" for each end of block
    int endsOfBlock = 0;
    qint64 consumed = 0;
};

Read readAll(const QString& path, const TextLineRules& lineRules, qsizetype limit) {
    ProgramFileReader file;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(file.open(path, false));
    ProgramLinePieces lines(file, lineRules, limit);
    Read read;
    while (!lines.atEnd()) {
        const ProgramLinePieces::Piece piece = lines.next();
        // Measured on the bytes read, before the rules shorten them, and before the dropped check,
        // so the limit is also tested on lines that send nothing.
        read.longestRead = std::max(read.longestRead, piece.read.size());
        if (piece.dropped) {
            read.pieces << "[dropped]";
            continue;
        }
        const QByteArray sent = piece.bytes + (piece.endOfBlock ? "|" : "");
        read.pieces << QString::fromLatin1(sent);
        read.wire += sent;
        read.endsOfBlock += piece.endOfBlock ? 1 : 0;
    }
    // Taken after the last piece, when it must equal the file's size even if lines were dropped or
    // stripped.
    read.consumed = file.consumed();
    return read;
}

} // namespace

TEST(ProgramLinePieces, ALongLineComesInPiecesAndTheRulesStillSeeItWhole) {
    // With a limit of 4, "ABCDEFGHIJ" comes as ABCD, EFGH and IJ. An ignored line gives a single
    // "[dropped]" and none of its earlier pieces, so the text has to be looked for in the whole
    // line before its first piece is given out.
    const struct {
        const char* what;
        TextLineRules rules;
        qsizetype limit;
        QByteArray file;
        const char* pieces;
    } cases[] = {
        {"a line longer than the limit: the end of block after its last piece only", rules(false, "", false), 4,
         "ABCDEFGHIJ\nK", "ABCD/EFGH/IJ|/K|"},
        {"a line as long as the limit is one piece, whatever its line end", rules(false, "", false), 4,
         "ABCD\r\nEFGH\rIJKL\n", "ABCD|/EFGH|/IJKL|"},
        {"a file without a line end", rules(false, "", false), 4, "ABCDEFGHI", "ABCD/EFGH/I|"},
        {"empty lines keep their end of block", rules(false, "", false), 4, "\n\r\nA", "|/|/A|"},
        {"LF CR is two line ends", rules(false, "", false), 4, "A\n\rB", "A|/|/B|"},
        {"the ignore text after the first piece drops the whole line", rules(false, "(X)", false), 4,
         "G1 ABCDEF (X) G0\nG2\n", "[dropped]/G2|"},
        {"the ignore text across two pieces", rules(false, "CD", false), 3, "ABCDE\nG2\n", "[dropped]/G2|"},
        {"the ignore text as the strip leaves it, across two pieces", rules(true, "(X)", false), 4, "G1 (  X)\nG2\n",
         "[dropped]/G2|"},
        {"the ignore text in the next line drops only that one", rules(false, "(X)", false), 4, "ABCDEF\n(X)\nG2",
         "ABCD/EF|/[dropped]/G2|"},
        {"a long line the strip empties is blank, in however many pieces", rules(true, "", true), 4, "      \nG1\n",
         "//G1|"},
        {"without the blank-line strip it keeps its end of block", rules(true, "", false), 4, "      \nG1\n", "/|/G1|"},
        {"a long line that is not blank keeps it under the blank-line strip", rules(true, "", true), 4, "     X\n",
         "/X|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempProgramFolder folder;
        folder.write("part.nc", c.file);
        const Read read = readAll(folder.file("part.nc"), c.rules, c.limit);
        EXPECT_EQ(read.pieces.join("/"), QLatin1String(c.pieces));
        EXPECT_LE(read.longestRead, c.limit);
        EXPECT_EQ(read.consumed, c.file.size());
    }
}

TEST(ProgramLinePieces, AnyByteOfALongLineComesOutOnceAndInOrder) {
    // Every byte value but the line ends, over more than the reader's own pieces of the file, with the CR LF that
    // ends the line cut by them.
    QByteArray line;
    // The line is 196 607 bytes, one short of three blocks of 65 536, so its CR is the last byte
    // of the third block and the LF the first of the fourth. Since 7 and 256 share no factor, i *
    // 7 % 256 runs through all byte values.
    for (int i = 0; line.size() < 3 * 65536 - 1; ++i) {
        const char c = char(i * 7 % 256);
        if (c != '\r' && c != '\n')
            line += c;
    }
    test::TempProgramFolder folder;
    folder.write("part.nc", line + "\r\nM30");
    // The limits lie at one byte, just below and at the block size, and above the whole file,
    // where the line comes in one piece.
    for (const qsizetype limit : {qsizetype(1), qsizetype(7), qsizetype(65535), qsizetype(65536), qsizetype(1 << 20)}) {
        SCOPED_TRACE(limit);
        const Read read = readAll(folder.file("part.nc"), rules(false, "", false), limit);
        EXPECT_EQ(read.wire, line + "|M30|");
        EXPECT_LE(read.longestRead, limit);
        EXPECT_EQ(read.endsOfBlock, 2);
    }
}
