#pragma once
// The machine's FTP keys, read from its section of the settings file the command line names.

#include "platform/FtpClient.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace lumvo::ftp {

// The passive-mode bit of the connection flags kept in `ftpPassive`.
constexpr quint32 passiveFlag = 0x08000000;

struct FtpMachineKeys {
    quint32 flags = passiveFlag; // ftpPassive
    QString server;              // ftp
    QString username;
    QString password;        // passed to the connection and nowhere else
    std::optional<int> port; // nullopt when the key holds no port
    QString initialfolder;
};

FtpMachineKeys readFtpMachineKeys(const QString& section);

// `ftpPassive` as 32 bits: a decimal number, signed or not; text that is no such number keeps the default.
quint32 connectionFlags(const QString& text);

// `port`: 1 to 65535; empty or 0 means 21; anything else is no port.
std::optional<int> portNumber(const QString& text);

// "/" when empty, else the folder with "/" appended unless it ends in one.
QByteArray normaliseInitialFolder(const QByteArray& folder);

// The initial folder counts as found when the server's working folder, with "/" appended unless it ends
// in one, equals it in upper case.
bool initialFolderFound(const QByteArray& reply, const QByteArray& initialFolder);

platform::FtpLogin loginOf(const FtpMachineKeys& keys);

} // namespace lumvo::ftp
