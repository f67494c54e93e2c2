#pragma once
// Find and replace in the text of an editing control, on the bytes of its document.
//
// Direction 0 searches up from the selection, 1 down from it, 2 the whole file: down to the end, then once
// from the start up to where the search began, never round again. A whole-file search covers every place a
// match can start exactly once, so a match that straddles the caret is found on the way round. Whole words
// are delimited by characters other than letters, digits, "." and "-". A replacement is never searched
// again: the caret goes after it, or before it when the search goes up.
#include <QByteArray>

#include <array>

class QsciScintillaBase;

namespace lumvo::platform {

class EditSearch {
public:
    explicit EditSearch(QsciScintillaBase& control) : control_(control) {}

    int direction() const { return direction_; }
    void setDirection(int direction);
    bool matchCase() const { return matchCase_; }
    void setMatchCase(bool on);
    bool wholeWords() const { return wholeWords_; }
    void setWholeWords(bool on);
    const QByteArray& findBytes() const { return find_; }
    void setFindBytes(const QByteArray& bytes);
    const QByteArray& replaceBytes() const { return replace_; }
    void setReplaceBytes(const QByteArray& bytes) { replace_ = bytes; }

    bool canFindNext() const;
    int find();    // 0 when not found; a match becomes the selection
    int replace(); // replaces the selection when it is a match, else the next match; 0 when nothing replaced
    // Up to `most` replacements in a row, each exactly what replace() would do; the number made, 0 when none.
    // Going down the text, the matches that follow the first are changed together in one edit of the text
    // between them: a run of many replacements costs a handful of edits instead of one each.
    int replaceSome(int most);

    // A new text: a whole-file search starts afresh.
    void reset() { session_ = {}; }

    // Off: a match or a replacement becomes the selection without scrolling it into view, which a run of many
    // replacements would otherwise pay for each time in measuring lines.
    void setScrollToMatch(bool on) { scroll_ = on; }

    // On: the selection a search or a replacement makes is kept here instead of being given to the control at
    // once, and the next search starts from it. Each selection change costs the control its notifications, which
    // a run of many replacements need not pay between two looks at the window. Off gives the control the last
    // selection kept, if any was made.
    void setHoldSelection(bool on);

private:
    struct Range {
        long start = 0, end = 0;
    };

    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    long length() const;
    long searchIn(long from, long to) const;      // match start or -1; from > to searches backwards
    long searchTarget(long from, long to) const;  // the control's own search of the range
    long searchForward(long from, long to) const; // the same result as searchTarget(from, to), sooner
    long nextCandidate(long from, long to) const; // where a match can begin, or -1
    void updateCandidates();
    long searchBefore(long from, long anchor) const; // a match from `from` that starts before anchor
    Range selection() const;
    bool selectionMatches() const;
    void selectMatch(long start);
    void select(long anchor, long caret);

    QsciScintillaBase& control_;
    int direction_ = 1;
    bool matchCase_ = false;
    bool wholeWords_ = false;
    bool scroll_ = true;
    bool holding_ = false;
    bool heldChanged_ = false;
    long heldAnchor_ = 0, heldCaret_ = 0;
    QByteArray find_;
    QByteArray replace_;
    // The bytes a match can begin with. The control compares every place through its case folding, which costs
    // far more than a look at the bytes; it is asked only where a match can begin. Empty when any byte can.
    std::array<bool, 256> candidates_{};
    bool anyByteCandidate_ = true;
    // A whole-file search remembers where it began and whether it has gone round; it starts afresh when the
    // options change or the selection is no longer the one it left.
    struct Session {
        bool active = false;
        bool wrapped = false;
        long anchor = 0;
        long selStart = -1, selEnd = -1;
    } session_;
};

} // namespace lumvo::platform
