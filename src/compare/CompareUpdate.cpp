/*
 * Swaps a program file for its modified version and words the outcome; until the original is
 * trashed, a failing step just returns and the temporary file deletes itself.
 */
#include "compare/CompareUpdate.h"

#include "foundation/modFileStuff.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace lumvo::compare {

namespace {

bool trash(const QString& path) {
    return deleteFilesByShell(shellAllowUndo | shellNoConfirmation | shellSilent, {path}) == 0;
}

} // namespace

UpdateOutcome replaceOriginalByModified(const QString& original, const QString& modified) {
    QFile source(modified);
    if (!source.open(QIODevice::ReadOnly))
        return UpdateOutcome::Failed;
    QTemporaryFile copy(QFileInfo(original).absolutePath() + QStringLiteral("/.lumvo-update-XXXXXX"));
    if (!copy.open())
        return UpdateOutcome::Failed;
    for (;;) {
        const QByteArray piece = source.read(1 << 20);
        // An empty piece can mean end of file or a read error, so the error is tested first;
        // otherwise a truncated copy would pass as whole.
        if (source.error() != QFileDevice::NoError)
            return UpdateOutcome::Failed;
        if (piece.isEmpty())
            break;
        if (copy.write(piece) != piece.size())
            return UpdateOutcome::Failed;
    }
    // Temporary files are created with owner-only access, so the modified file's permissions are
    // carried over.
    if (!copy.flush() || !copy.setPermissions(QFileInfo(modified).permissions()))
        return UpdateOutcome::Failed;
    // QFile::rename never overwrites, so the original must be gone first.
    if (!trash(original))
        return UpdateOutcome::Failed;
    // The copy lies in the original's folder, so the rename cannot cross a file system.
    if (!QFile::rename(copy.fileName(), original)) {
        copy.setAutoRemove(false); // the only whole copy of the program left there
        return UpdateOutcome::Failed;
    }
    copy.setAutoRemove(false);
    // Failed here still leaves the original replaced.
    return trash(modified) ? UpdateOutcome::Succeeded : UpdateOutcome::Failed;
}

QString updateMessage(UpdateOutcome outcome) {
    return QStringLiteral("Update ") +
           (outcome == UpdateOutcome::Succeeded ? QStringLiteral("Succesful") : QStringLiteral("Failed"));
}

} // namespace lumvo::compare
