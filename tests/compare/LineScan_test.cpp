#include "compare/LineScan.h"

#include "foundation/FileLines.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

#include <random>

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
    // Longer ones put endings on and across the sixteen-byte steps of the search.
    std::vector<QByteArray> all(std::begin(inputs), std::end(inputs));
    std::mt19937 random(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', '*', ' '};
    for (int k = 0; k < 300; ++k) {
        QByteArray text;
        const int size = int(random() % 90);
        for (int c = 0; c < size; ++c)
            text += alphabet[random() % (random() % 3 == 0 ? 6 : 2)];
        all.push_back(text);
    }
    for (const QByteArray& input : all) {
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
