#include "machines/ExtensionFilter.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"

#include <QStringList>

namespace lumvo {

QString buildExtensionFilter(ExtensionKind kind) {
    QStringList prefixes;
    if (kind != ExtensionKind::Receive)
        prefixes << QStringLiteral("SendExtension");
    if (kind != ExtensionKind::Send)
        prefixes << QStringLiteral("ReceiveExtension");

    const QString& section = programState().machineSection;
    QStringList taken;
    QStringList pairs;
    for (const QString& prefix : prefixes) {
        for (int slot = 1; slot <= 6; ++slot) {
            const QString ext = GetSettingX(section, prefix + QString::number(slot), QString());
            if (ext.isEmpty() || taken.contains(ext, Qt::CaseInsensitive))
                continue;
            taken << ext;
            const QString description =
                GetSettingX(section, prefix + QStringLiteral("Type") + QString::number(slot), QString());
            pairs << description + QStringLiteral(" (*.") + ext + QStringLiteral(")|*.") + ext;
        }
    }
    pairs << QStringLiteral("All Files (*.*)|*.*");
    return pairs.join(QLatin1Char('|'));
}

} // namespace lumvo
