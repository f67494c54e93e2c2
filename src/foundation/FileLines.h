#pragma once
// The one way files are cut into lines wherever a program is read line by line (the compare's trimmed
// copies, its comparer and its grids, the program split): CR LF, a lone CR and a lone LF each end a line.
// A last line without an ending still counts; an ending at the very end of the file opens no further line.
// Readers that must agree on line numbers (line n of a trimmed copy is line n of its original) rely on this.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace lumvo {

// Where each line of a block of bytes starts; the bytes stay with the caller. Eight bytes per line.
class LineIndex {
public:
    LineIndex() = default;
    explicit LineIndex(QByteArrayView bytes);

    qsizetype count() const { return starts_.empty() ? 0 : qsizetype(starts_.size()) - 1; }
    // Line i (0-based) of the bytes the index was built on, without its ending.
    QByteArrayView line(QByteArrayView bytes, qsizetype i) const;

private:
    std::vector<qint64> starts_; // count() + 1 entries: the last is the end of the bytes
};

// Calls f(QByteArrayView line) for every line of bytes, in order.
template <typename F> void forEachLine(QByteArrayView bytes, F&& f) {
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c != '\n' && c != '\r')
            continue;
        f(QByteArrayView(p + start, i - start));
        if (c == '\r' && i + 1 < n && p[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        f(QByteArrayView(p + start, n - start));
}

// A whole file's bytes; false with a readable error when it cannot be opened or read.
bool readFileBytes(const QString& path, QByteArray& bytes, QString* error = nullptr);

} // namespace lumvo
