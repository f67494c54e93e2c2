/*
 * Rewrites received text by a machine's rules: line ends become CR LF, the text is cut at its
 * header and trailer, and unwanted characters and strings go. eobToNormalise settles which line
 * end to replace and a first look tells whether the header occurs at all; then ReceivePipeline
 * does the work, fed the whole text at once or a file piece by piece. Its stages carry state from
 * call to call, so pieces must come in order and only the final one with last set, or held-back
 * bytes would be lost.
 */
#include "seriallink/ReceivedFileProcessing.h"

#include "foundation/ValueReaders.h"
#include "machines/ControlCodeList.h"
#include "machines/MachineProfile.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QSaveFile>

#include <vector>

namespace lumvo {

namespace {

const QByteArray crLf("\r\n");
constexpr qsizetype detectionSampleSize = 1024;
constexpr qsizetype wholeFilePiece = 1 << 20;

// Every occurrence of find, left to right without overlap and without rescanning what was put in, replaced.
// Fed piece by piece it holds back a tail that could begin an occurrence, so any split gives the same bytes.
class StreamReplacer {
public:
    StreamReplacer(QByteArray find, QByteArray replacement)
        : find_(std::move(find)), replacement_(std::move(replacement)) {}

    QByteArray feed(const QByteArray& in, bool last) {
        // eobToNormalise returns an empty sequence when there is nothing to replace, and the text
        // then passes through untouched.
        if (find_.isEmpty())
            return in;
        QByteArray text = carry_.isEmpty() ? in : carry_ + in;
        carry_.clear();
        QByteArray out;
        out.reserve(text.size());
        qsizetype from = 0;
        for (qsizetype at; (at = text.indexOf(find_, from)) >= 0; from = at + find_.size()) {
            out.append(text.constData() + from, at - from);
            out.append(replacement_);
        }
        qsizetype keepFrom = text.size();
        if (!last) {
            // Looks for the longest tail that could begin an occurrence; one as long as find_
            // would already have matched. With LF CR CR to find, a piece "A LF CR" lets A out and
            // carries LF CR; if the next piece starts with CR, the occurrence is complete and is
            // replaced.
            for (qsizetype p = std::max(from, text.size() - find_.size() + 1); p < text.size(); ++p) {
                if (find_.startsWith(QByteArrayView(text).sliced(p))) {
                    keepFrom = p;
                    break;
                }
            }
        }
        out.append(text.constData() + from, keepFrom - from);
        carry_ = text.sliced(keepFrom);
        return out;
    }

private:
    QByteArray find_;
    QByteArray replacement_;
    QByteArray carry_;
};

// The character a header or trailer key names, if any.
std::optional<char> namedCharacter(int key) {
    // Keys stand one above the character code: 3 names code 2 and 256 names code 255. Without a
    // named character there is neither a cut nor anything to put back.
    if (key <= 0 || key > 256)
        return std::nullopt;
    return char(key - 1);
}

void discardCharacters(QByteArray& text, int discard) {
    if (discard == 0) {
        text.removeIf([](char c) { return c == '\0'; });
    } else if (discard == 1) {
        text.removeIf([](char c) {
            // Where char is signed, codes from 128 up would compare as negative and be removed
            // with the control characters; the cast prevents that.
            const auto code = static_cast<unsigned char>(c);
            return code < 32 && code != '\r' && code != '\n';
        });
    }
}

// The stages in the order of the whole-file work: end of block, header cut, trailer cut, the characters put
// back, discard, unwanted strings.
class ReceivePipeline {
public:
    // Only a reference to the rules is kept, so they must outlive the pipeline.
    ReceivePipeline(const ReceiveRules& rules, const QByteArray& eob, bool headerPresent)
        : rules_(rules), eob_(eob, crLf), header_(namedCharacter(rules.headerReceive)),
          trailer_(namedCharacter(rules.trailerReceive)), cutHeader_(header_ && headerPresent) {
        for (const QByteArray& text : rules.unwanted)
            unwanted_.emplace_back(text, QByteArray());
    }

    QByteArray feed(const QByteArray& in, bool last) {
        QByteArray text = eob_.feed(in, last);
        if (cutHeader_ && headerState_ != HeaderState::Passing)
            cutHeader(text);
        if (trailer_) {
            if (trailerSeen_) {
                // Later pieces are emptied but still run through the stages below, so the last one
                // can add the trailer character and flush what the unwanted-string stages hold.
                text.clear();
            } else if (const qsizetype at = text.indexOf(*trailer_); at >= 0) {
                text.truncate(at);
                trailerSeen_ = true;
            }
        }
        // Done on the first call even if the cut has left nothing yet, which puts the character in
        // front of all later text. It does not depend on the header having been received.
        if (!started_) {
            started_ = true;
            if (rules_.headerReceive > 0 && rules_.headerInc && header_)
                text.prepend(*header_);
        }
        if (last && rules_.trailerReceive > 0 && rules_.trailerInc && trailer_)
            text.append(*trailer_);
        // Works on the characters just put back too: with discard 1, a header of code 2 is removed
        // again here.
        discardCharacters(text, rules_.discard);
        // Each string is removed from what the one before it left, but a result is not searched
        // again for the same string: taking AB out of AABB leaves AB.
        for (StreamReplacer& unwanted : unwanted_)
            text = unwanted.feed(text, last);
        return text;
    }

private:
    // InRun outlasts a piece that ends within the run of header characters, so the rest of the run
    // is still cut from the next piece.
    enum class HeaderState { Seeking, InRun, Passing };

    // Everything up to the first header character and the run of it that follows goes.
    void cutHeader(QByteArray& text) {
        qsizetype from = 0;
        if (headerState_ == HeaderState::Seeking) {
            const qsizetype at = text.indexOf(*header_);
            if (at < 0) {
                text.clear();
                return;
            }
            from = at + 1;
            headerState_ = HeaderState::InRun;
        }
        while (from < text.size() && text.at(from) == *header_)
            ++from;
        if (from < text.size())
            headerState_ = HeaderState::Passing;
        text.remove(0, from);
    }

    const ReceiveRules& rules_;
    StreamReplacer eob_;
    // Must be declared before cutHeader_, whose initialiser reads it.
    std::optional<char> header_;
    std::optional<char> trailer_;
    bool cutHeader_;
    HeaderState headerState_ = HeaderState::Seeking;
    bool trailerSeen_ = false;
    bool started_ = false;
    std::vector<StreamReplacer> unwanted_;
};

} // namespace

ReceiveRules ReceiveRules::current() {
    const MachineSettings machine = MachineSettings::current(MachineReader::Other);
    ReceiveRules rules;
    rules.eobReceive = int(leadingInteger(machine.text(QStringLiteral("EOBReceive"))));
    if (rules.eobReceive == 6)
        rules.customEob = getCustomEOB(1);
    rules.headerReceive = int(leadingInteger(machine.text(QStringLiteral("HeaderReceive"))));
    rules.trailerReceive = int(leadingInteger(machine.text(QStringLiteral("TrailerReceive"))));
    rules.headerInc = machine.text(QStringLiteral("HeaderReceiveInc")) == QLatin1String("1");
    rules.trailerInc = machine.text(QStringLiteral("TrailerReceiveInc")) == QLatin1String("1");
    rules.discard = int(leadingInteger(machine.text(QStringLiteral("Discard"))));
    for (int i = 1; i <= 8; ++i) {
        const QByteArray text = machine.text(QStringLiteral("RemoveUnwantedStrings%1").arg(i)).toLatin1();
        if (!text.isEmpty())
            rules.unwanted << text;
    }
    rules.chunked = leadingInteger(machine.text(QStringLiteral("ReceiveChunk"))) > 0;
    return rules;
}

// Answers with character codes as a decimal list, the form handed to ParseIntoString. A text of
// line ends alone is judged as it stands, so three LFs give "10", where the QString getEOB would
// say CR/LF.
QByteArray getEOB(const QByteArray& text) {
    QByteArrayView sample = text.size() > 2048 ? QByteArrayView(text).first(1024) : QByteArrayView(text);
    auto isEnd = [](char c) { return c == '\r' || c == '\n'; };
    qsizetype end = sample.size();
    while (end > 0 && isEnd(sample[end - 1]))
        --end;
    if (end > 0) // a sample made only of line ends stays as it is
        sample = sample.first(end);
    qsizetype begin = 0;
    while (begin < sample.size() && isEnd(sample[begin]))
        ++begin;
    if (begin < sample.size())
        sample = sample.sliced(begin);
    if (sample.contains("\n\r\r"))
        return "10,13,13";
    if (sample.contains("\r\n"))
        return "13,10";
    if (sample.contains("\n\r"))
        return "10,13";
    if (sample.contains('\r'))
        return "13";
    if (sample.contains('\n'))
        return "10";
    return "13,10";
}

QByteArray eobToNormalise(const ReceiveRules& rules, const QByteArray& sample) {
    QByteArray sequence;
    if (rules.eobReceive == 0)
        sequence =
            ParseIntoString(QString::fromLatin1(getEOB(sample.first(std::min(sample.size(), detectionSampleSize)))));
    else if (rules.eobReceive == 6)
        sequence = rules.customEob;
    else if (const auto named = receiveEndOfBlock(rules.eobReceive))
        sequence = *named;
    return sequence == crLf ? QByteArray() : sequence;
}

QByteArray processReceivedText(const QByteArray& text, const ReceiveRules& rules) {
    const QByteArray eob = eobToNormalise(rules, text);
    bool headerPresent = false;
    // Searches the normalised text, because that is what the cut will see: a header of LF (key 11)
    // occurs in a CR-only text only once its line ends have become CR LF.
    if (const auto header = namedCharacter(rules.headerReceive))
        headerPresent = StreamReplacer(eob, crLf).feed(text, true).contains(*header);
    return ReceivePipeline(rules, eob, headerPresent).feed(text, true);
}

bool processReceivedFile(const QString& path, const ReceiveRules& rules, QString* why,
                         const ProcessingProgress& progress) {
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    const qint64 size = in.size();
    // Both ways stream through the same stages; the whole-file way only takes larger pieces.
    const qsizetype piece = rules.chunked ? receiveChunkSize : wholeFilePiece;
    // Rounded up so that a short last piece counts: 2,500,000 bytes in pieces of 1,048,576 make 3,
    // and progress reports about 33, 67 and 100.
    const qint64 pieces = (size + piece - 1) / piece;

    const QByteArray eob = eobToNormalise(rules, in.peek(detectionSampleSize));
    // The header cut keeps everything when the character never comes: find out first, without holding the text.
    bool headerPresent = false;
    if (const auto header = namedCharacter(rules.headerReceive)) {
        StreamReplacer normalise(eob, crLf);
        while (!headerPresent && !in.atEnd()) {
            const QByteArray bytes = in.read(piece);
            headerPresent = normalise.feed(bytes, in.atEnd()).contains(*header);
        }
        if (!in.seek(0))
            return fail(in.errorString());
    }

    // QSaveFile collects the output in a temporary file, so the input of the same path stays
    // readable meanwhile, and a return before the commit leaves the received file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    ReceivePipeline pipeline(rules, eob, headerPresent);
    qint64 done = 0;
    // Runs once even for an empty file, which can still be given its header and trailer
    // characters; that is why an empty read counts as a failure only together with an error.
    do {
        // The read stands in its own statement so that atEnd below is asked after it and marks the
        // final piece as last.
        const QByteArray bytes = in.read(piece);
        if (bytes.isEmpty() && in.error() != QFileDevice::NoError)
            return fail(in.errorString());
        const QByteArray text = pipeline.feed(bytes, in.atEnd());
        if (!platform::writeWhole(out, text))
            return fail(out.errorString());
        if (progress && pieces > 1)
            progress(double(++done) * 100.0 / double(pieces));
    } while (!in.atEnd());
    // The commit replaces this very file, and some systems refuse that while it is open.
    in.close();
    if (!platform::commitWhole(out))
        return fail(out.errorString());
    return true;
}

} // namespace lumvo
