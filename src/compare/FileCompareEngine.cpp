#include "compare/FileCompareEngine.h"

#include "compare/CompareCopies.h"
#include "compare/CompareWindowLink.h"
#include "compare/LineComparer.h"
#include "foundation/FileLines.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/EventYield.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

#include <QFile>

#include <chrono>
#include <cmath>
#include <future>

namespace lumvo::compare {

namespace {

void inform(const QString& text, platform::Icon icon = platform::Icon::Information) {
    platform::prompts().message(text, platform::Buttons::Ok, icon, platform::programTitle());
}

QString workFile(const QString& name) {
    return AddDirSep(platform::workFolder()) + name;
}

// Writes the file anew with the bytes; the file's error text when that failed, else empty.
QString writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        return file.errorString().isEmpty() ? QStringLiteral("write failed") : file.errorString();
    return {};
}

// One chosen file read, trimmed and its copy written, away from the window's thread; what failed is told by
// the window's thread, file by file in order.
struct PreparedCopy {
    QString readError; // empty when read
    QByteArray original;
    TrimmedCopy copy;
    QString writeError;
};

PreparedCopy prepareCopy(const QString& file, const QString& copyPath, const TrimOptions& options) {
    PreparedCopy prepared;
    if (!readFileBytes(file, prepared.original, &prepared.readError)) {
        if (prepared.readError.isEmpty())
            prepared.readError = QStringLiteral("read failed");
        return prepared;
    }
    prepared.copy = trimSequenceNumbers(prepared.original, options);
    prepared.writeError = writeBytes(copyPath, prepared.copy.text);
    return prepared;
}

} // namespace

qint64 FileCompareEngine::maximumLines(int entry) {
    static constexpr qint64 maxima[] = {250, 500, 1000, 2000, 5000, 10000, 10000000};
    return entry >= 0 && entry < int(std::size(maxima)) ? maxima[entry] : 0;
}

void FileCompareEngine::cmdCompareClick() {
    if (!link_.pickFiles())
        return;
    platform::yieldEvents();
    compareFiles[0] = GetSettingX(QStringLiteral("Settings"), QStringLiteral("FileCompare1"), QString());
    compareFiles[1] = GetSettingX(QStringLiteral("Settings"), QStringLiteral("FileCompare2"), QString());
    if (!FileExists(compareFiles[0]) || !FileExists(compareFiles[1])) {
        inform(QStringLiteral("Some Files Don't Exist!"), platform::Icon::Exclamation);
        return;
    }
    compareFiles[0] = getShortPath(compareFiles[0]);
    compareFiles[1] = getShortPath(compareFiles[1]);
    runCompare();
}

void FileCompareEngine::runCompare() {
    result_.colours = link_.compareColours();
    result_.currentDifference = 0;
    stopRequested_ = false;
    running_ = true;
    link_.setRunning(true);
    link_.setProgress(0);
    link_.showProgress(true);
    for (int i = 0; i < 2; ++i) {
        result_.differences[i].clear();
        result_.grids[i].clear();
    }
    link_.setGridsDrawing(false);
    platform::yieldEvents();

    if (trimCopies() == Step::Abort || runComparer() == Step::Abort)
        return abortRun();
    const qint64 maximum = maximumLines(link_.linesEntry());
    for (int i = 0; i < 2; ++i) {
        if (loadGrid(i, maximum) == Step::Abort)
            return abortRun();
    }
    if (readReport() == Step::Abort || stopNow() || reportOnDisk() == Step::Abort)
        return abortRun();
    secondPass(result_);
    result_.currentDifference = 0;
    result_.lastDifference = int(result_.differences[0].size()) - 1;

    link_.setGridsDrawing(true);
    compareFilePaths[0] = GetSettingX(QStringLiteral("Settings"), QStringLiteral("FileCompare1"), QString());
    compareFilePaths[1] = GetSettingX(QStringLiteral("Settings"), QStringLiteral("FileCompare2"), QString());
    markEdgeLines();
    link_.resultReady(compareFilePaths[0], compareFilePaths[1]);
    link_.setUpdateEnabled(true);
    restore();
}

FileCompareEngine::Step FileCompareEngine::trimCopies() {
    link_.setStatus(QStringLiteral("Trimming Sequence Numbers"));
    const TrimOptions options{link_.stripBlockNumbers(), link_.ignoreSpaces()};
    ignoreSpaces_ = options.ignoreWhite;
    const std::array<QString, 2> copies = {workFile(QStringLiteral("temp1.tmp")),
                                           workFile(QStringLiteral("temp2.tmp"))};
    // The two files are prepared side by side.
    std::future<PreparedCopy> second =
        std::async(std::launch::async, [&] { return prepareCopy(compareFiles[1], copies[1], options); });
    PreparedCopy prepared[2];
    prepared[0] = prepareCopy(compareFiles[0], copies[0], options);
    prepared[1] = second.get();
    for (int i = 0; i < 2; ++i) {
        if (prepared[i].readError.isEmpty() && prepared[i].writeError.isEmpty())
            rememberTempFile(copies[i]); // written, so the exit's clean-up deletes it even when the run ends here
    }
    for (int i = 0; i < 2; ++i) {
        if (!prepared[i].readError.isEmpty()) {
            inform(QStringLiteral("Cannot read %1: %2").arg(compareFiles[i], prepared[i].readError),
                   platform::Icon::Critical);
            return Step::Abort;
        }
        if (!prepared[i].writeError.isEmpty()) {
            inform(QStringLiteral("Cannot write %1: %2").arg(copies[i], prepared[i].writeError),
                   platform::Icon::Critical);
            return Step::Abort;
        }
        originals_[i] = std::move(prepared[i].original);
        firstLines_[i] = std::move(prepared[i].copy.firstLine);
        lastLines_[i] = std::move(prepared[i].copy.lastLine);
        copies_[i] = std::move(prepared[i].copy.text);
        compareFilePaths[i] = compareFiles[i];
    }
    compareFiles = copies;
    return Step::Go;
}

FileCompareEngine::Step FileCompareEngine::runComparer() {
    link_.setStatus(QStringLiteral("Comparing Files..."));
    const ComparerInput input{copies_[0], copies_[1], compareFiles[0].toLocal8Bit(), compareFiles[1].toLocal8Bit(),
                              ignoreSpaces_};
    // The comparer works off the window's thread; the window stays alive and its Stop ends the compare.
    std::future<ComparerReport> work =
        std::async(std::launch::async, [&input, this] { return compareCopies(input, &stopRequested_); });
    while (work.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        platform::yieldEvents();
    ComparerReport report = work.get();
    copies_[0].clear();
    copies_[1].clear();
    if (report.outcome == ComparerOutcome::Stopped || stopNow())
        return Step::Abort;
    resultFile_ = workFile(platform::programTitle() + QStringLiteral(".tmp"));
    {
        // Opened here, so that a report that cannot be written ends the run before anything loads.
        QFile file(resultFile_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            inform(QStringLiteral("Cannot write %1: %2").arg(resultFile_, file.errorString()),
                   platform::Icon::Critical);
            return Step::Abort;
        }
    }
    rememberTempFile(resultFile_);
    report_ = std::move(report.text);
    // The report is written while it is read back; the run completes only once it is on disk.
    reportWrite_ =
        std::async(std::launch::async, [path = resultFile_, bytes = report_] { return writeBytes(path, bytes); });

    // A verdict ends the run with its message; the resync one is shown without its closing full stop.
    link_.setStatus(QStringLiteral("Checking If Files Are Identical..."));
    switch (report.outcome) {
    case ComparerOutcome::NoDifferences:
        inform(QString::fromLatin1(noDifferencesVerdict));
        return Step::Abort;
    case ComparerOutcome::ResyncFailed:
        inform(QString::fromLatin1(resyncFailedVerdict).chopped(1));
        return Step::Abort;
    case ComparerOutcome::Differences:
    case ComparerOutcome::Stopped:
        break;
    }
    return Step::Go;
}

FileCompareEngine::Step FileCompareEngine::loadGrid(int i, qint64 maximum) {
    CompareGrid& grid = result_.grids[i];
    link_.setStatus(QStringLiteral("Loading File ") + compareFilePaths[i] + QStringLiteral("..."));
    platform::yieldEvents();
    const qint64 length = originals_[i].size();
    grid.setFile(std::move(originals_[i]));
    originals_[i] = QByteArray();
    const qsizetype lines = grid.fileLineCount();
    grid.reserveRows(std::min<qint64>(lines, maximum + 1));
    qint64 byteCount = 0;
    for (qsizetype line = 0; line < lines; ++line) {
        // The stop request comes from the events let through here, so it is tested at the line after them.
        if (line % 256 == 0)
            platform::yieldEvents();
        grid.appendLine(line);
        byteCount += grid.text(line + 1).size() + 2;
        if (stopNow())
            return Step::Abort;
        if (line + 1 > maximum) {
            inform(QStringLiteral("Maximum Number Of Lines Exceeded"));
            return Step::Abort;
        }
        if ((line + 1) % 100 == 0 && length > 0)
            link_.setProgress(int(std::lround(double(byteCount) / double(length) * 100.0)));
    }
    return Step::Go;
}

FileCompareEngine::Step FileCompareEngine::readReport() {
    const QByteArray report = std::move(report_);
    report_ = QByteArray();
    bool stop = stopNow();
    // A Stop pressed while the report is read arrives with the events let through, so it is carried over.
    const auto letEventsRun = [&] {
        platform::yieldEvents();
        if (stopNow())
            stop = true;
    };
    const ReadOutcome outcome = readCompareReport(
        report, {compareFiles[0].toLocal8Bit(), compareFiles[1].toLocal8Bit()}, result_, stop, letEventsRun);
    if (stop)
        stopRequested_ = true;
    return outcome == ReadOutcome::Completed ? Step::Go : Step::Abort;
}

FileCompareEngine::Step FileCompareEngine::reportOnDisk() {
    if (!reportWrite_.valid())
        return Step::Go;
    const QString error = reportWrite_.get();
    if (error.isEmpty())
        return Step::Go;
    inform(QStringLiteral("Cannot write %1: %2").arg(resultFile_, error), platform::Icon::Critical);
    return Step::Abort;
}

void FileCompareEngine::markEdgeLines() {
    // The alignment leaves the first and last shown line of each block unchanged because the comparer shows
    // a matching line there; a block that starts at the first or ends at the last line has none.
    const auto differ = [](const std::optional<QByteArray>& a, const std::optional<QByteArray>& b) {
        return a.value_or(QByteArray()) != b.value_or(QByteArray());
    };
    if (differ(firstLines_[1], firstLines_[0])) {
        result_.grids[0].setColour(1, colourDifferent);
        result_.grids[1].setColour(1, colourDifferent);
    }
    if (differ(lastLines_[1], lastLines_[0])) {
        for (CompareGrid& grid : result_.grids)
            grid.setColour(grid.rowCount() - 1, colourDifferent);
    }
}

void FileCompareEngine::abortRun() {
    link_.setGridsDrawing(true);
    restore();
}

void FileCompareEngine::restore() {
    if (reportWrite_.valid())
        reportWrite_.wait();
    reportWrite_ = {};
    for (int i = 0; i < 2; ++i) {
        originals_[i] = QByteArray();
        copies_[i] = QByteArray();
    }
    report_ = QByteArray();
    link_.showProgress(false);
    link_.setStatus(QStringLiteral("Ready..."));
    link_.setRunning(false);
    running_ = false;
}

} // namespace lumvo::compare
