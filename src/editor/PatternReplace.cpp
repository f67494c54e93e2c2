/*
 * Replaces words that match a wildcard pattern, working on raw bytes. replacePatternInText splits
 * the text into lines, passes those in the chosen range to replacePatternInLine and puts the line
 * ends back. That function picks one candidate word and asks wildcardMatch about it, which first
 * turns the pattern into tokens and then walks tokens and word side by side. No state outlives a
 * call, and the pattern is parsed again for each candidate.
 */
#include "editor/PatternReplace.h"

#include <QList>

namespace lumvo {

namespace {

// One element of a pattern: a literal byte, a wildcard, or a list of byte ranges.
struct Token {
    enum Kind { Literal, AnyOne, AnyRun, Digit, List } kind = Literal;
    unsigned char byte = 0;
    bool negated = false;
    bool matchesNothing = false; // an empty list or one with a reversed range
    QByteArray ranges;           // pairs of (low, high)
};

// Parses the list that starts at pattern[open] == '['; false when there is no closing "]" (the "[" is then a
// literal).
bool parseList(const QByteArray& pattern, qsizetype open, Token& token, qsizetype& next) {
    qsizetype i = open + 1;
    token = Token{};
    token.kind = Token::List;
    if (i < pattern.size() && pattern[i] == '!') {
        token.negated = true;
        ++i;
    }
    // The search starts after the "!", and the first "]" found closes the list, so a "]" can never
    // be a member of one.
    const qsizetype close = pattern.indexOf(']', i);
    if (close < 0)
        return false;
    const QByteArray body = pattern.mid(i, close - i);
    if (body.isEmpty())
        token.matchesNothing = true;
    for (qsizetype k = 0; k < body.size(); ++k) {
        const auto low = static_cast<unsigned char>(body[k]);
        // A "-" between two bytes makes a range; first or last it is itself.
        if (k + 2 < body.size() && body[k + 1] == '-') {
            const auto high = static_cast<unsigned char>(body[k + 2]);
            if (high < low)
                token.matchesNothing = true;
            token.ranges.append(char(low)).append(char(high));
            // Together with the loop's own step this passes the "-" and the high byte. The body
            // "A-CX" gives the pairs (A,C) and (X,X).
            k += 2;
        } else {
            token.ranges.append(char(low)).append(char(low));
        }
    }
    next = close + 1;
    return true;
}

QList<Token> tokenize(const QByteArray& pattern) {
    QList<Token> tokens;
    for (qsizetype i = 0; i < pattern.size();) {
        Token token;
        const char c = pattern[i];
        if (c == '[') {
            qsizetype next = 0;
            if (parseList(pattern, i, token, next)) {
                tokens.append(token);
                i = next;
                continue;
            }
            // parseList has already marked the token as a list by the time it finds no "]", so it
            // is reset before the "[" is stored as a literal.
            token = Token{};
        }
        token.kind = c == '?' ? Token::AnyOne : c == '*' ? Token::AnyRun : c == '#' ? Token::Digit : Token::Literal;
        token.byte = static_cast<unsigned char>(c);
        tokens.append(token);
        ++i;
    }
    return tokens;
}

bool matchesOne(const Token& token, unsigned char c) {
    switch (token.kind) {
    case Token::Literal:
        return c == token.byte;
    case Token::AnyOne:
        return true;
    case Token::Digit:
        return c >= '0' && c <= '9';
    case Token::List: {
        // Decided before the negation is applied; otherwise "[!]" would match every byte instead
        // of none.
        if (token.matchesNothing)
            return false;
        bool inList = false;
        for (qsizetype k = 0; k + 1 < token.ranges.size() && !inList; k += 2)
            inList = c >= static_cast<unsigned char>(token.ranges[k]) &&
                     c <= static_cast<unsigned char>(token.ranges[k + 1]);
        return inList != token.negated;
    }
    // A "*" has no single byte to compare. wildcardMatch deals with it before it calls this
    // function.
    case Token::AnyRun:
        break;
    }
    return false;
}

} // namespace

// With "G*1" and "G011", the "*" first takes nothing, and "1" fails against "0". The "*" then
// takes the "0" and "1" matches, but one byte of the word is left over. So the "*" takes that
// first "1" too, and the last byte completes the match.
bool wildcardMatch(const QByteArray& pattern, const QByteArray& word) {
    const QList<Token> tokens = tokenize(pattern);
    // Every token but "*" takes exactly one byte, so going back to the last "*" and letting it take one byte
    // more is enough: the match is found in time linear in pattern times word.
    qsizetype t = 0, w = 0;
    qsizetype starToken = -1, starWord = 0;
    while (w < word.size()) {
        if (t < tokens.size() && tokens[t].kind == Token::AnyRun) {
            starToken = t++;
            starWord = w;
        } else if (t < tokens.size() && matchesOne(tokens[t], static_cast<unsigned char>(word[w]))) {
            ++t;
            ++w;
        } else if (starToken >= 0) {
            t = starToken + 1;
            w = ++starWord;
        } else {
            return false;
        }
    }
    // Once the word is used up, remaining "*" tokens can stand for nothing, so "G*" matches "G".
    // Any other token left over means the word was too short.
    while (t < tokens.size() && tokens[t].kind == Token::AnyRun)
        ++t;
    return t == tokens.size();
}

QByteArray replacePatternInLine(const QByteArray& line, const QByteArray& pattern, const QByteArray& replacement,
                                bool* changed) {
    if (changed)
        *changed = false;
    if (pattern.isEmpty())
        return line;
    // The candidate may begin inside a longer run of characters: in "N10G01 X5" the pattern "G0#"
    // is tried on "G01", and "N10" stays in front of the replacement.
    const qsizetype pos = line.indexOf(pattern[0]);
    if (pos < 0)
        return line;
    const qsizetype space = line.indexOf(' ', pos);
    const qsizetype end = space < 0 ? line.size() : space;
    if (!wildcardMatch(pattern, line.mid(pos, end - pos)))
        return line;
    // Reports that a word was replaced, even when the replacement equals the old word.
    if (changed)
        *changed = true;
    QByteArray out;
    out.reserve(line.size() + replacement.size());
    out.append(line.constData(), pos).append(replacement).append(line.constData() + end, line.size() - end);
    return out;
}

PatternReplaceResult replacePatternInText(const QByteArray& text, const QByteArray& pattern,
                                          const QByteArray& replacement, int direction, int caretLine,
                                          const std::function<bool(int line)>& keepGoing) {
    PatternReplaceResult result;
    result.text.reserve(text.size() + text.size() / 8);
    // Holds the most recent line end, which a last line without its own takes over: "A\nB" becomes
    // "A\nB\n".
    QByteArray lastEnd = "\r\n";
    const qsizetype size = text.size();
    const char* data = text.constData();
    int lineNumber = 0;
    // A text that ends in a line break yields no extra empty line, because start has then reached
    // size.
    for (qsizetype start = 0; start < size;) {
        ++lineNumber;
        if (keepGoing && !keepGoing(lineNumber)) {
            result.cancelled = true;
            return result;
        }
        qsizetype end = start;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < size) {
            // CR LF is taken as one line end of two bytes. Counting the CR alone would make the LF
            // an additional empty line and shift the numbers that caretLine is compared with.
            next += data[next] == '\r' && next + 1 < size && data[next + 1] == '\n' ? 2 : 1;
            lastEnd = QByteArray(data + end, next - end);
        }
        // Borrows the bytes of text without copying them, so the slice must not be kept after text
        // is gone.
        const QByteArray line = QByteArray::fromRawData(data + start, end - start);
        const bool inRange = direction == 0 ? lineNumber <= caretLine : direction == 1 ? lineNumber >= caretLine : true;
        bool changed = false;
        if (inRange) {
            const QByteArray out = replacePatternInLine(line, pattern, replacement, &changed);
            result.text.append(out);
        } else {
            result.text.append(line);
        }
        if (changed)
            ++result.changedLines;
        result.text.append(lastEnd);
        start = next;
    }
    return result;
}

} // namespace lumvo
