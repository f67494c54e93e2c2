/*
 * Turns program text into one style number per byte and gives those numbers their colours on the
 * control. styleRange writes the numbers and applyStyles defines what they look like, so a change
 * of colours needs no new walk through the text. Both rely on the numbering of styleForFirstByte.
 */
#include "platform/ui/NcBlockColouring.h"

#include <Qsci/qsciscintillabase.h>

#include <vector>

namespace lumvo::platform {

namespace {
using Sci = QsciScintillaBase;
}

// The same 64 characters that isWordByte accepts; the two must change together, or word search and
// colouring would disagree on where a word ends.
const char* NcBlockColouring::wordCharacters() {
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-";
}

void NcBlockColouring::applyStyles(QsciScintillaBase& control, bool colouring, int offColour, int backColour) const {
    for (int style = PlainStyle; style <= LetterCount; ++style) {
        // Letter styles start at 1 and the array at 0: style 7, for G, takes letters_[6].
        const int colour = !colouring ? offColour : style == PlainStyle ? plain_ : letters_[style - 1];
        control.SendScintilla(Sci::SCI_STYLESETFORE, static_cast<unsigned long>(style), static_cast<long>(colour));
        control.SendScintilla(Sci::SCI_STYLESETBACK, static_cast<unsigned long>(style), static_cast<long>(backColour));
    }
}

void NcBlockColouring::styleRange(QsciScintillaBase& control, long start, long end) {
    const long length = control.SendScintilla(Sci::SCI_GETLENGTH);
    if (end > length)
        end = length;
    if (start < 0)
        start = 0;
    if (start >= end)
        return;
    // Whole lines, so a word is never cut at the edge of the range.
    start = control.SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                  static_cast<unsigned long>(control.SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                                                                   static_cast<unsigned long>(start))));
    // end is exclusive, so the line of its last byte is wanted: a range that stops where a line
    // begins must not take in that line.
    const long lastLine = control.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end - 1));
    end = control.SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(lastLine));
    if (start >= end)
        return;
    const long count = end - start;
    const auto* text = reinterpret_cast<const unsigned char*>(
        control.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), count));
    if (!text)
        return;

    // For "G01X10.5" the first three bytes get 7 (G) and the other five 24 (X), as X follows a
    // digit. In "END" the N follows a letter, so all three keep 5 (E). Bytes above 127 are no word
    // bytes and stay plain.
    std::vector<char> styles(static_cast<size_t>(count), static_cast<char>(PlainStyle));
    int current = PlainStyle;
    bool inWord = false;
    unsigned char previous = 0;
    for (long i = 0; i < count; ++i) {
        const unsigned char c = text[i];
        if (!isWordByte(c)) {
            inWord = false;
            current = PlainStyle;
        } else if (!inWord) {
            inWord = true;
            current = styleForFirstByte(c);
        } else if (c >= 'A' && c <= 'Z' && ((previous >= '0' && previous <= '9') || previous == '.')) {
            current = styleForFirstByte(c); // the next address of a packed block
        }
        styles[static_cast<size_t>(i)] = static_cast<char>(current);
        previous = c;
    }
    // The style bytes go in from start onwards, one for each text byte, so count must match the
    // range read above.
    control.SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0L);
    control.SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<unsigned long>(count), styles.data());
}

} // namespace lumvo::platform
