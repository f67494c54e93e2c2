/*
 * Logs in to an FTP server and lists, downloads and uploads over one kept connection, driving a
 * libcurl easy handle through a multi handle. connect() must succeed first: it creates both
 * handles and stores the login and base URL, and the other operations answer "Not connected" while
 * handle_ is null. Each operation fills a Request on its stack; prepare() resets the handle and
 * ties it to that Request, perform() adds the command lists and run() drives the transfer. The
 * callbacks collect replies, data and failure flags in the Request, from which the operation
 * derives its outcome.
 */
#include "platform/CurlFtpClient.h"

#include "platform/SaveFile.h"

#include <QFileDevice>

#include <curl/curl.h>
#include <fcntl.h>

#include <cstring>

namespace lumvo::platform {

// libcurl writes up to CURL_ERROR_SIZE bytes into the error buffer without being told its length,
// so a larger constant has to stop the build.
static_assert(CURL_ERROR_SIZE <= 256, "the error buffer is sized for CURL_ERROR_SIZE");

namespace {

// One limit for several phases: connecting, waiting for a reply, waiting for the server's data
// connection in active mode, and a stalled transfer. It is a long because curl_easy_setopt is
// variadic and reads these options as long.
constexpr long limitSeconds = 60;

// A download into a file hands its data to the disk in steps of this size while they still arrive.
constexpr qint64 writebackStep = 4 * 1024 * 1024;

CURL* easy(void* handle) {
    return static_cast<CURL*>(handle);
}

// A curl_slist owned for the length of one request.
class CommandList {
public:
    CommandList() = default;
    ~CommandList() { curl_slist_free_all(list_); }
    // A copy would free the same list twice.
    CommandList(const CommandList&) = delete;
    CommandList& operator=(const CommandList&) = delete;
    // curl_slist_append copies the text, so a temporary will do; while list_ is null it starts a
    // new list.
    void add(const QByteArray& command) { list_ = curl_slist_append(list_, command.constData()); }
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

// The URL path of an absolute remote path: its first "/" encoded as %2F (an absolute path to libcurl), every
// byte but "/" and the unreserved ones percent-encoded.
QByteArray urlPath(const QByteArray& absolutePath) {
    // "/nc/part 1.txt" becomes "/%2Fnc/part%201.txt". Without the %2F libcurl would take the path
    // as relative to the login folder. mid(1) drops the first byte unseen, so checkRemotePath()
    // must have accepted the path before.
    return QByteArrayLiteral("/%2F") + absolutePath.mid(1).toPercentEncoding("/");
}

// Keeps out characters that would change the meaning of the URL the host is put into, such as "/",
// "@" and "%". The 0x7f test is needed because isLetterOrNumber() also accepts letters outside
// ASCII. Colons pass for the sake of IPv6 addresses.
bool hostIsPlain(const QString& host) {
    if (host.isEmpty())
        return false;
    for (const QChar c : host) {
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
                        c == QLatin1Char(':') || c == QLatin1Char('_');
        if (!ok || c.unicode() > 0x7f)
            return false;
    }
    return true;
}

} // namespace

// An empty result means the path is accepted; an empty path is refused as not absolute. download()
// puts the path unencoded into its SIZE command, where a CR or LF would begin another command and
// a NUL would cut the text short.
QString checkRemotePath(const QByteArray& path) {
    if (!path.startsWith('/'))
        return QStringLiteral("The remote path is not absolute");
    for (const char c : path)
        if (c == '\r' || c == '\n' || c == '\0')
            return QStringLiteral("The remote path holds a line end");
    return {};
}

// Takes the quoted folder out of a reply to PWD: 257 "/a""b" is current gives /a"b. Another reply
// code, no quote at all or a missing closing quote gives an empty result.
QByteArray folderOf257Reply(const QByteArray& line) {
    if (!line.startsWith("257"))
        return {};
    const qsizetype open = line.indexOf('"');
    if (open < 0)
        return {};
    QByteArray folder;
    for (qsizetype i = open + 1; i < line.size(); ++i) {
        if (line[i] != '"') {
            folder += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
            folder += '"'; // a doubled quote stands for one
            ++i;
        } else {
            return folder;
        }
    }
    return {}; // no closing quote
}

// The state of one operation, which the static callbacks reach through their self pointer, so it
// must stay at one address until perform() returns. Without a sink, received data collects in
// listing; a source marks an upload. announced is -1 while no size is known.
struct CurlFtpClient::Request {
    QByteArray url;
    CommandList quote;    // before the transfer's own commands
    CommandList prequote; // just before RETR or STOR
    QList<QByteArray> replies;
    QByteArray listing;
    QIODevice* sink = nullptr;
    QIODevice* source = nullptr;
    bool sinkFailed = false;
    bool sourceFailed = false;
    const Progress* progress = nullptr;
    qint64 announced = -1;
    bool cancelled = false;
    qint64 handedToDisk = 0; // bytes of a file sink whose write-out has been started

    // Starts the write-out of what has arrived since the last step, without waiting for it: the sync that
    // ends a download (the file's commit) then waits for the last few megabytes only, not for the whole file.
    void startWriteOut() {
        // Sinks that are no files are left alone. For a file the first step comes once 4194304
        // bytes have been written, the next after as many again. The flush has to come first,
        // because sync_file_range() sees only what has left Qt's own buffer.
        auto* file = qobject_cast<QFileDevice*>(sink);
        if (!file || file->pos() - handedToDisk < writebackStep || !file->flush() || file->handle() < 0)
            return;
        const qint64 written = file->pos();
        ::sync_file_range(file->handle(), handedToDisk, written - handedToDisk, SYNC_FILE_RANGE_WRITE);
        handedToDisk = written; // a failure here is no failure of the download: the commit syncs all
    }

    // libcurl hands over a reply line without a terminating NUL, so its length is size * count.
    // Returning any other number would make libcurl end the transfer.
    static size_t header(char* data, size_t size, size_t count, void* self) {
        QByteArray line(data, qsizetype(size * count));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        static_cast<Request*>(self)->replies.append(line);
        return size * count;
    }
    static size_t write(char* data, size_t size, size_t count, void* self) {
        auto* request = static_cast<Request*>(self);
        const qint64 length = qint64(size * count);
        if (!request->sink) {
            request->listing.append(data, length);
            return size_t(length);
        }
        // A file's write that the disk took only in part is carried on, so that its failure names the reason.
        auto* file = qobject_cast<QFileDevice*>(request->sink);
        if (file ? !writeWhole(*file, QByteArrayView(data, length)) : request->sink->write(data, length) != length) {
            request->sinkFailed = true;
            return 0; // libcurl ends the transfer with a write error
        }
        request->startWriteOut();
        return size_t(length);
    }
    // A return of 0 tells libcurl that the source is at its end. A failed read is noted in
    // sourceFailed, so that upload() can report the source's own error text.
    static size_t read(char* data, size_t size, size_t count, void* self) {
        auto* request = static_cast<Request*>(self);
        const qint64 got = request->source->read(data, qint64(size * count));
        if (got < 0) {
            request->sourceFailed = true;
            return CURL_READFUNC_ABORT;
        }
        return size_t(got);
    }
    // libcurl calls this repeatedly during a request, also while no data moves. With a null or
    // empty progress nothing is cancelled here; a progress that answers false sets cancelled,
    // which tells this abort from others with the same libcurl code.
    static int xferinfo(void* self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                        curl_off_t uploaded) {
        auto* request = static_cast<Request*>(self);
        if (!request->progress || !*request->progress)
            return 0;
        const bool up = request->source != nullptr;
        const qint64 total =
            up ? qint64(uploadTotal) : (request->announced >= 0 ? request->announced : qint64(downloadTotal));
        if (!(*request->progress)(up ? qint64(uploaded) : qint64(downloaded), total)) {
            request->cancelled = true;
            return 1; // libcurl stops with CURLE_ABORTED_BY_CALLBACK
        }
        return 0;
    }
};

// libcurl counts these calls, so each client pairs its own with the cleanup in the destructor,
// which disconnects first because the handles need the library still initialised.
CurlFtpClient::CurlFtpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

CurlFtpClient::~CurlFtpClient() {
    disconnect();
    curl_global_cleanup();
}

void CurlFtpClient::disconnect() {
    if (multi_)
        curl_multi_cleanup(static_cast<CURLM*>(multi_)); // sends QUIT on the open control connection
    if (handle_)
        curl_easy_cleanup(easy(handle_));
    // Nulled so that a second call does nothing and handle_ can serve as the test for being
    // connected.
    multi_ = nullptr;
    handle_ = nullptr;
}

// Prefers the detailed text libcurl left in the buffer and falls back to the general text for the
// code when there is none.
QString CurlFtpClient::errorText(int code) const {
    const QString detail = QString::fromLocal8Bit(errorBuffer_).trimmed();
    return detail.isEmpty() ? QString::fromLatin1(curl_easy_strerror(CURLcode(code))) : detail;
}

// Makes the handle ready for one request; error must not be null. The reset drops the options of
// the request before, such as NOBODY from connect() or UPLOAD, so callers set their own options
// after this call. It does not close the open connection.
bool CurlFtpClient::prepare(Request& request, const QByteArray& remotePath, QString* error) {
    const QString refused = checkRemotePath(remotePath);
    if (!refused.isEmpty()) {
        *error = refused;
        return false;
    }
    CURL* curl = easy(handle_);
    curl_easy_reset(curl);
    // Emptied so that errorText() cannot show the message of an earlier request.
    errorBuffer_[0] = 0;
    request.url = baseUrl_ + urlPath(remotePath);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    const QByteArray user = login_.user.toUtf8();
    const QByteArray password = login_.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData()); // libcurl copies both
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    // Binary transfer: text mode could change line ends, and with them the byte counts that are
    // compared afterwards.
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    if (login_.passive) {
        curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 0L);
        curl_easy_setopt(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L); // NAT boxes on machines announce wrong addresses
    } else {
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-"); // the address of the control connection
        curl_easy_setopt(curl, CURLOPT_FTP_USE_EPRT, 0L);
        curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, limitSeconds * 1000);
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limitSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, limitSeconds);
    // A transfer slower than 1 byte per second for 60 seconds ends as timed out, so a silent peer
    // cannot hold run() for good.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limitSeconds);
    // Keeps libcurl from using signals for its time-outs, as these would touch the whole process
    // and its other threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, bufferSize);
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, bufferSize);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Request::header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &request);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Request::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &request);
    // The progress function is called only with this option at 0; cancelling depends on it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Request::xferinfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &request);
    return true;
}

// Runs the prepared request to its end and returns its CURLcode; the calling thread is blocked
// meanwhile, with the callbacks running on it. A failure of the multi interface itself is turned
// into a CURLcode, so callers have one kind of code to judge.
int CurlFtpClient::run() {
    CURL* curl = easy(handle_);
    auto* multi = static_cast<CURLM*>(multi_);
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode code = CURLE_OK;
    int running = 1;
    while (running > 0) {
        CURLMcode state = curl_multi_perform(multi, &running);
        // Sleeps until a socket is active or waitLimitMs has passed. With running at 0 the wait is
        // skipped, so a finished request returns at once.
        if (state == CURLM_OK && running > 0)
            state = curl_multi_poll(multi, nullptr, 0, waitLimitMs, nullptr);
        if (state != CURLM_OK) {
            code = state == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_BAD_FUNCTION_ARGUMENT;
            break;
        }
    }
    int left = 0;
    // The transfer's own result comes as a message, not from curl_multi_perform(), and has to be
    // read before the handle is removed, which discards it.
    while (const CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            code = message->data.result;
    curl_multi_remove_handle(multi, curl); // the connection stays in the multi handle's cache
    return int(code);
}

int CurlFtpClient::perform(Request& request) {
    CURL* curl = easy(handle_);
    if (request.quote.get())
        curl_easy_setopt(curl, CURLOPT_QUOTE, request.quote.get());
    if (request.prequote.get())
        curl_easy_setopt(curl, CURLOPT_PREQUOTE, request.prequote.get());
    const int code = run();
    // The lists die with the request: the handle must not keep pointers to them.
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(curl, CURLOPT_PREQUOTE, nullptr);
    return code;
}

FtpConnectResult CurlFtpClient::connect(const FtpLogin& login, const QByteArray& folder) {
    using Outcome = FtpConnectResult::Outcome;
    // The connection held so far is gone even when the new login is refused below.
    disconnect();
    FtpConnectResult result;
    if (!hostIsPlain(login.host) || login.port < 1 || login.port > 65535) {
        result.outcome = Outcome::NoConnection;
        result.error = QStringLiteral("Invalid server address or port");
        return result;
    }
    handle_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (!handle_ || !multi_) {
        disconnect();
        result.outcome = Outcome::NoHandle;
        result.error = QStringLiteral("libcurl could not be initialised");
        return result;
    }
    login_ = login;
    const QString host =
        login.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + login.host + QLatin1Char(']') : login.host;
    baseUrl_ = "ftp://" + host.toLatin1() + ':' + QByteArray::number(login.port);
    Request request;
    QString error;
    // The folder is checked here because it goes into the CWD command as it is, without passing
    // through prepare().
    if (folder.contains('\r') || folder.contains('\n') || folder.contains('\0') || !prepare(request, "/", &error)) {
        disconnect();
        result.outcome = Outcome::Failed;
        result.error = error.isEmpty() ? QStringLiteral("The initial folder holds a line end") : error;
        return result;
    }
    curl_easy_setopt(easy(handle_), CURLOPT_NOBODY, 1L); // log in, run the commands, move no data
    request.quote.add("PWD");
    request.quote.add("*CWD " + folder); // "*": a folder the server lacks is no failure here
    request.quote.add("PWD");
    const int code = perform(request);
    // A refused PWD ends here. The login itself worked by then, so the outcome is Failed and not
    // NoConnection.
    if (code == CURLE_QUOTE_ERROR) {
        result.outcome = Outcome::Failed;
        result.error = errorText(code);
        disconnect();
        return result;
    }
    if (code != CURLE_OK) {
        result.outcome = Outcome::NoConnection;
        result.error = errorText(code);
        disconnect();
        return result;
    }
    QList<QByteArray> folders;
    for (const QByteArray& line : request.replies)
        if (line.startsWith("257 "))
            folders.append(folderOf257Reply(line));
    if (folders.size() < 2) {
        result.outcome = Outcome::Failed;
        result.error = QStringLiteral("The server did not name its working folder");
        disconnect();
        return result;
    }
    result.outcome = Outcome::Connected;
    // Counted from the end, because libcurl may send a PWD of its own at login, which adds a reply
    // in front. With "/home", "/home" and "/nc" the login folder is "/home" and the working folder
    // "/nc"; after a refused CWD both are the same.
    result.loginFolder = folders[folders.size() - 2];
    result.workingFolder = folders.last();
    return result;
}

FtpListResult CurlFtpClient::list(const QByteArray& folder) {
    FtpListResult result;
    if (!handle_) {
        result.error = QStringLiteral("Not connected");
        return result;
    }
    Request request;
    // The trailing slash makes libcurl list a folder instead of fetching a file.
    const QByteArray path = folder.endsWith('/') ? folder : folder + '/';
    if (!prepare(request, path, &result.error))
        return result;
    const int code = perform(request);
    result.ok = code == CURLE_OK;
    if (!result.ok)
        result.error = errorText(code);
    // What arrived is handed over after a failure too, so callers have to look at ok first.
    result.listing = request.listing;
    return result;
}

FtpTransferResult CurlFtpClient::download(const QByteArray& remotePath, QIODevice& sink, const Progress& progress) {
    using Outcome = FtpTransferResult::Outcome;
    FtpTransferResult result;
    if (!handle_) {
        result.outcome = Outcome::OpenFailed;
        result.error = QStringLiteral("Not connected");
        return result;
    }
    Request request;
    if (!prepare(request, remotePath, &result.error)) {
        result.outcome = Outcome::OpenFailed;
        return result;
    }
    if (remotePath.endsWith('/')) {
        result.outcome = Outcome::OpenFailed;
        result.error = QStringLiteral("The remote path names a folder");
        return result;
    }
    // The size the server announces before the data: a data connection that closes early otherwise looks
    // like the end of the file to libcurl when the server's RETR reply names no size.
    request.prequote.add("*SIZE " + remotePath);
    request.sink = &sink;
    request.progress = &progress;
    const int code = perform(request);
    // "213 51200" gives 51200. When the server does not answer SIZE this way, announced stays -1
    // and the length libcurl knows is taken instead; if that is -1 as well, the size is not
    // checked.
    for (const QByteArray& line : request.replies)
        if (line.startsWith("213 "))
            request.announced = line.mid(4).trimmed().toLongLong();
    curl_off_t received = 0;
    curl_easy_getinfo(easy(handle_), CURLINFO_SIZE_DOWNLOAD_T, &received);
    result.bytes = qint64(received);
    if (request.announced < 0) {
        curl_off_t length = -1;
        curl_easy_getinfo(easy(handle_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        request.announced = qint64(length);
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && request.cancelled) {
        result.outcome = Outcome::Cancelled;
    } else if (code == CURLE_REMOTE_FILE_NOT_FOUND || code == CURLE_REMOTE_ACCESS_DENIED ||
               code == CURLE_FTP_COULDNT_RETR_FILE) {
        result.outcome = Outcome::OpenFailed;
        result.error = errorText(code);
    } else if (code != CURLE_OK) {
        result.outcome = Outcome::DataFailed;
        // When the sink refused the data, libcurl knows only of a write error; the sink's own text
        // names the cause.
        result.error = request.sinkFailed ? sink.errorString() : errorText(code);
    } else if (request.announced >= 0 && result.bytes != request.announced) {
        // libcurl reported success, yet 40000 bytes of an announced 51200 are a broken transfer.
        // What was received stays in the sink, so the caller has to discard it.
        result.outcome = Outcome::DataFailed;
        result.error = QStringLiteral("Received %1 of %2 bytes").arg(result.bytes).arg(request.announced);
    } else {
        result.outcome = Outcome::Done;
    }
    return result;
}

FtpTransferResult CurlFtpClient::upload(const QByteArray& remotePath, QIODevice& source, qint64 size,
                                        const Progress& progress) {
    using Outcome = FtpTransferResult::Outcome;
    FtpTransferResult result;
    if (!handle_) {
        result.outcome = Outcome::OpenFailed;
        result.error = QStringLiteral("Not connected");
        return result;
    }
    Request request;
    if (!prepare(request, remotePath, &result.error) || remotePath.endsWith('/')) {
        result.outcome = Outcome::OpenFailed;
        // prepare() has set a text if it failed; an empty one means that the path was accepted but
        // ends with a slash.
        if (result.error.isEmpty())
            result.error = QStringLiteral("The remote path names a folder");
        return result;
    }
    CURL* curl = easy(handle_);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Request::read);
    curl_easy_setopt(curl, CURLOPT_READDATA, &request);
    // size has to be the exact byte count of the source, as any other number of bytes sent counts
    // as DataFailed below.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    request.source = &source;
    request.progress = &progress;
    const int code = perform(request);
    curl_off_t sent = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
    result.bytes = qint64(sent);
    // A failed read of the source ends with this same code; cancelled is false then, so it falls
    // through to DataFailed with the source's error text.
    if (code == CURLE_ABORTED_BY_CALLBACK && request.cancelled) {
        result.outcome = Outcome::Cancelled;
    } else if (code == CURLE_UPLOAD_FAILED || code == CURLE_REMOTE_ACCESS_DENIED ||
               code == CURLE_REMOTE_FILE_NOT_FOUND) {
        result.outcome = Outcome::OpenFailed; // STOR refused
        result.error = errorText(code);
    } else if (code != CURLE_OK) {
        result.outcome = Outcome::DataFailed;
        result.error = request.sourceFailed ? source.errorString() : errorText(code);
    } else if (result.bytes != size) {
        result.outcome = Outcome::DataFailed;
        result.error = QStringLiteral("Sent %1 of %2 bytes").arg(result.bytes).arg(size);
    } else {
        result.outcome = Outcome::Done;
    }
    return result;
}

} // namespace lumvo::platform
