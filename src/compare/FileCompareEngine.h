#pragma once
// The compare run: trimmed copies of the two chosen files, our own comparer on them (off the window's
// thread), its verdict, the two grids loaded from the chosen files, the report read into the difference
// lists and the alignment. Work files in the program folder: "temp1.tmp", "temp2.tmp" (the copies) and the
// program title + ".tmp" (the report); the exit clean-up deletes them.

#include "compare/CompareResult.h"

#include <QString>

#include <array>
#include <atomic>
#include <future>
#include <optional>

namespace lumvo::compare {

class CompareWindowLink;

class FileCompareEngine {
public:
    explicit FileCompareEngine(CompareWindowLink& link) : link_(link) {}

    // The Compare button: the picker, then a run on the two files stored by it.
    void cmdCompareClick();
    // A run on compareFiles (the two chosen files, which must exist).
    void runCompare();
    // The Stop button: the run ends at the next line it reads, or at once while the comparer works.
    void requestStop() { stopRequested_ = true; }
    bool running() const { return running_; }

    std::array<QString, 2> compareFiles;     // the chosen files; the copies while a run compares
    std::array<QString, 2> compareFilePaths; // the files loaded into the grids
    CompareResult& result() { return result_; }
    const CompareResult& result() const { return result_; }

    // The maximum number of lines per file for an entry of the lines list (0 for none selected).
    static qint64 maximumLines(int entry);

private:
    enum class Step { Go, Abort };
    Step trimCopies();
    Step runComparer();
    Step loadGrid(int i, qint64 maximum);
    Step readReport();
    Step reportOnDisk();
    void markEdgeLines();
    void abortRun();
    void restore();
    bool stopNow() const { return stopRequested_; }

    CompareWindowLink& link_;
    CompareResult result_;
    std::atomic<bool> stopRequested_ = false;
    bool running_ = false;
    bool ignoreSpaces_ = false;
    // Each chosen file is read once: its trimmed copy and its grid come from the same bytes. The copies and
    // the report stay in memory from their writing to their reading.
    QByteArray originals_[2];
    QByteArray copies_[2];
    QByteArray report_;
    std::optional<QByteArray> firstLines_[2];
    std::optional<QByteArray> lastLines_[2];
    QString resultFile_;
    std::future<QString> reportWrite_; // the report's writing: its error text, empty when written
};

} // namespace lumvo::compare
