#include "foundation/FileLines.h"

#include <gtest/gtest.h>

#include <QByteArrayList>

namespace lumvo {
namespace {

QByteArrayList viaForEach(const QByteArray& bytes) {
    QByteArrayList lines;
    forEachLine(bytes, [&](QByteArrayView line) { lines << line.toByteArray(); });
    return lines;
}

QByteArrayList viaIndex(const QByteArray& bytes) {
    QByteArrayList lines;
    const LineIndex index(bytes);
    for (qsizetype i = 0; i < index.count(); ++i)
        lines << index.line(bytes, i).toByteArray();
    return lines;
}

TEST(FileLines, EveryEndingEndsOneLineAndBothReadersAgree) {
    const struct {
        QByteArray bytes;
        QByteArrayList lines;
    } cases[] = {
        {"", {}},
        {"A", {"A"}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\rB\nC", {"A", "B", "C"}},
        {"A\n\r\nB", {"A", "", "B"}}, // LF, then CR LF: an empty line between
        {"A\r\rB", {"A", "", "B"}},   // two lone CRs
        {"A\n\rB", {"A", "", "B"}},   // LF CR is two endings, not one
        {"\r\n", {""}},
        {"A\r\n\r\n", {"A", ""}},
        {QByteArray("x\0y\r\n", 5), {QByteArray("x\0y", 3)}}, // bytes kept as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(viaForEach(c.bytes), c.lines) << c.bytes.toPercentEncoding().constData();
        EXPECT_EQ(viaIndex(c.bytes), c.lines) << c.bytes.toPercentEncoding().constData();
    }
}

} // namespace
} // namespace lumvo
