#include "compare/LineScan.h"

#include "foundation/FileLines.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

namespace lumvo::compare {
namespace {

QByteArrayList scanned(QByteArrayView bytes) {
    QByteArrayList lines;
    scanLines(bytes, [&](QByteArrayView line) { lines << line.toByteArray(); });
    return lines;
}

// The compare's splitting must give every reader the same lines as the rest of the program, or line n of a
// copy would not be line n of its original.
TEST(ScanLines, SplitsAsEveryOtherReader) {
    const QByteArray inputs[] = {"",         "A",           "A\r\nB\r\n",  "A\nB",           "A\rB\r",
                                 "\r\n\r\n", "\n\r",        "\r\r\n\n",    "A\r\n\rB\n\r\n", "no ending\r\nlast",
                                 "\r",       "A\n\nB\r\rC", "A\r\nB\rC\nD"};
    for (const QByteArray& input : inputs) {
        QByteArrayList expected;
        forEachLine(input, [&](QByteArrayView line) { expected << line.toByteArray(); });
        EXPECT_EQ(scanned(input), expected) << input.toPercentEncoding().constData();

        std::vector<qsizetype> starts;
        scanLines(input, [&](QByteArrayView line) { starts.push_back(line.data() - input.constData()); });
        starts.push_back(input.size());
        const LineIndex index(input);
        ASSERT_EQ(qsizetype(starts.size()) - 1, index.count());
        for (qsizetype i = 0; i < index.count(); ++i)
            EXPECT_EQ(lineBetween(input, starts[size_t(i)], starts[size_t(i) + 1]), index.line(input, i));
    }
}

} // namespace
} // namespace lumvo::compare
