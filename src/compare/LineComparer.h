#pragma once
// Our own file comparer. It compares two trimmed copies line by line and writes the report the compare
// reads back into its grids:
//
//   a heading line
//   per difference block:  "***** " + first name, that side's shown lines, "***** " + second name, its
//                          shown lines, "*****", an empty line
//   a shown line:          the 1-based line number right-aligned in spaces, ":", two spaces, the text
//
// Each side shows the last matching line before the difference and the first matching line after it, where
// they exist; a side of three or more shown lines is its first line, "...", its last line. Equal copies give
// the single verdict "FC: no differences encountered"; when no matching pair lies within 100 lines on both
// sides the report ends with "Resync Failed.  Files are too different.". Case-sensitive; with ignoreSpaces
// runs of spaces and tabs compare as one space. Lines end with CR LF.

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>

namespace lumvo::compare {

inline constexpr char noDifferencesVerdict[] = "FC: no differences encountered";
inline constexpr char resyncFailedVerdict[] = "Resync Failed.  Files are too different.";
inline constexpr int resyncWindow = 100;

struct ComparerInput {
    QByteArrayView first;  // the original's trimmed copy
    QByteArrayView second; // the modified file's trimmed copy
    QByteArray firstName;  // written after "***** " exactly as given
    QByteArray secondName;
    bool ignoreSpaces = false;
};

enum class ComparerOutcome { Differences, NoDifferences, ResyncFailed, Stopped };

struct ComparerReport {
    ComparerOutcome outcome = ComparerOutcome::NoDifferences;
    QByteArray text;
};

// stop is polled while comparing; once set the comparer returns Stopped with a partial report.
ComparerReport compareCopies(const ComparerInput& input, const std::atomic<bool>* stop = nullptr);

} // namespace lumvo::compare
