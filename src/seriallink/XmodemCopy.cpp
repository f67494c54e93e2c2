/*
 * Builds a padded copy of a program file, with header and trailer codes around it, whose length is
 * a whole number of XMODEM blocks. The source is copied block by block, and its remainder goes out
 * together with the trailer and the padding. The pad count depends only on the three lengths, so
 * it must be given the same header and trailer that are written.
 */
#include "seriallink/XmodemCopy.h"

#include "machines/ControlCodeList.h"

#include <QFile>

namespace lumvo {

int xmodemPadCode(const QString& stored) {
    bool ok = false;
    const int code = stored.trimmed().toInt(&ok);
    // Only a character code is of use as padding; other numbers count as not converting.
    return ok && code >= 0 && code <= 255 ? code : 32;
}

QByteArray xmodemCodes(const QString& codeList) {
    QByteArray out;
    for (const ControlCodeStep& step : parseControlCodes(codeList))
        if (step.kind == ControlCodeStep::Kind::Bytes)
            out += step.bytes;
    return out;
}

bool xmodemNeedsCopy(qint64 fileLength, qsizetype headerLength, qsizetype trailerLength) {
    return headerLength > 0 || trailerLength > 0 || fileLength % xmodemBlock != 0;
}

int xmodemPadCount(qint64 fileLength, qsizetype headerLength, qsizetype trailerLength) {
    // Only remainders matter: header 10, trailer 5 and file 300 give 10 + 5 + 44 = 59, so 69 pad
    // characters complete 384 bytes, three blocks.
    const qint64 rest = (headerLength + trailerLength + fileLength % xmodemBlock) % xmodemBlock;
    return rest == 0 ? 0 : int(xmodemBlock - rest);
}

std::optional<QString> writeXmodemCopy(const QString& source, const QString& copy, const QByteArray& header,
                                       const QByteArray& trailer, char pad,
                                       const std::function<void(int percent)>& progress) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QFile::remove(copy);
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    const auto fail = [&out](const QString& error) -> std::optional<QString> {
        out.close();
        out.remove();
        return error;
    };
    // The length is taken once and fixes both the loop and the padding; a source that shrinks
    // meanwhile gives a short read and fails.
    const qint64 length = in.size();
    const qint64 blocks = length / xmodemBlock;
    if (!header.isEmpty() && out.write(header) != header.size())
        return fail(out.errorString());
    // A source shorter than one block skips this loop, so progress is not called and nothing is
    // divided by zero.
    for (qint64 done = 1; done <= blocks; ++done) {
        const QByteArray block = in.read(xmodemBlock);
        if (block.size() != xmodemBlock)
            return fail(in.errorString());
        if (out.write(block) != block.size())
            return fail(out.errorString());
        if (progress)
            progress(int(100 * done / blocks));
    }
    const QByteArray rest = in.read(length % xmodemBlock);
    if (rest.size() != length % xmodemBlock)
        return fail(in.errorString());
    const QByteArray tail = rest + trailer + QByteArray(xmodemPadCount(length, header.size(), trailer.size()), pad);
    // Flushing here brings out a write error still held in the buffer while the partial copy can
    // be removed.
    if (out.write(tail) != tail.size() || !out.flush())
        return fail(out.errorString());
    return std::nullopt;
}

} // namespace lumvo
