#pragma once
// Finding a machine's end-of-block style in data it has punched into the receive window, and offering to
// store it as the machine's end-of-block for sending (`EOBSend`).

#include <QByteArray>
#include <QString>

namespace lumvo {

// The receive window's text, as raw bytes. The receive window implements it.
class ReceivedTextSource {
public:
    virtual ~ReceivedTextSource() = default;
    virtual QByteArray receivedText() const = 0;
};

// "LF\CR\CR~1", "CR\LF~0", "CR~3" or "LF~2": the name of the style, "~", and its `EOBSend` value.
// LF CR CR anywhere wins, then CR LF, then a lone CR, then a lone LF; a text without any is "CR\LF~0".
QString detectEndOfBlock(const QByteArray& text);

// Mode 0 analyses the receive window's text and, when the operator agrees, writes the style to the current
// machine's `EOBSend`. Other modes do nothing.
void analyseReceivedData(int mode, const ReceivedTextSource& textboxTerm);

} // namespace lumvo
