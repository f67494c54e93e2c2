#pragma once
// Bytes written as their decimal codes, for expectations about characters outside printable ASCII.

#include <QByteArray>

#include <initializer_list>

namespace lumvo::test {

inline QByteArray bytes(std::initializer_list<int> codes) {
    QByteArray b;
    for (int c : codes)
        b += char(c);
    return b;
}

} // namespace lumvo::test
