#pragma once
// How a machine's line rules turn one line of a program into the block that goes out, and which lines of a
// program text a send covers.

#include <QByteArray>
#include <QString>

namespace lumvo::platform {
class ProgramText;
}

namespace lumvo {

// Stands for a line that the ignore rule drops: counted and shown, never sent.
inline const QByteArray ignoredBlockMarker = QByteArrayLiteral("^!^!^!");

struct TextLineRules {
    bool stripSpaces = false;      // StripSpaces: every space removed
    QByteArray ignoreBlock;        // IgnoreBlock: lines holding it are cut or dropped
    bool cutAtIgnoreBlock = false; // IgnoreBlockType "1": cut before it; otherwise drop the line
    bool doubleSpaceN = false;     // DoubleSpaceN: two spaces after the block number
    bool stripBlankLines = false;  // StripBlankLines: empty lines are not sent

    // The current machine's rules, read from its section.
    static TextLineRules current();
};

// A key of the current machine as the senders read it: a missing key gives the senders' default from the
// machine key catalogue.
QString senderKey(const QString& key);
inline QString senderKey(const char* key) {
    return senderKey(QString::fromLatin1(key));
}

// Two spaces after the block number of a block that begins with "N": "N10G01" and "N10 G01" give "N10  G01".
// Any other block comes back unchanged.
QByteArray DoubleSpaceN(const QByteArray& theBlock);

// The line after the spaces, ignore and double-space rules; ignoredBlockMarker for a dropped line.
QByteArray prepareLine(const QByteArray& line, const TextLineRules& rules);

// Whether a prepared line goes on the wire at all.
bool lineIsSent(const QByteArray& prepared, const TextLineRules& rules);

// The lines of a text that a send covers: every line, except the empty line after a final line end, so an
// editor window and the same file loaded from disk send the same blocks.
int sendableLineCount(const platform::ProgramText& control);

} // namespace lumvo
