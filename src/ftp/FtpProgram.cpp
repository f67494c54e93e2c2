/*
 * Keeps the state of one FTP session and does the work around the transfers: connecting, listing
 * and logging. connectToCnc has to succeed first, since it fills in the folders that the remote
 * paths and the log lines are built from. Messages the operator must see go through the prompts,
 * while info and status lines reach the browse window and are dropped when there is none.
 */
#include "ftp/FtpProgram.h"

#include "foundation/TransferLog.h"
#include "foundation/modIniStorage.h"
#include "ftp/FtpMachineKeys.h"
#include "platform/Clock.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

#include <QLocale>

namespace lumvo::ftp {

using platform::Icon;
using platform::prompts;

namespace {

const QString ftpTitle = QStringLiteral("ftp");

void say(const QString& text, Icon icon, const QString& title = ftpTitle) {
    prompts().message(text, platform::Buttons::Ok, icon, title);
}

} // namespace

QString formatRemoteDate(const QDateTime& when) {
    return QLocale().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("HH:mm"));
}

// The filter's length decides whether the dot counts: "*.NC" compares ".NC", but "*.TXT" compares
// "TXT".
bool passesFilter(const QByteArray& name, const QString& filter) {
    if (filter == QLatin1String("*.*"))
        return true;
    // Latin-1 turns each byte into one character, so names in any encoding decode and the last
    // three characters are the last three bytes.
    const QString text = QString::fromLatin1(name);
    return text.right(3).compare(filter.right(3), Qt::CaseInsensitive) == 0;
}

bool isSafeLocalName(const QByteArray& name) {
    if (name.isEmpty() || name == "." || name == ".." || name.size() > 255)
        return false;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below 0x20,
        // which would reject names with accented letters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

// The client is held by reference and must outlive this object.
FtpProgram::FtpProgram(FtpProgramValues programValues, platform::FtpClient& client)
    : values(std::move(programValues)), client_(client) {}

void FtpProgram::info(const QString& line) {
    if (browse)
        browse->appendInfo(line);
}

void FtpProgram::status(const QString& text) {
    if (browse)
        browse->setStatus(1, text);
}

// With the login folder "/home/cnc", "prog/" becomes "/home/cnc/prog/"; an empty login folder
// counts as "/".
QByteArray FtpProgram::absoluteFolder(const QByteArray& folder) const {
    if (folder.startsWith('/'))
        return folder;
    const QByteArray base = loginFolder.endsWith('/') ? loginFolder : loginFolder + '/';
    return base + folder;
}

// Each failure shows its own message before returning false, so the caller only has to end. A
// missing initial folder is no failure: the session goes on at "/".
bool FtpProgram::connectToCnc() {
    using Outcome = platform::FtpConnectResult::Outcome;
    const FtpMachineKeys keys = readFtpMachineKeys(values.ftpMachineSection);
    initialFolder = normaliseInitialFolder(keys.initialfolder.toUtf8());
    platform::FtpConnectResult result;
    if (!keys.port) {
        result.outcome = Outcome::NoConnection; // no such port: no server can be reached on it
    } else {
        result = client_.connect(loginOf(keys), initialFolder);
    }
    switch (result.outcome) {
    case Outcome::NoHandle:
        say(QStringLiteral("Couldn't Connect To CNC Server"), Icon::Critical);
        return false;
    case Outcome::NoConnection:
        say(QStringLiteral("Can't Connect To CNC Server"), Icon::Exclamation);
        return false;
    case Outcome::Failed:
        // The error text is held in result, so it can still be shown after the disconnect.
        client_.disconnect();
        say(result.error, Icon::None);
        return false;
    case Outcome::Connected:
        break;
    }
    loginFolder = result.loginFolder;
    const QByteArray reply = result.workingFolder;
    if (initialFolderFound(reply, initialFolder)) {
        // Takes the configured spelling, not the server's, although the comparison ignores case.
        remoteFolder = initialFolder;
    } else {
        say(QStringLiteral("Couldn't Find Initial Folder"), Icon::Information);
        remoteFolder = "/";
    }
    remotePattern = reply + (reply.endsWith('/') ? "*.*" : "/*.*");
    return true;
}

void FtpProgram::disconnectFtp() {
    client_.disconnect();
    info(QStringLiteral(" > Server disconnected."));
}

// The filter applies to files alone; folders are kept whatever their extension, so that the
// operator can still walk into them.
RemoteListing FtpProgram::listRemote(const QByteArray& folder, const QString& filter) {
    RemoteListing listing;
    const platform::FtpListResult reply = client_.list(folder);
    listing.ok = reply.ok;
    if (!reply.ok)
        return listing; // a failed listing is an empty one
    for (const platform::FtpListEntry& entry : platform::parseFtpListing(reply.listing, platform::clock().wallNow())) {
        if (entry.name.isEmpty())
            continue;
        if (entry.folder) {
            if (entry.name != "." && entry.name != ".." && isSafeLocalName(entry.name))
                listing.folders.append(entry);
        } else if (passesFilter(entry.name, filter) && isSafeLocalName(entry.name)) {
            // A downloaded file takes the listed name as its local name: only safe names are offered.
            listing.files.append(entry);
        }
    }
    return listing;
}

// Reads remoteFolder as it stands, so the folder of the transfer must be set before the call. A
// machine without an Alias key is logged under its section name.
void FtpProgram::writeTransferLog(const QString& localPath) {
    const QString folder = QString::fromUtf8(remoteFolder);
    const QString action = values.transferDirection == 0 ? QStringLiteral("FTP Upload to ") + folder
                                                         : QStringLiteral("FTP Download from ") + folder;
    const QString alias = GetSettingX(values.ftpMachineSection, QStringLiteral("Alias"), values.ftpMachineSection);
    const QString logPath = platform::programFolder() + QLatin1Char('/') + transferLogFileName(values.settingsPath);
    QString why;
    // The transfer goes on all the same; the information box tells why the log misses its line.
    if (!appendTransferLogLine(logPath, transferLogLine(alias, action, localPath, platform::clock().wallNow()), &why))
        info(QStringLiteral(" > Transfer log not written: ") + why);
}

} // namespace lumvo::ftp
