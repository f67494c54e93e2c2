#include "foundation/FileLines.h"

#include <QFile>

namespace lumvo {

LineIndex::LineIndex(QByteArrayView bytes) {
    const char* p = bytes.data();
    forEachLine(bytes, [&](QByteArrayView line) { starts_.push_back(line.data() - p); });
    starts_.push_back(bytes.size());
}

QByteArrayView LineIndex::line(QByteArrayView bytes, qsizetype i) const {
    const qint64 start = starts_[size_t(i)];
    qint64 end = starts_[size_t(i) + 1];
    // The text never holds CR or LF, so at most one ending (CR LF, CR or LF) sits before the next start.
    if (end > start && bytes[end - 1] == '\n')
        --end;
    if (end > start && bytes[end - 1] == '\r')
        --end;
    return bytes.sliced(start, end - start);
}

bool readFileBytes(const QString& path, QByteArray& bytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace lumvo
