/*
 * Copies a file into a temporary one and, when the machine's rules call for it, rewrites that copy
 * line by line before it is sent. A WorkingCopy comes first and must be ok().
 * PreprocessRules::current() then gathers the rules, needed() tells whether a rewrite would change
 * anything, and preprocessWorkingCopy puts its result under the same path. The WorkingCopy object
 * must therefore outlive every use of that path, as its destructor deletes whatever file then
 * bears the name.
 */
#include "transmit/SendPreprocess.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "machines/ControlCodeList.h"
#include "machines/MachineProfile.h"
#include "platform/EventYield.h"
#include "transmit/ProgramFileReader.h"
#include "transmit/ProgramLinePieces.h"
#include "transmit/SendLinks.h"
#include "transmit/TextLineRules.h"

#include <QFile>
#include <algorithm>
#include <cstdio>

namespace lumvo {

namespace {

constexpr qsizetype pieceLimit = 64 * 1024; // the most of a line read at once
constexpr qsizetype keptLimit = 256 * 1024; // the rewritten bytes gathered before they are written

// A fresh exclusively created temporary file; its name is dropped from the exit clean-up once the caller has
// removed or renamed it.
QString makeTemp() {
    // An empty result means that no file could be made; both callers test for it.
    return GetTempName(QStringLiteral("dnc")).trimmed();
}

void removeTemp(const QString& path) {
    // A WorkingCopy that failed has no path, so its destructor ends here.
    if (path.isEmpty())
        return;
    QFile::remove(path);
    forgetTempFile(path);
}

} // namespace

WorkingCopy::WorkingCopy(const QString& file) {
    const QString name = makeTemp();
    if (name.isEmpty()) {
        error_ = QStringLiteral("No Temporary File Could Be Made");
        return;
    }
    QFile source(file);
    QFile copy(name);
    // The name was created empty and exclusively for this copy: fill it, never replace it.
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // The copy is opened only after the source has opened, so an open source means that the
        // copy failed.
        error_ = source.isOpen() ? copy.errorString() : source.errorString();
        removeTemp(name);
        return;
    }
    while (!source.atEnd()) {
        const QByteArray piece = source.read(256 * 1024);
        // Before the end of the file, an empty read is a read error, not the end.
        if (piece.isEmpty() || copy.write(piece) != piece.size()) {
            error_ = piece.isEmpty() ? source.errorString() : copy.errorString();
            copy.close();
            removeTemp(name);
            return;
        }
    }
    // Buffered bytes may fail only when they reach the disk, so this is checked before the copy
    // counts as good.
    if (!copy.flush()) {
        error_ = copy.errorString();
        copy.close();
        removeTemp(name);
        return;
    }
    // Set last, so ok() is true only for a complete copy; each failure above has already removed
    // its own file.
    path_ = name;
}

WorkingCopy::~WorkingCopy() {
    removeTemp(path_);
}

PreprocessRules PreprocessRules::current() {
    const TextLineRules line = TextLineRules::current();
    PreprocessRules rules;
    rules.stripSpaces = line.stripSpaces;
    rules.ignoreBlock = line.ignoreBlock;
    rules.stripBlankLines = line.stripBlankLines;
    rules.eob = lineEob();
    return rules;
}

bool PreprocessRules::needed() const {
    // An empty end-of-block also differs from CR LF and so asks for the rewrite.
    return stripSpaces || stripBlankLines || !ignoreBlock.isEmpty() || eob != QByteArrayLiteral("\r\n");
}

bool preprocessWorkingCopy(const QString& workingCopy, const PreprocessRules& rules, SendStatusLink* status,
                           QString* error) {
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    ProgramFileReader in;
    QString why;
    if (!in.open(workingCopy, programState().lockFiles != 0, &why))
        return fail(why);
    const QString target = makeTemp();
    if (target.isEmpty())
        return fail(QStringLiteral("No Temporary File Could Be Made"));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
        removeTemp(target);
        return fail(out.errorString());
    }
    // At least 1, so an empty file causes no division by zero.
    const qint64 total = std::max<qint64>(in.size(), 1);
    int lastShown = 0;
    QByteArray kept;
    // Read in pieces, so a line of any length costs no more memory than a short one.
    TextLineRules lineRules;
    lineRules.stripSpaces = rules.stripSpaces;
    lineRules.ignoreBlock = rules.ignoreBlock;
    lineRules.stripBlankLines = rules.stripBlankLines;
    ProgramLinePieces pieces(in, lineRules, pieceLimit);
    while (!pieces.atEnd()) {
        const ProgramLinePieces::Piece piece = pieces.next();
        // Rounded to the nearest whole: 2 of 3 bytes give 66.7 + 0.5, cut to 67.
        const int percent = std::min(100, int(double(in.consumed()) / double(total) * 100.0 + 0.5));
        if (percent > lastShown) {
            if (status)
                status->updateProgress(percent);
            if (auto* link = mainWindowLink())
                link->statusbar(QStringLiteral("Pre-Processing File ") + QString::number(percent) +
                                QStringLiteral("%"));
            lastShown = percent;
        }
        // The end-of-block goes only after a piece that ends its line, so a line read in several
        // pieces gets just one.
        if (!piece.dropped) {
            kept += piece.bytes;
            if (piece.endOfBlock)
                kept += rules.eob;
        }
        // Less than this limit may remain after the loop; the final write below takes it.
        if (kept.size() >= keptLimit) {
            if (out.write(kept) != kept.size())
                break;
            kept.clear();
        }
        platform::yieldEvents();
    }
    // The error is tested first because the loop may have stopped at a failed write.
    const bool written = out.error() == QFileDevice::NoError && out.write(kept) == kept.size() && out.flush();
    out.close();
    in.close();
    if (!written) {
        why = out.errorString();
        removeTemp(target);
        return fail(why);
    }
    // The rename replaces the working copy in one step, so it is never half rewritten.
    if (::rename(QFile::encodeName(target).constData(), QFile::encodeName(workingCopy).constData()) != 0) {
        removeTemp(target);
        return fail(QStringLiteral("The Working Copy Could Not Be Replaced"));
    }
    // The rename used up this name, so only its clean-up entry is dropped; the working copy's own
    // name stays with its WorkingCopy.
    forgetTempFile(target);
    return true;
}

} // namespace lumvo
