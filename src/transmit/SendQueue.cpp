/*
 * Moves a list of files and their counts between the machine's settings section, a queue file and
 * what the operator types. Both stores use the same numbered keys, built by key(); settings are
 * written through one SettingsBatch, queue files through an atomic write. Counts travel as text,
 * and leadingCount turns them into numbers for typedCount and countLessOne. The functions share no
 * state: the caller holds the list and passes it in.
 */
#include "transmit/SendQueue.h"

#include "foundation/ValueReaders.h"
#include "foundation/modIniStorage.h"
#include "platform/IniFile.h"

#include <limits>

namespace lumvo {

namespace {

QString key(const char* name, int index) {
    return QLatin1String(name) + QString::number(index);
}

} // namespace

LeadingCount leadingCount(const QString& text) {
    QString t = text;
    // Blanks inside the number go too, so "1 2" is read as 12.
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('\t'));
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    const auto digit = [&](qsizetype at) {
        return at < t.size() && t[at] >= QLatin1Char('0') && t[at] <= QLatin1Char('9');
    };
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    qint64 whole = 0;
    bool nonZero = false;
    for (; digit(i); ++i) {
        const int d = t[i].unicode() - '0';
        // The test comes before the multiplication, so nothing overflows: at 922337203685477580 a
        // 7 gives exactly the 64-bit maximum, while an 8 sets the clamp, and further digits leave
        // it there.
        whole = whole > (top - d) / 10 ? top : whole * 10 + d;
        nonZero = nonZero || d != 0;
    }
    // Digits after the point only decide whether the number is above zero: "0.5" keeps whole at 0
    // but sets nonZero, "0.0" does not.
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        for (++i; digit(i); ++i)
            nonZero = nonZero || t[i] != QLatin1Char('0');
    }
    LeadingCount count;
    count.whole = negative ? -whole : whole;
    count.aboveZero = !negative && nonZero;
    return count;
}

std::optional<QString> typedCount(const QString& answer) {
    if (answer.isEmpty())
        return std::nullopt;
    const LeadingCount count = leadingCount(answer);
    return count.aboveZero ? QString::number(count.whole) : QStringLiteral("1");
}

QString queueFileCount(const QString& stored) {
    QString digits;
    for (const QChar c : stored)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

int queueLoopCount(const QString& stored) {
    const auto value = wholeTextRounded(stored);
    // The 1 replaces only text that fails to convert; a converted 0 stays 0.
    return value ? int(*value) : 1;
}

QString countLessOne(const QString& count) {
    const qint64 value = leadingCount(count).whole;
    return QString::number(value == std::numeric_limits<qint64>::min() ? value : value - 1);
}

QList<QueueEntry> readMachineQueue(const QString& section) {
    QList<QueueEntry> entries;
    for (int k = 1; k <= maxQueueEntries; ++k) {
        const QString path = GetSettingX(section, key("Queue", k), QString());
        if (path.isEmpty())
            break;
        entries.append({path, GetSettingX(section, key("Qty", k), QStringLiteral("1"))});
    }
    return entries;
}

QString machineQueueRepeat(const QString& section) {
    return GetSettingX(section, QStringLiteral("QueueRepeat"), QStringLiteral("1"));
}

bool storeMachineQueue(const QString& section, const QList<QueueEntry>& entries, int queueType) {
    SettingsBatch batch;
    // All 50 slots are written, unused ones empty, because readMachineQueue stops at the first
    // empty path: when a list of 5 shrinks to 3, an old Queue4 left in place could come back after
    // a later, longer list.
    for (int i = 1; i <= maxQueueEntries; ++i) {
        const bool used = i <= entries.size();
        batch.SaveSettingX(section, key("Queue", i), used ? entries[i - 1].path : QString());
        batch.SaveSettingX(section, key("Qty", i), used ? entries[i - 1].count : QString());
    }
    batch.SaveSettingX(section, QStringLiteral("QueueType"), QString::number(queueType));
    return batch.commit();
}

QByteArray queueFileText(const QList<QueueEntry>& entries, const QString& loopCount) {
    QString text = QStringLiteral("[Queue]\r\n");
    int i = 0;
    for (const QueueEntry& entry : entries) {
        ++i;
        text += key("Queue", i) + QLatin1Char('=') + entry.path.trimmed() + QStringLiteral("\r\n");
        text += key("Qty", i) + QLatin1Char('=') + entry.count.trimmed() + QStringLiteral("\r\n");
    }
    text += QStringLiteral("QueueRepeat=") + loopCount + QStringLiteral("\r\n");
    return text.toUtf8();
}

QueueFile readQueueFile(const QString& path) {
    QueueFile file;
    for (int k = 1; k <= maxQueueEntries; ++k) {
        const QString entry = readIniFileValue(QStringLiteral("Queue"), key("Queue", k), path);
        if (entry.isEmpty())
            continue;
        const QString count = readIniFileValue(QStringLiteral("Queue"), key("Qty", k), path);
        // A count that is present but has no digits, such as "x", becomes empty here; the "1"
        // stands in only for an empty or missing one.
        file.entries.append({entry, count.isEmpty() ? QStringLiteral("1") : queueFileCount(count)});
    }
    file.loopCount = readIniFileValue(QStringLiteral("Queue"), QStringLiteral("QueueRepeat"), path);
    if (file.loopCount.isEmpty())
        file.loopCount = QStringLiteral("1");
    return file;
}

bool writeQueueFile(const QString& path, const QList<QueueEntry>& entries, const QString& loopCount, QString* error) {
    return platform::writeFileAtomically(path, queueFileText(entries, loopCount), error, 0644);
}

// With 5 entries, dragging 1 onto 3 gives 2, since taking out the original moves the later ones up
// by one; dragging 3 onto 1 gives 1. In an empty list no dragged index passes the first check.
std::optional<int> queueDropIndex(int count, int dragged, std::optional<int> onto, bool belowLast) {
    if (dragged < 0 || dragged >= count)
        return std::nullopt;
    if (!onto)
        return belowLast ? std::optional<int>(count - 1) : std::nullopt;
    if (*onto == dragged || *onto < 0 || *onto >= count)
        return std::nullopt;
    // A copy goes in before the entry under the point, then the original comes out.
    return *onto > dragged ? *onto - 1 : *onto;
}

} // namespace lumvo
