#pragma once
// The send queue of a machine: up to 50 files, each with its repeat count, and a loop count for the whole
// list. It lives in the machine's section of the settings file (`Queue`1..50, `Qty`1..50, `QueueRepeat`,
// `QueueType`) and can be saved to and loaded from a queue file (".QUE", INI form, section "Queue").
//
// Counts stay text, as the operator typed them; where a number is needed, the number the text begins with is
// taken, blanks ignored, 64-bit and clamped, never overflowing.

#include <QList>
#include <QString>

#include <optional>

namespace lumvo {

constexpr int maxQueueEntries = 50;

struct QueueEntry {
    QString path;
    QString count;
    bool operator==(const QueueEntry&) const = default;
};

// The number a count text begins with, blanks anywhere ignored: its whole part (clamped to 64 bits), and
// whether the number is above 0 ("0.5" has the whole part 0 and is above 0). A text without a number is 0.
struct LeadingCount {
    qint64 whole = 0;
    bool aboveZero = false;
};
LeadingCount leadingCount(const QString& text);

// A count the operator typed (Repeat, Loop): nullopt for an empty answer (cancelled: nothing changes);
// otherwise the whole part as text when the number is above 0 ("7.9" gives "7", "0.5" gives "0"), else "1".
std::optional<QString> typedCount(const QString& answer);

// A count as a queue file holds it: only its digits, in order ("12x" is "12", "-3" is "3", "x" is empty).
QString queueFileCount(const QString& stored);

// The loop count: `QueueRepeat` as a 32-bit whole number, 1 when it does not convert.
int queueLoopCount(const QString& stored);

// The count text less one, as the run counts a send down (an empty count is 0 and gives "-1").
QString countLessOne(const QString& count);

// The queue of the machine section as stored: entries 1 to 50 up to the first empty `Queue` key, each with
// `Qty` (default "1") as stored.
QList<QueueEntry> readMachineQueue(const QString& section);
// The stored `QueueRepeat` ("1" when missing).
QString machineQueueRepeat(const QString& section);

// Writes the list into the machine section in one replace of the settings file: keys 1 to 50 emptied, the
// entries written from 1 (at most 50), and `QueueType` the delete-or-keep choice (-1 for none).
bool storeMachineQueue(const QString& section, const QList<QueueEntry>& entries, int queueType);

// A queue file's text: "[Queue]", then `Queue`i and `Qty`i for each entry (path and count trimmed), then
// `QueueRepeat`, each line ended by CR LF. The delete-or-keep choice is not part of it.
QByteArray queueFileText(const QList<QueueEntry>& entries, const QString& loopCount);

struct QueueFile {
    QList<QueueEntry> entries;
    QString loopCount;
};
// Reads a queue file: keys `Queue`1 to `Queue`50, an empty or missing one skipped and the entries after it
// closing up; each count by queueFileCount, "1" when empty or missing; the loop count "1" when empty or missing.
QueueFile readQueueFile(const QString& path);

// Writes the queue file to a new file renamed over the old one, so a failure leaves the old one whole.
bool writeQueueFile(const QString& path, const QList<QueueEntry>& entries, const QString& loopCount,
                    QString* error = nullptr);

// Where a dragged entry lands in a list of count entries. dragged: its index; onto: the index of the entry
// under the drop point, or nullopt; belowLast: with no entry there, whether the point lies below the last one.
// The entry is put just before the entry it is dropped on, or last when dropped below the list. Returns the
// index the moved entry then has (the order may be unchanged, as when it is dropped on the entry just below
// it), or nullopt when nothing is moved: dropped on itself, or neither on an entry nor below the last.
std::optional<int> queueDropIndex(int count, int dragged, std::optional<int> onto, bool belowLast);

} // namespace lumvo
