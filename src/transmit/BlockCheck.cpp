/*
 * Builds the same frame in two ways: a whole block goes through padEmptyBlock and then
 * appendBlockCheck, in that order, while BlockCheckOf gathers both sums piece by piece.
 */
#include "transmit/BlockCheck.h"

namespace lumvo {

void padEmptyBlock(QByteArray& block) {
    int sum = blockwise::STX + blockwise::ETB;
    for (const char c : block) {
        if (sum > 32)
            break;
        sum += static_cast<unsigned char>(c);
    }
    // STX and ETB make 25, so a lone byte 6 (31) gets the space and a lone byte 7 (32) does not.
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

void BlockCheckOf::add(const QByteArray& bytes) {
    for (const char c : bytes) {
        check_ ^= static_cast<unsigned char>(c);
        // Stopping past 32 keeps the sum from overflowing on a long line.
        if (sum_ <= 32)
            sum_ += static_cast<unsigned char>(c);
    }
}

QByteArray BlockCheckOf::frameEnd() const {
    QByteArray end;
    unsigned char check = check_;
    if (sum_ < 32) {
        end.append(' ');
        check ^= ' ';
    }
    end.append(blockwise::ETB);
    check ^= static_cast<unsigned char>(blockwise::ETB);
    end.append(char(check == 0 ? 0x80 : check));
    return end;
}

} // namespace lumvo
