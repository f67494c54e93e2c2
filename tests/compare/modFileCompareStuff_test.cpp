/*
 * Checks the byte comparison of two files and the sizes of the reads it reports through its
 * callback. Each case compares equal files first, then changes the last byte and expects the same
 * number of reads with the opposite answer. Differing lengths and missing files must also give
 * false.
 */
#include "compare/modFileCompareStuff.h"

#include "support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace lumvo::compare {
namespace {

TEST(FilesAreIdentical, ReadsInPiecesAndFindsTheLastByte) {
    const struct {
        qint64 size;
        qint64 rest;
        int pieces;
        qint64 piece;
    } cases[] = {
        {300000, 0, 10, 30000}, {300001, 1, 100, 3000}, {25, 5, 10, 2}, {3000001, 1, 1000, 3000}, {0, 0, 10, 0},
    };
    test::TempProgramFolder folder;
    for (const auto& c : cases) {
        QByteArray bytes(c.size, 'a');
        // The pattern repeats every 23 bytes, which does not divide 3000 or 30000, so neighbouring
        // pieces differ in content.
        for (qint64 i = 0; i < c.size; ++i)
            bytes[i] = char('a' + i % 23);
        folder.write("one", bytes);
        folder.write("two", bytes);
        std::vector<qint64> reads;
        EXPECT_TRUE(filesAreIdentical(folder.file("one"), folder.file("two"), [&](qint64 n) { reads.push_back(n); }))
            << c.size;
        std::vector<qint64> expected(size_t(c.pieces), c.piece);
        // The remainder is read first and reported even when it is 0. For 300001 bytes that is 1,
        // then 100 reads of 3000.
        expected.insert(expected.begin(), c.rest);
        EXPECT_EQ(reads, expected) << c.size;

        if (c.size == 0)
            continue;
        QByteArray last = bytes;
        // The pattern runs from a to w, so Z differs from whatever byte stood here.
        last[c.size - 1] = 'Z';
        folder.write("two", last);
        reads.clear();
        EXPECT_FALSE(filesAreIdentical(folder.file("one"), folder.file("two"), [&](qint64 n) { reads.push_back(n); }))
            << c.size;
        EXPECT_EQ(reads.size(), expected.size()) << c.size; // found in the last piece
    }
}

TEST(FilesAreIdentical, LengthsAndMissingFiles) {
    test::TempProgramFolder folder;
    folder.write("a", "ABC");
    folder.write("b", "ABCD");
    folder.write("c", "ABD");
    EXPECT_FALSE(filesAreIdentical(folder.file("a"), folder.file("b")));
    EXPECT_FALSE(filesAreIdentical(folder.file("a"), folder.file("c")));
    EXPECT_FALSE(filesAreIdentical(folder.file("a"), folder.file("missing")));
    // Comparing must not create the file it failed to find.
    EXPECT_FALSE(QFile::exists(folder.file("missing")));
    EXPECT_FALSE(filesAreIdentical(folder.file("missing"), folder.file("a")));
}

} // namespace
} // namespace lumvo::compare
