// The main window's program file dialog, which every command that picks a program file goes through.
#include "app/frmTerminal.h"
#include "platform/Prompts.h"

#include <QFileInfo>

namespace lumvo {

QString frmTerminal::OpenCNCFile(const QString& purpose, const QString& title, FileDialogUse /*use*/) {
    platform::FileDialogRequest request;
    request.title = title;
    request.folder = fileDialogFolder_;
    request.filter = QStringLiteral("All files (*)");
    request.multiple = purpose == QLatin1String("SendDirectory");
    const QStringList chosen = platform::prompts().chooseFiles(request);
    if (chosen.isEmpty())
        return {};
    const QFileInfo first(chosen.first());
    fileDialogFolder_ = first.absolutePath();
    if (chosen.size() == 1)
        return chosen.first();
    // Several files: the folder, then the names, separated by NUL as the callers split them.
    QStringList parts{first.absolutePath()};
    for (const QString& path : chosen)
        parts << QFileInfo(path).fileName();
    return parts.join(QChar(0));
}

} // namespace lumvo
