#pragma once
// An FTP client for tests without a server: a folder tree in memory, a scripted connection and a record of
// every request. Folders are absolute paths ending in "/"; files are absolute paths.

#include "platform/FtpClient.h"

#include <QMap>
#include <QStringList>

namespace lumvo::test {

class FakeFtpClient final : public platform::FtpClient {
public:
    // The connection's outcome and the working folders the server reports.
    platform::FtpConnectResult::Outcome connectOutcome = platform::FtpConnectResult::Outcome::Connected;
    QByteArray loginFolder = "/";
    QMap<QByteArray, QByteArray> files;    // path -> bytes
    QList<QByteArray> folders{"/"};        // existing folders (absolute, ending in "/")
    QMap<QByteArray, QByteArray> listings; // folder -> LIST reply; absent: no LIST reply (failure)
    QList<QByteArray> refuseCreate;        // upload paths the server refuses

    QStringList requests; // "connect <user> <folder>", "list <folder>", "get <path>", "put <path>", "quit"
    platform::FtpLogin lastLogin;

    platform::FtpConnectResult connect(const platform::FtpLogin& login, const QByteArray& folder) override;
    bool isConnected() const override { return connected_; }
    void disconnect() override;
    platform::FtpListResult list(const QByteArray& folder) override;
    platform::FtpTransferResult download(const QByteArray& remotePath, QIODevice& sink,
                                         const Progress& progress) override;
    platform::FtpTransferResult upload(const QByteArray& remotePath, QIODevice& source, qint64 size,
                                       const Progress& progress) override;

private:
    bool connected_ = false;
};

} // namespace lumvo::test
