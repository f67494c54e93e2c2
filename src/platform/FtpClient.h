#pragma once
// The FTP client of the FTP program: one control connection to one server, kept while connected.
//
// Remote paths are bytes as the server names them and always absolute ("/PROGRAMS/O1000.NC"), so nothing
// depends on the server's working folder after the connection. A path holding CR, LF or NUL is refused
// before any command goes out (it would add a command of its own). Transfers use type I (bytes unchanged).
// The password goes to the server's PASS command and nowhere else: never into a URL, a trace or a message.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <functional>

namespace lumvo::platform {

struct FtpLogin {
    QString host;
    int port = 21;
    QString user;
    QString password;
    bool passive = true; // PASV (the address of its reply ignored); else PORT
};

struct FtpConnectResult {
    enum class Outcome {
        Connected,
        NoHandle,     // the client itself could not be set up
        NoConnection, // server not reached, or the login refused
        Failed,       // connected, but a later step failed (error says which)
    };
    Outcome outcome = Outcome::NoConnection;
    QString error;
    QByteArray loginFolder;   // the working folder right after the login
    QByteArray workingFolder; // the working folder after changing to the initial folder (unchanged if it failed)
};

struct FtpTransferResult {
    enum class Outcome {
        Done,       // the whole file moved
        Cancelled,  // the progress callback asked to stop
        OpenFailed, // the server refused to open (download) or create (upload) the remote file
        DataFailed, // the file could not be moved whole (connection lost, cut short, local write failed)
    };
    Outcome outcome = Outcome::DataFailed;
    QString error;
    qint64 bytes = 0; // bytes moved
};

struct FtpListResult {
    bool ok = false;
    QString error;
    QByteArray listing; // the LIST reply as the server sent it
};

class FtpClient {
public:
    // Bytes moved in this file so far and the file's size as far as known (-1 unknown); false cancels.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    virtual ~FtpClient() = default;

    // Logs in, reads the working folder (PWD), changes to folder (CWD, a failure is no error) and reads the
    // working folder again. Keeps the connection for the requests below.
    virtual FtpConnectResult connect(const FtpLogin& login, const QByteArray& folder) = 0;
    virtual bool isConnected() const = 0;
    virtual void disconnect() = 0;

    // The LIST of a folder (absolute, ending in "/").
    virtual FtpListResult list(const QByteArray& folder) = 0;

    // Streams the remote file into sink. Done only when as many bytes arrived as the server announced.
    virtual FtpTransferResult download(const QByteArray& remotePath, QIODevice& sink, const Progress& progress) = 0;

    // Streams size bytes from source into the remote file, creating or replacing it.
    virtual FtpTransferResult upload(const QByteArray& remotePath, QIODevice& source, qint64 size,
                                     const Progress& progress) = 0;
};

// Why a remote path would be refused; empty when it may be sent.
QString checkRemotePath(const QByteArray& path);

} // namespace lumvo::platform
