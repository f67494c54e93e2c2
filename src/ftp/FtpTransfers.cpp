// The transfer runs of FtpProgram: preparing a run and moving its files in the progress window. Downloads and
// uploads share the run itself (bars, counters, paths, cancel); each direction has its own texts, its own way
// of opening the local file and its own answers to the client's outcomes.
#include "ftp/FtpProgram.h"
#include "ftp/frmProg.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lumvo::ftp {

using platform::FtpTransferResult;
using platform::Icon;

namespace {

const QString ftpTitle = QStringLiteral("ftp");

void say(const QString& text, Icon icon, const QString& title = ftpTitle) {
    platform::prompts().message(text, platform::Buttons::Ok, icon, title);
}

// The download bars run to 1.024 times the expected size, as operators know them.
qint64 downloadScale(qint64 bytes) {
    // Multiplying before dividing keeps the fraction in whole numbers: 1000 bytes give 1024, while
    // 41 bytes add nothing, as 984 / 1000 is 0.
    return bytes + bytes * 24 / 1000;
}

// The counterpart of the encodeName call in prepareRun, so a local name comes back from its bytes
// as it was.
QString nameText(const QByteArray& name) {
    return QFile::decodeName(name);
}

void reportIncomplete(const QStringList& failed) {
    say(QStringLiteral("Transfer Incomplete") + QLatin1Char('\n') + failed.join(QLatin1Char('\n')), Icon::Exclamation);
}

} // namespace

// The window starts downloadFiles or uploadFiles itself while exec runs, so the outcome is read
// after exec has returned.
RunOutcome FtpProgram::showProgress(const FtpRun& run) {
    frmProg progress(*this, run, browse ? browse->window() : nullptr);
    progress.exec();
    return progress.outcome();
}

RunOutcome FtpProgram::prepareDownload() {
    return prepareRun(false);
}

RunOutcome FtpProgram::prepareUpload() {
    return prepareRun(true);
}

// Brings both modes to the same FtpRun: a direct transfer gives one file, browse mode the selected
// rows. Whatever prevents a start is reported here, before a progress window opens.
RunOutcome FtpProgram::prepareRun(bool upload) {
    if (!connected()) {
        say(upload ? QStringLiteral("not connected to any server!") : QStringLiteral("Not connected to any server!"),
            Icon::Information);
        return RunOutcome::Stopped;
    }
    FtpRun run;
    run.upload = upload;
    if (!values.browseMode()) {
        // The local file supplies the name and the expected size in both directions, so it must
        // exist for a direct download too.
        const QFileInfo local(values.commandFile);
        if (!local.exists()) {
            say(QStringLiteral("File not found: ") + values.commandFile, Icon::None);
            return RunOutcome::Stopped;
        }
        run.files.append({QFile::encodeName(local.fileName()), local.size()});
    } else {
        if (browse)
            run.files = upload ? browse->selectedLocalFiles() : browse->selectedRemoteFiles();
        if (run.files.isEmpty()) {
            say(upload ? QStringLiteral("No files selected!!") : QStringLiteral("No file selected!!"), Icon::None);
            return RunOutcome::Stopped;
        }
        info(QStringLiteral(" > Collecting file information:"));
        // A download names the remote files whole; an upload names the local files alone.
        const QString folder = upload ? QString() : QString::fromUtf8(remoteFolder);
        int n = 0;
        for (const FtpRunFile& file : run.files)
            info(QString::number(++n) + QStringLiteral(".) ") + folder + nameText(file.name));
    }
    // The total is the run bar's scale, so it has to be complete before the progress window
    // starts.
    for (const FtpRunFile& file : run.files)
        run.total += file.size;
    const RunOutcome outcome = showProgress(run);
    // The pane that received files is listed again after any outcome, because some files may have
    // moved before a cancel or a failure.
    if (browse) {
        if (upload)
            browse->refreshRemote();
        else
            browse->listLocalFiles();
    }
    return outcome;
}

RunOutcome FtpProgram::downloadFiles(const FtpRun& run, TransferProgressView& view) {
    return transferFiles(run, view, false);
}

RunOutcome FtpProgram::uploadFiles(const FtpRun& run, TransferProgressView& view) {
    return transferFiles(run, view, true);
}

// Moves the files one after another and lets each outcome steer the loop: a failed file is noted
// and the next one follows, a cancel ends the loop but still gets the closing messages, and a
// refused file ends the run at once.
RunOutcome FtpProgram::transferFiles(const FtpRun& run, TransferProgressView& view, bool upload) {
    const auto barOf = [upload](qint64 bytes) { return upload ? bytes : downloadScale(bytes); };
    // Cleared at the start, or a cancel from an earlier run would stop this one at its first
    // progress call.
    cancelRequested = false;
    view.setRunBar(barOf(run.total), 0);
    view.setCancelEnabled(true);
    qint64 runDone = 0;
    bool cancelled = false;
    QStringList failed;
    const qsizetype count = run.files.size();
    for (qsizetype i = 0; i < count && !cancelled; ++i) {
        const FtpRunFile& file = run.files[i];
        view.setFileBar(barOf(file.size), 0);
        if (upload) {
            view.setFileText(QStringLiteral("Uploading file: ") + nameText(file.name));
            view.setCounterText(QStringLiteral("File Number %1 of %2").arg(i + 1).arg(count));
            // Must come before remotePath is built and the log line is written, since both read
            // remoteFolder.
            if (!values.browseMode())
                remoteFolder = absoluteFolder(initialFolder); // the configured folder, even when it was not found
        } else {
            view.setFileText(QStringLiteral("Downloading File: ") + nameText(file.name) + QStringLiteral(" / ") +
                             QString::number(file.size) + QStringLiteral(" bytes"));
            view.setCounterText(QStringLiteral("File #%1 of %2").arg(i + 1).arg(count));
        }
        // Plain joining works because remoteFolder ends in "/"; the browse window's local folder
        // keeps the same rule.
        const QByteArray remotePath = remoteFolder + file.name;
        const QString localPath = values.browseMode()
                                      ? (browse ? browse->localFolder() : QString()) + nameText(file.name)
                                      : values.commandFile;
        // Called by the client while data move; returning false asks it to stop. It holds
        // references to this turn's file and to runDone, so it must not be kept beyond the turn.
        const platform::FtpClient::Progress progress = [&](qint64 done, qint64) {
            // The value is the plain byte count while a download's maximum is scaled, so a
            // finished file of 1000 bytes stands at 1000 of 1024.
            view.setFileBar(barOf(file.size), done);
            // runDone holds the bytes of the earlier files: after a first file of 1000 bytes, 200
            // bytes of the second show as 1200.
            view.setRunBar(barOf(run.total), runDone + done);
            // Lets the window handle a click on Cancel, and the flag is read afterwards so that
            // the click counts in this same call.
            platform::yieldEvents();
            return !cancelRequested;
        };
        qint64 moved = 0;
        const FileOutcome outcome = upload ? uploadFile(file, remotePath, localPath, progress, moved)
                                           : downloadFile(remotePath, localPath, progress, moved);
        // Bytes of a failed file count too, so the run bar does not jump back when the next file
        // begins.
        runDone += moved;
        switch (outcome) {
        case FileOutcome::Moved:
            break;
        case FileOutcome::Failed:
            failed.append(nameText(file.name));
            break;
        case FileOutcome::Cancelled:
            cancelled = true;
            break;
        case FileOutcome::RunStopped:
            // Skips the closing messages, because the refusal has already been shown where it
            // happened; names of files that failed earlier are not listed.
            return RunOutcome::Stopped;
        }
    }
    return upload ? finishUploads(cancelled, failed) : finishDownloads(cancelled, failed);
}

// When the target cannot be opened, moved keeps the caller's 0 and the server is not asked for the
// file.
FtpProgram::FileOutcome FtpProgram::downloadFile(const QByteArray& remotePath, const QString& localPath,
                                                 const platform::FtpClient::Progress& progress, qint64& moved) {
    writeTransferLog(localPath);
    info(QStringLiteral(" > Data Transfer..."));
    info(QStringLiteral(" > Downloading from: ") + QString::fromUtf8(remotePath) + QStringLiteral(", to: ") +
         localPath);
    status(QStringLiteral("Transferring data..., wait."));

    // The data land beside the target and replace it only when the whole file has arrived.
    QSaveFile target(localPath);
    if (!target.open(QIODevice::WriteOnly)) {
        info(QStringLiteral(" > Failed: ") + target.errorString());
        return FileOutcome::Failed;
    }
    const FtpTransferResult result = client_.download(remotePath, target, progress);
    moved = result.bytes;
    switch (result.outcome) {
    case FtpTransferResult::Outcome::Done:
        // A complete transfer is not yet a moved file: if the commit fails, the file joins the
        // failed ones although its bytes arrived.
        if (!platform::commitWhole(target)) {
            info(QStringLiteral(" > Failed: ") + target.errorString());
            return FileOutcome::Failed;
        }
        info(QStringLiteral(" > OK"));
        return FileOutcome::Moved;
    case FtpTransferResult::Outcome::Cancelled:
        // Drops the temporary data, so an older file at localPath stays as it was.
        target.cancelWriting();
        info(QStringLiteral(" > Cancelled"));
        return FileOutcome::Cancelled;
    case FtpTransferResult::Outcome::OpenFailed:
        target.cancelWriting();
        say(QStringLiteral("Can't open file path!"), Icon::Exclamation, QStringLiteral("Problem with your URL"));
        info(QStringLiteral(" > Can't open file path! Request canceled!"));
        return FileOutcome::RunStopped;
    case FtpTransferResult::Outcome::DataFailed:
        // The one case that leaves the switch; the shared ending below discards the data and lets
        // the run go on.
        break;
    }
    target.cancelWriting();
    info(QStringLiteral(" > Failed: ") + result.error);
    return FileOutcome::Failed;
}

// Only a refusal by the server drops the rest of the run; a bad name, an unreadable local file or
// broken data costs this file alone.
FtpProgram::FileOutcome FtpProgram::uploadFile(const FtpRunFile& file, const QByteArray& remotePath,
                                               const QString& localPath, const platform::FtpClient::Progress& progress,
                                               qint64& moved) {
    info(QStringLiteral(" > Beginning File Transfer..."));
    info(QStringLiteral(" > Uploading From: ") + localPath + QStringLiteral(", to: ") + QString::fromUtf8(remotePath));
    status(QStringLiteral("Uploading Files..."));
    writeTransferLog(localPath);

    // FTP commands are single lines, so a name holding a line end cannot be sent as part of one.
    if (file.name.contains('\r') || file.name.contains('\n')) {
        info(QStringLiteral(" > Failed: the file name holds a line end"));
        return FileOutcome::Failed;
    }
    // The local file is opened first: a missing one must not leave an empty program on the machine.
    QFile source(localPath);
    if (!source.open(QIODevice::ReadOnly)) {
        info(QStringLiteral(" > Failed: ") + source.errorString());
        return FileOutcome::Failed;
    }
    // Sends the size of the opened file, not the one noted at selection, which may have changed
    // since and only scales the bar.
    const FtpTransferResult result = client_.upload(remotePath, source, source.size(), progress);
    moved = result.bytes;
    switch (result.outcome) {
    case FtpTransferResult::Outcome::Done:
        info(QStringLiteral(" > OK"));
        return FileOutcome::Moved;
    case FtpTransferResult::Outcome::Cancelled:
        // Adds no line of its own, as finishUploads reports the cancel for the whole run.
        return FileOutcome::Cancelled;
    case FtpTransferResult::Outcome::OpenFailed:
        say(QStringLiteral("Can't Create This File On The CNC Machine"), Icon::Exclamation);
        info(QStringLiteral(" > Can't Create This File On The CNC Machine: Request Cancelled"));
        return FileOutcome::RunStopped;
    case FtpTransferResult::Outcome::DataFailed:
        break;
    }
    // Shown for each file that breaks off, in addition to the list of failed names that closes an
    // uncancelled run.
    say(QStringLiteral("Can't Write Data!"), Icon::Exclamation);
    info(QStringLiteral(" > Can't Write Data!"));
    info(QStringLiteral(" > Failed: ") + result.error);
    return FileOutcome::Failed;
}

// A cancel outranks failures in the outcome but does not hide them: if one file fails and the next
// is cancelled, the failed name is listed first, then the cancel is told, and the run is
// Cancelled. On a quiet command line the cancel shows only in the outcome.
RunOutcome FtpProgram::finishDownloads(bool cancelled, const QStringList& failed) {
    if (!failed.isEmpty())
        reportIncomplete(failed); // also on a quiet command line: a cut program must not pass unnoticed
    if (values.showFinalMessage) {
        if (cancelled)
            say(QStringLiteral("Transfer Cancelled"), Icon::Information);
        else if (failed.isEmpty())
            say(QStringLiteral("Data transfer completed."), Icon::Information);
    }
    if (cancelled)
        return RunOutcome::Cancelled;
    return failed.isEmpty() ? RunOutcome::Complete : RunOutcome::Incomplete;
}

// Unlike a download, a cancelled upload is announced on a quiet command line too, and it returns
// before any failed names are listed. Only the success message depends on showFinalMessage.
RunOutcome FtpProgram::finishUploads(bool cancelled, const QStringList& failed) {
    if (cancelled) {
        info(QStringLiteral(" > User Pressed Cancel!"));
        say(QStringLiteral("User Cancelled"), Icon::Information);
        return RunOutcome::Cancelled;
    }
    if (!failed.isEmpty()) {
        reportIncomplete(failed);
        return RunOutcome::Incomplete;
    }
    if (values.showFinalMessage)
        say(QStringLiteral("Files Transferred Successfully"), Icon::Information);
    return RunOutcome::Complete;
}

} // namespace lumvo::ftp
