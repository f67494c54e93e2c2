#pragma once
// Appends to a QByteArray through a plain pointer: the copies and the report are built from millions of short
// pieces, where QByteArray::append's own bookkeeping per call outweighs the copying.

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstring>

namespace lumvo::compare {

class ByteAppender {
public:
    explicit ByteAppender(QByteArray& out, qsizetype expected = 0) : out_(out), used_(out.size()) {
        out_.resize(std::max(used_ + expected, used_ + 64));
    }
    ~ByteAppender() { finish(); }
    ByteAppender(const ByteAppender&) = delete;
    ByteAppender& operator=(const ByteAppender&) = delete;

    void append(const char* bytes, qsizetype size) {
        if (used_ + size > out_.size())
            grow(size);
        std::memcpy(out_.data() + used_, bytes, size_t(size));
        used_ += size;
    }
    void append(QByteArrayView bytes) { append(bytes.data(), bytes.size()); }
    // The array holds exactly what was appended; called by the destructor too.
    void finish() { out_.truncate(used_); }

private:
    void grow(qsizetype size) { out_.resize(std::max(out_.size() * 2, used_ + size)); }

    QByteArray& out_;
    qsizetype used_;
};

} // namespace lumvo::compare
