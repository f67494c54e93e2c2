#pragma once
// Whether two files hold the same bytes, told without the comparer (the pop-up "Compare File" command and
// the received-file synchroniser ask it), and the comparer's availability.

#include <QString>

#include <functional>

namespace lumvo::compare {

// How the two files are read: first rest bytes, then pieces reads of piece bytes (rest + pieces * piece is
// the size). Ten pieces; a hundred above 300000 bytes; a thousand above 3000000 bytes. At most 1001 reads
// per file whatever its size, never the whole file at once.
struct IdenticalReadPlan {
    qint64 rest = 0;
    int pieces = 10;
    qint64 piece = 0;
};
IdenticalReadPlan identicalReadPlan(qint64 size);

// True when both files have the same length and the same bytes; false when either cannot be opened or read.
// Nothing is written. onRead, when given, hears the size of every read of the first file (for tests).
bool filesAreIdentical(const QString& first, const QString& second, const std::function<void(qint64)>& onRead = {});

// The comparer is part of this program, so there is never anything to fetch or copy before a compare.
inline void ensureFCAvailable() {}

} // namespace lumvo::compare
