#pragma once
// Several program files joined into one, in the order given. Ctrl-Z end-of-file characters are removed; with
// trimming on, the "%" characters that would stand inside the joined program go: each file's text is cut in
// two halves (the middle character of an odd length in the second), the first file keeps the "%" of its first
// half (unless the machine's header brings its own "%"), the last file those of its second half (unless the
// trailer brings one), and every other file loses them all.
//
// A file missing or unreadable ends the merge, naming it: a merge never goes out with a program left out. The
// result is written to a temporary file and renamed into place.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace lumvo {

struct MergeOptions {
    bool trimPercents = true;
    bool headerHasPercent = false;
    bool trailerHasPercent = false;
};

// One file's text as it goes into the merge: entry is its 0-based place among count files.
QByteArray mergedPart(QByteArray text, int entry, int count, const MergeOptions& options);

// Joins the files into target; false with a readable error naming the file that failed. progress gets the
// percentage after each file.
bool mergeFiles(const QStringList& files, const QString& target, const MergeOptions& options, QString* error,
                const std::function<void(double percent)>& progress = {});

// "merge.$$$" in the program folder.
QString mergeFilePath();

} // namespace lumvo
