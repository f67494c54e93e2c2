#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>

namespace lumvo::platform {

bool startProgram(const QString& program, const QStringList& arguments, QString* error) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    qint64 pid = 0;
    if (process.startDetached(&pid))
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

namespace {
std::function<bool(const QString&)>& documentOpener() {
    static std::function<bool(const QString&)> opener;
    return opener;
}
} // namespace

void setDocumentOpener(std::function<bool(const QString& pathOrUrl)> opener) {
    documentOpener() = std::move(opener);
}

bool openDocument(const QString& pathOrUrl) {
    if (documentOpener())
        return documentOpener()(pathOrUrl);
    const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
    return url.isValid() && QDesktopServices::openUrl(url);
}

namespace {

// The user's trash as the freedesktop rules place it ($XDG_DATA_HOME/Trash with files/ and info/), made owner-
// only where it is missing: Qt only makes the last folder itself, and on an account without ~/.local/share it
// would put the file into files/ and info/ below the current folder instead.
bool makeOwnerOnlyFolder(const QString& folder) {
    QString path;
    for (const QString& part : QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        if (!QFileInfo(path).isDir() && ::mkdir(QFile::encodeName(path).constData(), 0700) != 0 &&
            !QFileInfo(path).isDir())
            return false;
    }
    return true;
}

bool makeHomeTrash() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.startsWith(QLatin1Char('/')))
        return false;
    return makeOwnerOnlyFolder(data + QStringLiteral("/Trash/files")) &&
           makeOwnerOnlyFolder(data + QStringLiteral("/Trash/info"));
}

} // namespace

bool moveToTrash(const QString& path) {
    // A file on another disk may go to that disk's own trash; the user's trash is where Qt falls back to.
    if (!makeHomeTrash())
        return false;
    return QFile::moveToTrash(path);
}

QIcon commandIcon(const QString& name) {
    static const bool themeChosen = [] {
        const QString adwaita = QStringLiteral("Adwaita");
        // Without a desktop theme (a bare X server, no platform integration) Qt knows neither the system's icon
        // folders nor a theme.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& folder : QStandardPaths::locateAll(
                 QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
            if (!paths.contains(folder))
                paths << folder;
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(adwaita);
        else if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(adwaita);
        return true;
    }();
    (void)themeChosen;
    return QIcon::fromTheme(name);
}

} // namespace lumvo::platform
