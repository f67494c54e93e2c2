#include "platform/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace lumvo::platform {

namespace {

const QString workFolderName = QStringLiteral("temp");

QString fromEnv(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

QString xdgFolder(const char* variable, const QString& fallback) {
    QString base = fromEnv(variable);
    if (base.isEmpty())
        base = homeFolder() + fallback;
    return QDir::cleanPath(base + QStringLiteral("/lumvo"));
}

QString withoutTrailingSlash(QString path) {
    path = QDir::cleanPath(path);
    return path;
}

} // namespace

QString homeFolder() {
    return withoutTrailingSlash(QDir::homePath());
}

QString executableFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString shippedDataFolder() {
    // A build tree keeps data/ beside the executables; an installed program has it in ../share/lumvo.
    const QString beside = executableFolder() + QStringLiteral("/data");
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed = QDir::cleanPath(executableFolder() + QStringLiteral("/../share/lumvo"));
    if (QFileInfo(installed).isDir())
        return installed;
#ifdef LUMVO_SOURCE_DATA_DIR
    if (QFileInfo(QStringLiteral(LUMVO_SOURCE_DATA_DIR)).isDir())
        return QStringLiteral(LUMVO_SOURCE_DATA_DIR);
#endif
    return {};
}

void seedProgramFolder(const QString& folder) {
    const QString source = shippedDataFolder();
    if (source.isEmpty())
        return;
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = QDir(source).relativeFilePath(from);
        // The help is read where it is shipped: a copy would go stale with the next version.
        if (relative.startsWith(QLatin1String("help/")))
            continue;
        const QString to = folder + '/' + relative;
        if (QFileInfo::exists(to))
            continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (QFile::copy(from, to))
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

QString programFolderPath() {
    const QString folder = fromEnv("LUMVO_HOME");
    return folder.isEmpty() ? xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")) : QDir::cleanPath(folder);
}

QString programFolder() {
    const QString folder = programFolderPath();
    static QString seeded;
    if (seeded != folder) {
        QDir().mkpath(folder);
        seedProgramFolder(folder);
        seeded = folder;
    }
    return folder;
}

QString workFolder() {
    const QString folder = programFolder() + QLatin1Char('/') + workFolderName;
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    return folder;
}

namespace {

QStringList& workingFiles() {
    static QStringList paths;
    return paths;
}

bool inside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QStringList workingFilesMadeThisRun() {
    return workingFiles();
}

void noteWorkingFile(const QString& path) {
    if (!workingFiles().contains(path))
        workingFiles() << path;
}

void forgetWorkingFile(const QString& path) {
    workingFiles().removeAll(path);
}

bool isWorkingFile(const QString& path) {
    if (path.isEmpty())
        return false;
    // The folder is found under the program folder's path as given and as it really is (a linked folder);
    // what is inside it is left out with it, so no path below needs resolving.
    const QString given = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString work = QDir::cleanPath(programFolderPath() + QLatin1Char('/') + workFolderName);
    // Resolved once per folder (a search asks for every file it meets); a folder not made yet is asked again.
    static QString resolvedFor, realWork;
    if (resolvedFor != work || realWork.isEmpty()) {
        resolvedFor = work;
        realWork = QFileInfo(work).canonicalFilePath();
    }
    if (inside(given, work) || (!realWork.isEmpty() && inside(given, realWork)))
        return true;
    for (const QString& made : workingFiles())
        if (given == QDir::cleanPath(made))
            return true;
    return false;
}

QString systemFolder() {
    QString folder = fromEnv("LUMVO_SYSTEM_DIR");
    folder = folder.isEmpty() ? xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")) : QDir::cleanPath(folder);
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    return folder;
}

} // namespace lumvo::platform
