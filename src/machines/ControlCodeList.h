#pragma once
// Control-code lists: the text form of headers, trailers, custom end-of-block sequences, the codes sent
// around a reception and typed custom strings. Items are separated by commas:
//   "13"      the character with that code (0 to 255)
//   "#n"      repeat count for the next code item (codes 0 to 127 only; others are skipped)
//   "!500"    a pause of 500 ms (every "!" is removed from the item)
// One item that does not convert makes the whole list yield nothing.
//
// Also the end-of-block table that senders and reception share, and getCustomEOB.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace lumvo {

// Character that frames a pause in the parsed text: 240, the pause text, 240.
constexpr char pauseTokenMark = char(240);

// One step of a parsed list: characters to send, or a pause that must never be sent as data.
struct ControlCodeStep {
    enum class Kind { Bytes, Pause };
    Kind kind = Kind::Bytes;
    QByteArray bytes;      // Bytes: the characters. Pause: the pause text as written (digits not checked).
    qint64 milliseconds{}; // Pause: the leading number of the pause text, 0 when it has none.

    bool operator==(const ControlCodeStep&) const = default;
};
using ControlCodeSequence = std::vector<ControlCodeStep>;

// The structured parse: empty when the list is empty, invalid or yields nothing. Adjacent characters are
// gathered into one Bytes step.
ControlCodeSequence parseControlCodes(const QString& list);

// The parse as one text, each pause written as its token (240, pause text, 240).
QByteArray controlCodeText(const ControlCodeSequence& sequence);

// The characters of a list with pause tokens, or empty when the list is empty, invalid or yields nothing.
QByteArray ParseIntoString(const QString& LineToParse);

// The custom end-of-block of the current machine: directionType 0 reads `CustomEOBSend`, 1
// `CustomEOBReceive`, anything else reads nothing. A missing or bad list falls back to CR LF after telling
// the operator; a bad list is erased first so the message does not repeat at every send.
QByteArray getCustomEOB(int directionType);

// The characters `EOBSend` stands for: 0 CR LF, 1 LF CR CR, 2 LF, 3 CR, 4 LF CR, 5 the custom end-of-block.
// A value outside the list gives CR LF, the dialog's default, rather than running lines together.
QByteArray sendEndOfBlock(int eobSend);

// The end-of-block of the current machine for sending, read from the settings file.
QByteArray lineEob();

// The characters `EOBReceive` stands for: 1 CR LF, 2 LF CR CR, 3 LF, 4 CR, 5 LF CR, 6 the custom
// end-of-block. 0 (automatic) and values outside the list give nullopt: the data decide.
std::optional<QByteArray> receiveEndOfBlock(int eobReceive);

} // namespace lumvo
