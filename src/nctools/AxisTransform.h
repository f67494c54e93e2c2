#pragma once
// The axis transformation of one program line: the numbers of chosen address words combined with an amount
// and written back in a fixed output format. Pure text in, text out; the run over an editor window is built
// on top of it.
//
// A word is an upper-case address letter followed directly by its number, the run of the characters
// "1234567890.-+," after it. A number is an optional sign, digits and at most one point; a comma counts as
// the point and, when a word held one, every point of the text is written back as a comma. Anything else,
// a typed amount that is no number, or a result that is not finite, makes the line fail: the caller stops
// the whole run ("Error Calculating"), as a half-transformed program would be sent to a machine.

#include <QByteArray>
#include <QString>

#include <optional>

namespace lumvo::nctools {

// The operators in the order of the window's operator list.
enum class AxisOperator { Add, Subtract, Multiply, Divide, Mirror, InchToMm, MmToInch, PercentUp, PercentDown };

struct AxisSettings {
    QByteArray letters = "F"; // the address letters, each transformed in turn
    AxisOperator op = AxisOperator::Add;
    QString amount; // as typed
    bool integerOutput = false;
    int leading = -1;           // leading digits 0..5; -1 (no choice) writes the general form
    int trailing = -1;          // trailing digits 0..5; likewise
    bool trim = false;          // trailing zeros after the point removed (one "0" stays)
    bool multipleWords = false; // every word of a letter, else the first one only
};

// True when the typed amount reads as zero; a text that is no number counts as zero here, so the operator
// is asked before anything is done.
bool amountIsZero(const QString& typed);

// The settings made ready for many lines: the amount is read and the operator applied once, not again for
// every word of a long program.
class AxisTransformer {
public:
    explicit AxisTransformer(const AxisSettings& settings);

    // The word transformation of a code part; nullopt when a calculation fails.
    std::optional<QByteArray> words(const QByteArray& text) const;
    // One program line: spaces around it removed, then the code part transformed (the whole line without
    // parentheses, the text before a "(" that is not the first character) and comments kept as they are.
    std::optional<QByteArray> line(const QByteArray& line) const;

private:
    enum class Calc { Add, Subtract, Multiply, Divide };
    std::optional<QByteArray> calculate(const char* number, qsizetype size) const;

    AxisSettings settings_;
    Calc calc_ = Calc::Add;
    std::optional<double> amount_; // nullopt: the typed amount is no number
};

// One-off forms of the above.
std::optional<QByteArray> transformWords(const QByteArray& text, const AxisSettings& settings);
std::optional<QByteArray> transformAxisLine(const QByteArray& line, const AxisSettings& settings);

// floor(value * 10^decimals + 0.5) / 10^decimals: halves go up (2.5 gives 3, -2.5 gives -2).
double roundUp(double value, double decimals);

// How many lines pass between two progress steps of a run over lineCount lines.
int axisProgressInterval(int lineCount);

} // namespace lumvo::nctools
