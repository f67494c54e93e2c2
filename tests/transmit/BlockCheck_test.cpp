// The blockwise frames, checked against frames worked out by hand from the protocol's rules, and the line
// ends that split a file into blocks.
#include "transmit/BlockCheck.h"

#include <gtest/gtest.h>

using namespace lumvo;

namespace {

QByteArray framed(QByteArray line) {
    padEmptyBlock(line);
    appendBlockCheck(line);
    return line;
}

} // namespace

TEST(BlockCheck, LinesBecomeFramesWithPadAndCheck) {
    const struct {
        const char* what;
        QByteArray line;
        QByteArray frame;
    } cases[] = {
        {"plain line", "abc", QByteArray::fromHex("026162631775")},
        {"check of 0 goes out as 128", "AT", QByteArray::fromHex("0241541780")},
        {"too light: padded", QByteArray(1, '\x01'), QByteArray::fromHex("0201201734")},
        {"sum exactly 32: not padded", QByteArray(1, '\x07'), QByteArray::fromHex("02071712")},
        {"empty: padded", "", QByteArray::fromHex("02201735")},
        {"high bytes count whole", "\xE9", QByteArray::fromHex("02E917FC")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framed(c.line).toHex(' '), c.frame.toHex(' ')) << c.what;
}

TEST(BlockCheck, EveryLineEndEndsABlock) {
    const struct {
        const char* what;
        QByteArray data;
        QList<QByteArray> lines;
    } cases[] = {
        {"CR LF", "G1\r\nG2\r\n", {"G1", "G2"}},
        {"lone CR", "G1\rG2\r", {"G1", "G2"}},
        {"lone LF", "G1\nG2\nM30", {"G1", "G2", "M30"}},
        {"empty lines stay", "G1\r\n\r\n\nG2", {"G1", "", "", "G2"}},
        {"LF CR is two ends", "G1\n\rG2", {"G1", "", "G2"}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blockwiseLines(c.data), c.lines) << c.what;
}
