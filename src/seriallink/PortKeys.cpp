#include "seriallink/PortKeys.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"

#include <QHash>

namespace lumvo {

namespace {

// The defaults of the keys the port opening and the settings builder read.
const QHash<QString, QString>& defaults() {
    static const QHash<QString, QString> table = {
        {QStringLiteral("commport"), QStringLiteral("0")},
        {QStringLiteral("characterdelay"), QStringLiteral("0")},
        {QStringLiteral("characterset"), QStringLiteral("0")},
        {QStringLiteral("handshaking"), QStringLiteral("0")},
        {QStringLiteral("flowmethod"), QStringLiteral("1")},
        {QStringLiteral("dripfeedpacketsize"), QStringLiteral("0")},
        {QStringLiteral("outbuffersize"), QStringLiteral("7")},
        {QStringLiteral("inbuffersize"), QStringLiteral("7")},
        {QStringLiteral("rtsenable"), QStringLiteral("True")},
        {QStringLiteral("dtrenable"), QStringLiteral("True")},
        {QStringLiteral("changeonfly"), QStringLiteral("1")},
        {QStringLiteral("ibaudrate"), QStringLiteral("7")},
        {QStringLiteral("iparity"), QStringLiteral("1")},
        {QStringLiteral("idatalength"), QStringLiteral("2")},
        {QStringLiteral("istopbits"), QStringLiteral("1")},
        {QStringLiteral("userbaudrate"), QStringLiteral("150")},
        {QStringLiteral("refreshrate"), QStringLiteral("9")},
    };
    return table;
}

} // namespace

QString portKey(const QString& key) {
    // The alternative keys ("iBaudrate2", ...) fall back to the plain key's default.
    QString base = key.toLower();
    if (base.endsWith(QLatin1Char('2')) && !defaults().contains(base))
        base.chop(1);
    return GetSettingX(programState().machineSection, key, defaults().value(base));
}

} // namespace lumvo
