#include "transmit/BlockCheck.h"

namespace lumvo {

void padEmptyBlock(QByteArray& block) {
    int sum = blockwise::STX + blockwise::ETB;
    for (const char c : block) {
        if (sum > 32)
            break;
        sum += static_cast<unsigned char>(c);
    }
    if (sum < 32)
        block.append(' ');
}

void appendBlockCheck(QByteArray& block) {
    QByteArray frame;
    frame.reserve(block.size() + 3);
    frame.append(blockwise::STX).append(block).append(blockwise::ETB);
    unsigned char check = 0;
    for (const char c : frame)
        check ^= static_cast<unsigned char>(c);
    frame.append(char(check == 0 ? 0x80 : check));
    block = frame;
}

QList<QByteArray> blockwiseLines(const QByteArray& data) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(data.mid(start, i - start));
        if (c == '\r' && i + 1 < data.size() && data.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < data.size())
        lines.append(data.mid(start));
    return lines;
}

} // namespace lumvo
