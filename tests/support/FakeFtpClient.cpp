/*
 * Answers FTP calls from maps that the test fills, and notes each connect, list and transfer
 * before deciding its outcome, so failed ones are on record too. Uploads go into the same map that
 * downloads read, so a file sent can be fetched back. Listings are separate: an upload does not
 * change what list() replies. Transfers and listings do not look at the connection state.
 */
#include "FakeFtpClient.h"

namespace lumvo::test {

using platform::FtpConnectResult;
using platform::FtpTransferResult;

FtpConnectResult FakeFtpClient::connect(const platform::FtpLogin& login, const QByteArray& folder) {
    lastLogin = login;
    requests << QStringLiteral("connect %1 %2").arg(login.user, QString::fromLatin1(folder));
    FtpConnectResult result;
    result.outcome = connectOutcome;
    if (connectOutcome != FtpConnectResult::Outcome::Connected) {
        result.error = QStringLiteral("fake failure");
        return result;
    }
    connected_ = true;
    result.loginFolder = loginFolder;
    // CWD as a server does it: relative to the login folder, a missing folder leaves it unchanged.
    QByteArray target = folder.startsWith('/') ? folder : loginFolder + (loginFolder.endsWith('/') ? "" : "/") + folder;
    // Example: login folder "/home/" and folder "parts" give "/home/parts/". If folders holds
    // "/home/PARTS/", the working folder becomes "/home/PARTS", in the stored spelling and without
    // the last slash; the root keeps its slash.
    if (!target.endsWith('/'))
        target += '/';
    result.workingFolder = loginFolder;
    for (const QByteArray& existing : folders)
        if (existing.toUpper() == target.toUpper()) // a server on a case-blind file system
            result.workingFolder = existing.size() > 1 ? existing.chopped(1) : existing;
    return result;
}

void FakeFtpClient::disconnect() {
    if (connected_)
        requests << QStringLiteral("quit");
    connected_ = false;
}

platform::FtpListResult FakeFtpClient::list(const QByteArray& folder) {
    requests << QStringLiteral("list ") + QString::fromLatin1(folder);
    platform::FtpListResult result;
    // Success depends on the key being there, not on its content, so an empty listing stands for
    // an empty folder.
    result.ok = listings.contains(folder);
    result.listing = listings.value(folder);
    return result;
}

FtpTransferResult FakeFtpClient::download(const QByteArray& remotePath, QIODevice& sink, const Progress& progress) {
    requests << QStringLiteral("get ") + QString::fromLatin1(remotePath);
    FtpTransferResult result;
    if (!files.contains(remotePath)) {
        result.outcome = FtpTransferResult::Outcome::OpenFailed;
        return result;
    }
    const QByteArray bytes = files.value(remotePath);
    // 2500 bytes go out as 1000, 1000 and 500, with progress at 1000, 2000 and 2500. Each block is
    // written before progress is asked, so a cancelled download leaves that block in the sink. An
    // empty file is Done without a progress call.
    for (qint64 at = 0; at < bytes.size(); at += 1000) {
        const QByteArray block = bytes.mid(at, 1000);
        sink.write(block);
        result.bytes += block.size();
        if (progress && !progress(result.bytes, bytes.size())) {
            result.outcome = FtpTransferResult::Outcome::Cancelled;
            return result;
        }
    }
    result.outcome = FtpTransferResult::Outcome::Done;
    return result;
}

FtpTransferResult FakeFtpClient::upload(const QByteArray& remotePath, QIODevice& source, qint64 size,
                                        const Progress& progress) {
    requests << QStringLiteral("put ") + QString::fromLatin1(remotePath);
    FtpTransferResult result;
    if (refuseCreate.contains(remotePath)) {
        result.outcome = FtpTransferResult::Outcome::OpenFailed;
        return result;
    }
    QByteArray bytes = source.read(size);
    files[remotePath] = bytes;
    result.bytes = bytes.size();
    // The file is already stored at this point, so cancelling changes the outcome but does not
    // remove it.
    if (progress && !progress(result.bytes, size)) {
        result.outcome = FtpTransferResult::Outcome::Cancelled;
        return result;
    }
    result.outcome = FtpTransferResult::Outcome::Done;
    return result;
}

} // namespace lumvo::test
