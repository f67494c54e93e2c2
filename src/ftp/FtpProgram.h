#pragma once
// The FTP program's run: its values from the command line, the connection to the machine's server, the
// remote listing and the transfer runs. One instance lives for the whole program; the windows reach it by
// reference, and it reaches the browse window through FtpBrowseLink (none in a direct transfer).
//
// Every remote path is absolute. Files are logged in the transfer log just before their data move, so a
// file that fails or is cancelled is logged too. A download lands in a temporary file beside the target and
// replaces it only when the whole file arrived; a run reports success only when every file moved whole.

#include "ftp/FtpBrowseLink.h"
#include "ftp/FtpCommandLine.h"
#include "platform/FtpClient.h"
#include "platform/FtpListing.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace lumvo::ftp {

// What a transfer run shows while it moves data: the progress window.
class TransferProgressView {
public:
    virtual ~TransferProgressView() = default;
    virtual void setFileText(const QString& text) = 0;    // the current file
    virtual void setCounterText(const QString& text) = 0; // "File #n of m"
    virtual void setFileBar(qint64 maximum, qint64 value) = 0;
    virtual void setRunBar(qint64 maximum, qint64 value) = 0;
    virtual void setCancelEnabled(bool enabled) = 0;
};

struct FtpRun {
    bool upload = false;
    QList<FtpRunFile> files;
    qint64 total = 0;
};

enum class RunOutcome {
    Complete,   // every file moved whole
    Cancelled,  // the operator pressed Cancel
    Incomplete, // at least one file failed; the others moved
    Stopped,    // the run could not start or the server refused a file, and the rest was dropped
};

// The remote pane's contents after the listing rules: subfolders, and the files that pass the filter and
// may become local names.
struct RemoteListing {
    bool ok = false;
    QList<platform::FtpListEntry> folders;
    QList<platform::FtpListEntry> files;
};

class FtpProgram {
public:
    FtpProgram(FtpProgramValues values, platform::FtpClient& client);

    FtpProgramValues values;
    FtpBrowseLink* browse = nullptr;
    int progressStartDelayMs = 1000; // the progress window starts its run this long after it appears

    // Connection state.
    QByteArray initialFolder; // the configured folder, normalised
    QByteArray loginFolder;   // the server's working folder right after the login
    QByteArray remoteFolder;  // absolute, ending in "/": where uploads go, downloads come from, the log names
    QByteArray remotePattern; // the search of the first listing: the working folder + "*.*"
    bool cancelRequested = false;

    // Reads the machine keys, connects and checks the initial folder. False when the program must end (the
    // reason has been shown).
    bool connectToCnc();
    bool connected() const { return client_.isConnected(); }
    void disconnectFtp();

    // Lists a remote folder (absolute, ending in "/") by the listing rules and the filter.
    RemoteListing listRemote(const QByteArray& folder, const QString& filter);

    // The transfer log line for a file of the current run.
    void writeTransferLog(const QString& localPath);

    // Build a run from the browse window's selection (browse mode) or the command line's file (direct mode)
    // and carry it out in the progress window.
    RunOutcome prepareDownload();
    RunOutcome prepareUpload();

    // The runs themselves, as the progress window starts them.
    RunOutcome downloadFiles(const FtpRun& run, TransferProgressView& view);
    RunOutcome uploadFiles(const FtpRun& run, TransferProgressView& view);
    void requestCancel() { cancelRequested = true; }

    // A remote folder as an absolute path: a relative one counts from the login folder.
    QByteArray absoluteFolder(const QByteArray& folder) const;

private:
    // What became of one file of a run.
    enum class FileOutcome {
        Moved,
        Failed,     // the run goes on with the next file
        Cancelled,  // the operator pressed Cancel
        RunStopped, // the server refused the file: the rest of the run is dropped
    };

    void info(const QString& line);
    void status(const QString& text);
    RunOutcome prepareRun(bool upload);
    RunOutcome showProgress(const FtpRun& run);
    RunOutcome transferFiles(const FtpRun& run, TransferProgressView& view, bool upload);
    // Log, open the local file, move the data, answer the outcome; moved: the bytes that went.
    FileOutcome downloadFile(const QByteArray& remotePath, const QString& localPath,
                             const platform::FtpClient::Progress& progress, qint64& moved);
    FileOutcome uploadFile(const FtpRunFile& file, const QByteArray& remotePath, const QString& localPath,
                           const platform::FtpClient::Progress& progress, qint64& moved);
    // The closing messages and the run's outcome.
    RunOutcome finishDownloads(bool cancelled, const QStringList& failed);
    RunOutcome finishUploads(bool cancelled, const QStringList& failed);

    platform::FtpClient& client_;
};

// The date of a remote file: the short date of the user's locale, a blank and the time as HH:mm.
QString formatRemoteDate(const QDateTime& when);

// "*.*" passes every name; another filter passes names whose last three characters equal its last three,
// letter case ignored ("*.NC": O1000.NC and o1000.nc, not O1000.NCX).
bool passesFilter(const QByteArray& name, const QString& filter);

// A listed name may become a local file name: not empty, ".", ".." or over 255 bytes, and without "/", "\",
// ":" or control characters.
bool isSafeLocalName(const QByteArray& name);

} // namespace lumvo::ftp
