/*
 * Turns the text keys of one machine section into typed connection values. Bad flag text falls
 * back to passive mode, while a bad port stays nullopt, so the caller can tell it from the default
 * 21 and refuse to connect.
 */
#include "ftp/FtpMachineKeys.h"

#include "foundation/modIniStorage.h"

namespace lumvo::ftp {

quint32 connectionFlags(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // The range covers signed and unsigned 32-bit text: -2147483648 and 2147483648 both give the
    // bits 0x80000000.
    if (!ok || value < -2147483648LL || value > 4294967295LL)
        return passiveFlag;
    return quint32(value);
}

std::optional<int> portNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 21;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok || value < 0 || value > 65535)
        return std::nullopt;
    return value == 0 ? 21 : value;
}

FtpMachineKeys readFtpMachineKeys(const QString& section) {
    FtpMachineKeys keys;
    keys.flags = connectionFlags(GetSettingX(section, QStringLiteral("ftpPassive"), QStringLiteral("134217728")));
    keys.server = GetSettingX(section, QStringLiteral("ftp"), QString());
    keys.username = GetSettingX(section, QStringLiteral("username"), QString());
    keys.password = GetSettingX(section, QStringLiteral("password"), QString());
    keys.port = portNumber(GetSettingX(section, QStringLiteral("port"), QStringLiteral("21")));
    keys.initialfolder = GetSettingX(section, QStringLiteral("initialfolder"), QString());
    return keys;
}

QByteArray normaliseInitialFolder(const QByteArray& folder) {
    if (folder.isEmpty())
        return "/";
    return folder.endsWith('/') ? folder : folder + '/';
}

// Only the reply gets its slash here, so initialFolder must already be normalised: the reply "/NC"
// matches "/nc/" but not "/nc".
bool initialFolderFound(const QByteArray& reply, const QByteArray& initialFolder) {
    const QByteArray withSlash = reply.endsWith('/') ? reply : reply + '/';
    return withSlash.toUpper() == initialFolder.toUpper();
}

platform::FtpLogin loginOf(const FtpMachineKeys& keys) {
    platform::FtpLogin login;
    login.host = keys.server;
    // A missing port becomes 0, so keys.port has to be tested before this login is used, as
    // connectToCnc does.
    login.port = keys.port.value_or(0);
    login.user = keys.username;
    login.password = keys.password;
    login.passive = (keys.flags & passiveFlag) != 0;
    return login;
}

} // namespace lumvo::ftp
