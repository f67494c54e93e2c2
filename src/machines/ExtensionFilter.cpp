/*
 * Builds a file-dialog filter from the current machine's stored extension slots, reading the send
 * slots before the receive slots.
 */
#include "machines/ExtensionFilter.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"

#include <QStringList>

namespace lumvo {

QString buildExtensionFilter(ExtensionKind kind) {
    QStringList prefixes;
    if (kind != ExtensionKind::Receive)
        prefixes << QStringLiteral("SendExtension");
    if (kind != ExtensionKind::Send)
        prefixes << QStringLiteral("ReceiveExtension");

    // The filter passes an empty default for every slot: only stored extensions are offered.
    const MachineSettings machine = MachineSettings::current();
    // Shared by both prefixes, so with Both an extension stored for sending keeps its send
    // description even if a receive slot repeats it.
    QStringList taken;
    QStringList pairs;
    for (const QString& prefix : prefixes) {
        for (int slot = 1; slot <= 6; ++slot) {
            const QString ext = machine.text(prefix + QString::number(slot), QString());
            if (ext.isEmpty() || taken.contains(ext, Qt::CaseInsensitive))
                continue;
            taken << ext;
            const QString description =
                machine.text(prefix + QStringLiteral("Type") + QString::number(slot), QString());
            // Extension "TXT" described as "CNC File" becomes "CNC File (*.TXT)|*.TXT". Without a
            // stored description the text before the bracket is empty.
            pairs << description + QStringLiteral(" (*.") + ext + QStringLiteral(")|*.") + ext;
        }
    }
    pairs << QStringLiteral("All Files (*.*)|*.*");
    return pairs.join(QLatin1Char('|'));
}

} // namespace lumvo
