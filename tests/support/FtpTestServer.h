#pragma once
// A real FTP server (pyftpdlib, run by /usr/bin/python3) on 127.0.0.1 serving a temporary folder, for the
// FTP program's tests and benchmark. See ftp_server.py for the variants.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace lumvo::test {

class FtpTestServer {
public:
    struct Options {
        QString variant;   // "", "dos", "throttle", "cut"
        int limit = 65536; // bytes a second for "throttle"
        QString user = QStringLiteral("operator");
        QString password = QStringLiteral("s3cret-Pw");
    };
    FtpTestServer();
    explicit FtpTestServer(const Options& options);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    QString root() const { return dir_.path(); } // the server's "/"
    const Options& options() const { return options_; }

    void write(const QString& remotePath, const QByteArray& bytes) const; // path below the root
    QByteArray read(const QString& remotePath) const;
    bool exists(const QString& remotePath) const;

private:
    Options options_;
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

} // namespace lumvo::test
