#pragma once
// The print file of the compare window: the two grids side by side in columns of 30 characters with a
// marker between them (" xx   " for a row that differs, " ==   " for an unchanged one), below a header of ten
// lines; the whole file or only the rows that differ, whichever tab of the window is current. Lines end with
// CR LF; the text is the programs' bytes.

#include <QByteArray>
#include <QString>

#include <functional>

namespace lumvo::compare {

struct CompareResult;

// The text cut or filled to width + 3 characters: a shorter text with spaces, a text of width characters
// or more as its first width characters and "...".
QString padout(int width, const QString& text);

struct PrintoutRequest {
    bool wholeFile = true; // "Print Entire Side By Side File", else only the rows that differ
    QString title;         // the program title
    QString original;      // [Settings] FileCompare1
    QString modified;      // [Settings] FileCompare2
    QString date;          // the date and time of the printout, as shown
};

// A comparison is shown: both grids hold a row below their header row. Without one there is nothing to print.
bool hasComparison(const CompareResult& result);

enum class PrintFileOutcome { Written, Stopped, Failed };

// Writes the print file row by row; a result without a comparison gives an empty file. After each row:
// progress(row) when the row is a multiple of 100, then stopRequested() (which may let window events run); true
// ends the rows there and keeps what was written.
PrintFileOutcome writePrintFile(const QString& path, const CompareResult& result, const PrintoutRequest& request,
                                const std::function<bool()>& stopRequested,
                                const std::function<void(qsizetype row, qsizetype rows)>& progress, QString* error);

} // namespace lumvo::compare
