/*
 * Two passes over the lines swap the letter: the first picks the program line, the second rewrites
 * each line equal to it and copies the bytes between unchanged. swapFanucProgs takes the direction
 * from the machine settings, hands the whole file content to swapProgramLetter and writes only
 * when the result differs.
 */
#include "nctools/ProgramNumberSwap.h"

#include "foundation/ProgramState.h"
#include "machines/MachineProfile.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"
#include "platform/Services.h"

#include <QFile>
#include <QSaveFile>

namespace lumvo {

namespace {

// Calls f(start, length) for every line of content, its ending not included (CR LF, a lone CR or LF).
template <typename F> void forEachLineSpan(const QByteArray& content, F&& f) {
    const qsizetype n = content.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = content[i];
        if (c != '\n' && c != '\r')
            continue;
        if (!f(start, i - start))
            return;
        // CR LF counts as one ending; without this skip the LF would report an extra empty line.
        if (c == '\r' && i + 1 < n && content[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without an ending still counts, while content that ends in a line end yields no
    // empty line after it.
    if (start < n)
        f(start, n - start);
}

constexpr int searchedLines = 101;

} // namespace

QByteArray swapProgramLetter(const QByteArray& content, int swapO) {
    if (swapO != 1 && swapO != 2)
        return content;
    const char from = swapO == 1 ? 'O' : ':';
    const char to = swapO == 1 ? ':' : 'O';

    QByteArray programLine;
    bool found = false;
    int read = 0;
    forEachLineSpan(content, [&](qsizetype start, qsizetype length) {
        if (length > 0 && content[start] == from) {
            programLine = content.mid(start, length);
            found = true;
            return false;
        }
        return ++read < searchedLines;
    });
    if (!found)
        return content;
    // Every occurrence in the line changes: "O12(PART O2)" becomes ":12(PART :2)".
    QByteArray swapped = programLine;
    swapped.replace(from, to);

    QByteArray out;
    out.reserve(content.size());
    qsizetype copied = 0;
    forEachLineSpan(content, [&](qsizetype start, qsizetype length) {
        if (length == programLine.size() && QByteArrayView(content).sliced(start, length) == programLine) {
            // copied is the end of the last replaced line, so line ends and untouched lines go
            // over in one run.
            out.append(QByteArrayView(content).sliced(copied, start - copied));
            out.append(swapped);
            copied = start + length;
        }
        return true;
    });
    out.append(QByteArrayView(content).sliced(copied));
    return out;
}

void swapFanucProgs(const QString& file) {
    const int swapO =
        MachineSettings(programState().machineSection, MachineReader::Other).index(QStringLiteral("SwapO"));
    if (swapO != 1 && swapO != 2)
        return;
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return; // no program line to find
    const QByteArray content = source.readAll();
    const bool readWhole = source.error() == QFileDevice::NoError;
    source.close();
    const QByteArray swapped = readWhole ? swapProgramLetter(content, swapO) : QByteArray();
    if (readWhole && swapped == content)
        return;
    QSaveFile target(file);
    // After a failed read the condition goes straight to the message without opening the target,
    // so partial content never replaces the file.
    if (!readWhole || !target.open(QIODevice::WriteOnly) || target.write(swapped) != swapped.size() ||
        !platform::commitWhole(target)) {
        platform::prompts().message(QStringLiteral("Can't Kill Temp File - Swap Not Worked"), platform::Buttons::Ok,
                                    platform::Icon::None, platform::programTitle());
    }
}

} // namespace lumvo
