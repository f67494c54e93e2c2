/*
 * Compares two files byte for byte by reading both in step, stopping at the first difference.
 * Unequal lengths are settled before any read.
 */
#include "compare/modFileCompareStuff.h"

#include <QByteArray>
#include <QFile>

namespace lumvo::compare {

IdenticalReadPlan identicalReadPlan(qint64 size) {
    IdenticalReadPlan plan;
    plan.pieces = size > 3000000 ? 1000 : size > 300000 ? 100 : 10;
    // 1000007 bytes give 100 pieces of 10000 and a rest of 7. Below ten bytes the rest is the
    // whole file and the pieces are empty.
    plan.rest = size % plan.pieces;
    plan.piece = (size - plan.rest) / plan.pieces;
    return plan;
}

bool filesAreIdentical(const QString& first, const QString& second, const std::function<void(qint64)>& onRead) {
    QFile a(first);
    QFile b(second);
    if (!a.exists() || !b.exists() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = a.size();
    if (size != b.size())
        return false;
    const IdenticalReadPlan plan = identicalReadPlan(size);
    const auto samePart = [&](qint64 length) {
        if (onRead)
            onRead(length);
        const QByteArray x = a.read(length);
        const QByteArray y = b.read(length);
        // Without the length checks, two equally short reads would pass as equal.
        return x.size() == length && y.size() == length && x == y;
    };
    if (!samePart(plan.rest))
        return false;
    for (int i = 0; i < plan.pieces; ++i) {
        if (!samePart(plan.piece))
            return false;
    }
    return true;
}

} // namespace lumvo::compare
