#pragma once
// The line rules of the NC program tools, each a pure function of its options, the run's state and one line
// of the program (bytes, without the line end). They know nothing of the editor or of files: the tool run
// (ToolRun.h) feeds them the window's lines and collects what they return.
//
// Lines are bytes of the program as the editor holds them (one byte one character, Latin-1 when shown).
// Letters, "N", "(" and ")" are compared case-sensitively, and only the space character counts as a space.

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace lumvo::nctools {

// ---- line transforms of the Tools menu ----

enum class LineMode { Resequence = 1, Desequence, InsertSpaces, RemoveSpaces, RemoveBlankLines, TrimLines };

// The progress caption of a mode ("Resequencing...").
QString progressCaption(LineMode mode);

// What resequencing and desequencing read. start, increment and useN matter to resequencing only.
struct SequenceOptions {
    double start = 10;
    double increment = 10;
    bool useN = true;
    int zeroes = 0;     // 1 to 5: the number has at least zeroes + 1 digits; anything else: no padding
    int blankLines = 1; // empty lines: 1 left as they are, 2 dropped, any other value numbered
    QByteArray ignore;  // a line starting with one of these is left as it is
    QByteArray restart; // a line starting with one of these is left as it is and numbering starts again
};

// What a run carries from line to line; a new run starts from a fresh one.
struct SequenceState {
    qint64 blockCount = 0;
    bool spaceSeparator = false; // set by the first line holding a space, for the rest of the run
    // Room for the numbered line being built: once the caller has let go of the last one, the next is built in
    // the same room instead of a new allocation for every line.
    QByteArray line;
};

// The block number given to the next numbered line: start + increment x count, zero-padded when asked.
QByteArray blockNumber(const SequenceOptions& options, qint64 blockCount);

// One line through the mode's rule: the line to write, or nullopt when the line is dropped.
std::optional<QByteArray> transformLine(LineMode mode, const SequenceOptions& options, SequenceState& state,
                                        const QByteArray& line);

// ---- word reformat ----

// Per address letter X, Y, Z, A, B, C, F: 0 leaves the number, 1 rounds it to a whole number, k = 2 to 7
// writes it with k - 1 decimals.
using WordFormats = std::array<int, 7>;
constexpr char reformatLetters[7] = {'X', 'Y', 'Z', 'A', 'B', 'C', 'F'};

// The line in capitals with the first word of each chosen letter reformatted, blanks around it removed. A
// number that cannot be read ("X-", "X1.2.3") stays as it stands.
QByteArray reformatLine(const WordFormats& formats, const QByteArray& line);

// The number text after an address letter read in the fixed English form: an optional sign in front,
// digits with one decimal point, "," a group separator that is skipped ("1,5" is 15). nullopt otherwise.
std::optional<double> readWordNumber(const QByteArray& text);

// ---- capitals ----

// a-z and the Latin-1 small letters 0xE0 to 0xFE (0xF7, the division sign, aside) to capitals; every other
// byte is kept, so the length never changes ("ß", "ÿ" and "µ" have no one-byte capital and stay).
QByteArray capitalize(const QByteArray& text);
// A-Z to small letters and a-z to capitals; every other byte, accented letters included, is kept.
QByteArray reverseCaps(const QByteArray& text);

// ---- control codes ----

// The block without its control characters 0 to 31 other than LF and CR; descriptions gets the readable form
// of each removed character ("<7=BEL>"), code by code in rising order, once per occurrence.
QByteArray stripControlCodes(const QByteArray& block, QString& descriptions);
// The block holds one of the codes stripControlCodes removes.
bool hasControlCodes(const QByteArray& block);

} // namespace lumvo::nctools
