#pragma once
// Colouring of NC program words by their address letter, for the editing control.
//
// A word is a run of word characters (letters, digits, "." and "-"); inside such a run an upper-case letter
// that follows a digit or "." starts a new word, so "G01X10.5" colours G01 and X10.5 apart. A word whose
// first character is an upper-case A to Z takes that letter's colour; every other word and everything
// between words takes the plain colour.
//
// Styling is lazy: only the byte range the control is about to paint is styled, so a program of many
// megabytes opens and scrolls without first walking all of its text.
#include <array>

class QsciScintillaBase;

namespace lumvo::platform {

class NcBlockColouring {
public:
    NcBlockColouring() { letters_.fill(0x00FF00); }

    // Style numbers: 0 plain, 1..26 the letters A..Z. Scintilla keeps 32..39 for itself.
    static constexpr int PlainStyle = 0;
    static constexpr int LetterCount = 26;

    // Colours are 24-bit values with red in the low byte, as the settings store them.
    void setLetterColours(const std::array<int, LetterCount>& colours) { letters_ = colours; }
    const std::array<int, LetterCount>& letterColours() const { return letters_; }
    void setPlainColour(int colour) { plain_ = colour; }
    int plainColour() const { return plain_; }

    // Defines the 27 styles on the control from the colours (the font comes from the default style). With
    // colouring off every style shows offColour, the control's own text colour.
    void applyStyles(QsciScintillaBase& control, bool colouring, int offColour, int backColour) const;

    // Styles the whole lines that hold the bytes [start, end).
    static void styleRange(QsciScintillaBase& control, long start, long end);

    // The style of a word that starts with this byte.
    static int styleForFirstByte(unsigned char first) {
        return first >= 'A' && first <= 'Z' ? 1 + (first - 'A') : PlainStyle;
    }

    // Letters, digits, "." and "-": the characters of NC words, also for whole-word search.
    static bool isWordByte(unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    }
    static const char* wordCharacters();

private:
    std::array<int, LetterCount> letters_{};
    int plain_ = 0x00FF00;
};

} // namespace lumvo::platform
