#pragma once
// The FTP client on libcurl: one easy handle from connect to disconnect, so every request reuses the
// logged-in control connection (libcurl logs in again by itself if the server dropped it).
//
// Every request names an absolute path and libcurl is told not to change folders (the path goes whole into
// RETR, STOR and LIST). The user name and password are passed as options, never in the URL; verbose tracing
// stays off and no debug callback is installed, because both would print the PASS command. Connect, reply
// and stall limits are 60 s each. Transfers run on the calling thread; the progress callback is where the
// caller lets its window breathe and where a cancel is answered.
//
// Requests run on a multi handle of our own rather than through curl_easy_perform: libcurl (7.88) can leave
// a passive data connection unstarted with nothing to wait on, and its own loop then sleeps a whole second
// before it looks again. Our loop waits at most waitLimitMs at a time.

#include "platform/FtpClient.h"

#include <QList>

namespace lumvo::platform {

class CurlFtpClient final : public FtpClient {
public:
    CurlFtpClient();
    ~CurlFtpClient() override;
    CurlFtpClient(const CurlFtpClient&) = delete;
    CurlFtpClient& operator=(const CurlFtpClient&) = delete;

    FtpConnectResult connect(const FtpLogin& login, const QByteArray& folder) override;
    bool isConnected() const override { return handle_ != nullptr; }
    void disconnect() override;

    FtpListResult list(const QByteArray& folder) override;
    FtpTransferResult download(const QByteArray& remotePath, QIODevice& sink, const Progress& progress) override;
    FtpTransferResult upload(const QByteArray& remotePath, QIODevice& source, qint64 size,
                             const Progress& progress) override;

    // Size of the buffers in which data move between libcurl and the file.
    static constexpr long bufferSize = 512 * 1024;
    // The longest wait for the sockets in one turn of a request's loop.
    static constexpr int waitLimitMs = 10;

private:
    struct Request;
    // Sets the options every request shares and those of this one; the URL names the absolute path.
    bool prepare(Request& request, const QByteArray& remotePath, QString* error);
    int perform(Request& request);
    // Runs the prepared request to its end on the multi handle; libcurl's result code.
    int run();
    QString errorText(int code) const;

    void* handle_ = nullptr; // CURL*
    void* multi_ = nullptr;  // CURLM*: holds the control connection between requests
    QByteArray baseUrl_;     // "ftp://host:port"
    FtpLogin login_;
    char errorBuffer_[256] = {};
};

// The 257 reply's folder ("257 "/a ""b"" c" is current" gives /a "b" c); empty when the line is no 257 reply.
QByteArray folderOf257Reply(const QByteArray& line);

} // namespace lumvo::platform
