// The blockwise frames, checked against frames worked out by hand from the protocol's rules, whole and from a
// line that comes in pieces.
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
    for (const auto& c : cases) {
        EXPECT_EQ(framed(c.line).toHex(' '), c.frame.toHex(' ')) << c.what;
        // A byte at a time, as a line too long to hold comes.
        BlockCheckOf check;
        for (const char byte : c.line)
            check.add(QByteArray(1, byte));
        EXPECT_EQ((QByteArray(1, blockwise::STX) + c.line + check.frameEnd()).toHex(' '), c.frame.toHex(' ')) << c.what;
    }
}
