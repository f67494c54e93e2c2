#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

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

bool moveToTrash(const QString& path) {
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
