#include "seriallink/ui/TransferDisplay.h"

#include "foundation/ProgramState.h"
#include "foundation/modText.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace lumvo {

namespace {

const QString cr(QLatin1Char('\r'));
const QString lf(QLatin1Char('\n'));
const QString crLf = QStringLiteral("\r\n");
// Set on a box while the CR that ended the last piece waits for the next one (formatDebugText).
constexpr char heldCrProperty[] = "lumvoHeldCr";

} // namespace

QString bestEob(const QString& piece) {
    QString text = piece;
    if (text.contains(cr) && !text.contains(lf)) {
        text.replace(cr, crLf);
    } else {
        text.remove(cr);
        text.replace(lf, crLf);
    }
    for (int run = 5; run >= 2; --run) {
        const QString blank = crLf.repeated(run);
        if (text.contains(blank)) {
            text.replace(blank, crLf);
            break;
        }
    }
    return text;
}

QString renderDebugText(const QString& piece, int transferMode, int debugDisplayMode, bool& showBestEob,
                        bool binaryTransfer) {
    if (transferMode == 1)
        showBestEob = debugDisplayMode == 3;
    if (binaryTransfer)
        showBestEob = false;
    QString text = showBestEob ? bestEob(piece) : piece;
    if (transferMode != 1)
        return text;
    switch (debugDisplayMode) {
    case 0:
        for (int code = 0; code <= 31; ++code) {
            if (text.contains(QChar(code)))
                text.replace(QChar(code), describeCharacter(static_cast<unsigned char>(code)));
        }
        break;
    case 2:
        for (int code = 1; code <= 255; ++code) {
            if (code != '\n' && code != '\r' && text.contains(QChar(code)))
                text.replace(QChar(code), QLatin1Char(' '));
        }
        text.replace(cr, QStringLiteral("\\CR"));
        text.replace(lf, QStringLiteral("\\LF"));
        break;
    case 4: {
        QString tokens;
        for (QChar c : text)
            tokens += describeCharacter(static_cast<unsigned char>(c.unicode()));
        text = tokens;
        break;
    }
    default:
        text.replace(QChar(0), QStringLiteral("<NUL>"));
        break;
    }
    return text;
}

void appendCapped(QPlainTextEdit& box, const QString& text) {
    QTextDocument* document = box.document();
    // The document counts one more character than it holds (the last paragraph's end). Pieces longer than
    // the cut (a fast line) would let the box grow without end: it is cut down to the cap at least.
    const int length = document->characterCount() - 1;
    if (length > debugBoxCap) {
        QTextCursor cut(document);
        cut.setPosition(std::max(debugBoxCut, length - debugBoxCap), QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    // A CR LF pair is one line end in the box; a lone CR ends a line too.
    QString shown = text;
    shown.replace(crLf, lf);
    shown.replace(cr, lf);
    end.insertText(shown);
    box.setTextCursor(end);
    box.ensureCursorVisible();
}

void formatDebugText(QPlainTextEdit& box, const QByteArray& piece, bool binaryTransfer) {
    ProgramState& state = programState();
    // The line reads the data in pieces that may cut a CR LF in two. Where line ends show as line ends, a CR
    // that ends a piece waits for the next piece, so that an LF there makes one line end with it, as in the
    // data, not a blank line. A box emptied meanwhile drops it with what was before.
    QByteArray data = piece;
    if (box.property(heldCrProperty).toBool() && !box.document()->isEmpty())
        data.prepend('\r');
    const bool lineEndsAsLineEnds =
        state.transferMode != 1 ||
        (state.debugDisplayMode != 0 && state.debugDisplayMode != 2 && state.debugDisplayMode != 4);
    const bool hold = lineEndsAsLineEnds && data.endsWith('\r');
    if (hold)
        data.chop(1);
    box.setProperty(heldCrProperty, hold);
    if (data.isEmpty())
        return;
    // Only a long piece's tail shows: what the box held before goes, or it would stand next to that tail as if
    // nothing had come between them.
    if (data.size() > debugBoxCut)
        box.clear();
    const QByteArrayView shown = data.size() > debugBoxCut ? QByteArrayView(data).last(debugBoxCut) : data;
    appendCapped(box, renderDebugText(QString::fromLatin1(shown), state.transferMode, state.debugDisplayMode,
                                      state.showBestEob, binaryTransfer));
}

} // namespace lumvo
