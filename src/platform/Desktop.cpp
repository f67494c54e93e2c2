#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
    static const bool fallbackSet = [] {
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)fallbackSet;
    return QIcon::fromTheme(name);
}

} // namespace lumvo::platform
