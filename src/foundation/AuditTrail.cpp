/*
 * Copies a file into a folder for the current machine under AuditTrail, naming the copy by the
 * moment it is made. AuditTrailFileName drives the rest: it tests the name and the machine's
 * setting, makes the two folder levels, builds the target name and copies. Any step that fails
 * ends the work with an empty result, so a returned path means the copy was committed.
 */
#include "foundation/AuditTrail.h"

#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/Clock.h"
#include "platform/ProgramFolders.h"
#include "platform/SaveFile.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

namespace lumvo {

namespace {

bool makeOwnerOnlyFolder(const QString& path) {
    if (QFileInfo(path).isDir())
        return true;
    // mkdir makes one level only, so the parent folder has to exist before this is called for a
    // child.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0;
}

bool copyOwnerOnly(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // Written beside the target and renamed over it, so a failed copy never leaves half a file.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    // Narrowed before the first byte is written, so the contents do not sit under wider
    // permissions while the copy grows.
    target.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QByteArray chunk;
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (target.write(chunk) != chunk.size())
            return false;
    }
    // An empty read means either the end of the file or a read error, so the error is tested
    // before committing; an uncommitted QSaveFile drops its data and leaves an existing target
    // alone.
    return source.error() == QFile::NoError && platform::commitWhole(target);
}

} // namespace

bool isTemporaryName(const QString& file) {
    return file.right(4).toUpper() == QLatin1String(".TMP");
}

QString auditFolderName(const QString& alias) {
    if (alias == QLatin1String("."))
        return QStringLiteral("_");
    if (alias == QLatin1String(".."))
        return QStringLiteral("__");
    QString name = alias;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    return name;
}

QString auditCopyName(const QString& file, const QDateTime& when) {
    const QString name = getFileNameFromPath(file);
    const QString stamp = QLocale::c().toString(when, QStringLiteral("dd-MMM-yyyy@hh-mm-ss AP"));
    const qsizetype lastDot = name.lastIndexOf(QLatin1Char('.'));
    // The extension keeps its dot, so PART.OLD.NC gives ".NC" and a name without a dot gives
    // nothing.
    const QString extension = lastDot < 0 ? QString() : name.mid(lastDot);
    return ExtractFile(name, false) + QLatin1Char('[') + stamp + QLatin1Char(']') + extension;
}

QString AuditTrailFileName(const QString& file) {
    if (isTemporaryName(file))
        return {};
    const QString section = programState().machineSection;
    if (leadingInteger(GetSettingX(section, QStringLiteral("AuditTrail"), QStringLiteral("0"))) == 0)
        return {};
    const QString root = AddDirSep(platform::programFolder()) + QStringLiteral("AuditTrail");
    // An empty alias keeps its copies in AuditTrail itself.
    const QString folder =
        root + QLatin1Char('/') + auditFolderName(GetSettingX(section, QStringLiteral("Alias"), QString()));
    if (!makeOwnerOnlyFolder(root) || !makeOwnerOnlyFolder(folder))
        return {};
    const QString target = AddDirSep(QString(folder)) + auditCopyName(file, platform::clock().wallNow());
    return copyOwnerOnly(file, target) ? target : QString();
}

} // namespace lumvo
