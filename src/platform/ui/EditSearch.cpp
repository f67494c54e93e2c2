#include "platform/ui/EditSearch.h"

#include "platform/ui/NcBlockColouring.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

namespace lumvo::platform {

using Sci = QsciScintillaBase;

long EditSearch::send(unsigned int message, unsigned long wParam, long lParam) const {
    return control_.SendScintilla(message, wParam, lParam);
}

long EditSearch::length() const {
    return send(Sci::SCI_GETLENGTH);
}

void EditSearch::setDirection(int direction) {
    direction_ = std::clamp(direction, 0, 2);
    reset();
}

void EditSearch::setMatchCase(bool on) {
    matchCase_ = on;
    updateCandidates();
    reset();
}

void EditSearch::setWholeWords(bool on) {
    wholeWords_ = on;
    reset();
}

void EditSearch::setFindBytes(const QByteArray& bytes) {
    if (bytes != find_)
        reset();
    find_ = bytes;
    updateCandidates();
}

void EditSearch::updateCandidates() {
    candidates_.fill(false);
    anyByteCandidate_ = true;
    if (find_.isEmpty())
        return;
    const auto first = static_cast<unsigned char>(find_[0]);
    if (matchCase_) {
        candidates_[first] = true;
    } else if (first < 0x80) {
        // Without case the control folds A to Z onto a to z; bytes above 127 fold as the control's character set
        // says, so any of them may stand for the first byte.
        const auto fold = [](int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
        for (int c = 0; c < 256; ++c)
            candidates_[c] = c >= 0x80 || fold(c) == fold(first);
    } else {
        return;
    }
    anyByteCandidate_ = false;
}

bool EditSearch::canFindNext() const {
    return !find_.isEmpty() && length() > 0;
}

long EditSearch::searchIn(long from, long to) const {
    const long textLength = length();
    from = std::clamp(from, 0L, textLength);
    to = std::clamp(to, 0L, textLength);
    send(Sci::SCI_SETSEARCHFLAGS, matchCase_ ? Sci::SCFIND_MATCHCASE : 0);
    const bool backwards = from > to;
    for (;;) {
        const long found = backwards ? searchTarget(from, to) : searchForward(from, to);
        if (found < 0)
            return -1;
        const long foundEnd = send(Sci::SCI_GETTARGETEND);
        if (!wholeWords_)
            return found;
        const auto byteAt = [this](long pos) { return static_cast<unsigned char>(send(Sci::SCI_GETCHARAT, pos)); };
        const bool clearBefore = found == 0 || !NcBlockColouring::isWordByte(byteAt(found - 1));
        const bool clearAfter = foundEnd >= textLength || !NcBlockColouring::isWordByte(byteAt(foundEnd));
        if (clearBefore && clearAfter)
            return found;
        // Not a whole word: look on past it.
        if (backwards) {
            if (found + static_cast<long>(find_.size()) - 1 <= to)
                return -1;
            from = found + find_.size() - 1;
        } else {
            from = found + 1;
            if (from >= to)
                return -1;
        }
    }
}

long EditSearch::searchTarget(long from, long to) const {
    send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
    return control_.SendScintilla(Sci::SCI_SEARCHINTARGET, static_cast<unsigned long>(find_.size()), find_.constData());
}

long EditSearch::searchForward(long from, long to) const {
    if (anyByteCandidate_)
        return searchTarget(from, to);
    const long size = find_.size();
    long misses = 0;
    for (long pos = from;;) {
        const long candidate = nextCandidate(pos, to);
        if (candidate < 0)
            return -1;
        // The control looks only at the candidate: a range as long as the search text holds a match only there.
        const long found = searchTarget(candidate, candidate + size);
        if (found >= 0)
            return found;
        // Candidates close together (bytes above 127 in a search without case): the control's own pass over the
        // rest is cheaper than a look at each.
        if (++misses >= 16 && candidate - from < misses * 64)
            return searchTarget(candidate + 1, to);
        pos = candidate + 1;
    }
}

long EditSearch::nextCandidate(long from, long to) const {
    // A match lies wholly inside the range, so it begins no later than `to` less its length.
    const long end = to - static_cast<long>(find_.size()) + 1;
    // The document's bytes lie in two runs either side of its gap; each is read where it lies, as a range over
    // the gap would make the control move it.
    const long gap = send(Sci::SCI_GETGAPPOSITION);
    const auto scan = [this](long start, long stop) -> long {
        if (start >= stop)
            return -1;
        const auto* bytes = reinterpret_cast<const unsigned char*>(
            send(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), stop - start));
        if (!bytes)
            return start; // the control decides
        for (long i = 0; i < stop - start; ++i)
            if (candidates_[bytes[i]])
                return start + i;
        return -1;
    };
    if (from < gap && gap < end) {
        const long before = scan(from, gap);
        return before >= 0 ? before : scan(gap, end);
    }
    return scan(from, end);
}

long EditSearch::searchBefore(long from, long anchor) const {
    if (from >= anchor)
        return -1;
    // The range reaches past the anchor by all but one byte of the search text: a match that starts before
    // the anchor and ends after it is still found.
    return searchIn(from, std::min(length(), anchor + static_cast<long>(find_.size()) - 1));
}

void EditSearch::setHoldSelection(bool on) {
    if (on == holding_)
        return;
    holding_ = on;
    if (on) {
        heldChanged_ = false;
        return;
    }
    if (heldChanged_)
        select(heldAnchor_, heldCaret_);
}

EditSearch::Range EditSearch::selection() const {
    if (holding_ && heldChanged_)
        return {std::min(heldAnchor_, heldCaret_), std::max(heldAnchor_, heldCaret_)};
    return {send(Sci::SCI_GETSELECTIONSTART), send(Sci::SCI_GETSELECTIONEND)};
}

void EditSearch::select(long anchor, long caret) {
    if (holding_) {
        heldAnchor_ = anchor;
        heldCaret_ = caret;
        heldChanged_ = true;
    } else if (scroll_) {
        send(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
    } else {
        send(Sci::SCI_SETANCHOR, static_cast<unsigned long>(anchor));
        send(Sci::SCI_SETCURRENTPOS, static_cast<unsigned long>(caret));
    }
}

void EditSearch::selectMatch(long start) {
    select(start, start + find_.size());
    session_.selStart = start;
    session_.selEnd = start + find_.size();
}

int EditSearch::find() {
    if (!canFindNext())
        return 0;
    const auto [selStart, selEnd] = selection();
    long found = -1;
    switch (direction_) {
    case 0:
        found = searchIn(selStart, 0);
        break;
    case 1:
        found = searchIn(selEnd, length());
        break;
    default:
        if (!session_.active || selStart != session_.selStart || selEnd != session_.selEnd)
            session_ = {true, false, selStart, selStart, selEnd};
        if (!session_.wrapped) {
            found = searchIn(selEnd, length());
            if (found < 0) {
                session_.wrapped = true;
                found = searchBefore(0, session_.anchor);
            }
        } else {
            found = searchBefore(selEnd, session_.anchor);
        }
        if (found < 0) {
            reset();
            return 0;
        }
        break;
    }
    if (found < 0)
        return 0;
    selectMatch(found);
    return 1;
}

bool EditSearch::selectionMatches() const {
    const auto [start, end] = selection();
    return end - start == find_.size() && searchIn(start, end) == start;
}

int EditSearch::replace() {
    if (find_.isEmpty() || send(Sci::SCI_GETREADONLY) != 0)
        return 0;
    if (!selectionMatches() && !find())
        return 0;
    const auto [start, end] = selection();
    send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    control_.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(replace_.size()), replace_.constData());
    const long after = start + replace_.size();
    // The next search must not find inside the replacement, which may hold the search text: the caret goes to
    // the side of it that the search has already passed.
    const long caret = direction_ == 0 ? start : after;
    select(caret, caret);
    if (session_.active) {
        if (end <= session_.anchor)
            session_.anchor += replace_.size() - (end - start);
        else if (start < session_.anchor)
            session_.anchor = after; // the match straddled the start: everything before it has been searched
        session_.selStart = session_.selEnd = caret;
    }
    return 1;
}

int EditSearch::replaceSome(int most) {
    if (most <= 0 || !replace())
        return 0;
    int made = 1;
    // Runs go down the text: searching down, or searching the whole file before it goes round to the start. A
    // whole-file search has then only passed matches that begin at or after where it began, which leave that
    // place where it is.
    if (direction_ != 1 && !(direction_ == 2 && session_.active && !session_.wrapped))
        return made;
    // Text between and after the matches not yet written is the text as it stands, so each search here finds
    // what the next replace() would find, with one exception: with whole words, a match right after one not yet
    // written would be judged by the byte the search text had there, not the byte the replacement leaves. The
    // run stops before such a match. It rewrites at most MaxSpan bytes: the search for the next match ends there,
    // and a match further on is left to the next run.
    constexpr long MaxSpan = 64 * 1024;
    const long size = find_.size();
    long pos = selection().end; // the caret after the first replacement
    long spanStart = -1, spanEnd = -1;
    QByteArray written;
    while (made < most) {
        const long found = searchIn(pos, spanStart < 0 ? length() : std::min(length(), spanStart + MaxSpan));
        if (found < 0 || (wholeWords_ && found == spanEnd))
            break;
        if (spanStart < 0)
            spanStart = found;
        else
            written.append(reinterpret_cast<const char*>(
                               send(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(spanEnd), found - spanEnd)),
                           found - spanEnd);
        written.append(replace_);
        spanEnd = found + size;
        pos = spanEnd;
        ++made;
    }
    if (spanStart >= 0) {
        send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(spanStart), spanEnd);
        control_.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(written.size()), written.constData());
        const long caret = spanStart + written.size();
        select(caret, caret);
        if (session_.active)
            session_.selStart = session_.selEnd = caret;
    }
    return made;
}

} // namespace lumvo::platform
