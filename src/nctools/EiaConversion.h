#pragma once
// Conversion of files in EIA tape code to ASCII: each chosen file is translated byte by byte through one
// section of the code-set file and written beside it as "eia2ascii-" + its name, which then opens in a new
// editor window. The source is streamed through a buffer, so a file of any size converts in constant memory.
// The result is written to a new file renamed into place: a source that cannot be read or a result that
// cannot be written is reported with the file and the reason, leaves any earlier result as it was, and
// opens nothing.

#include "machines/EiaCodeTable.h"

#include <QString>

#include <functional>

class QIODevice;

namespace lumvo::nctools {

// Every byte of in through the table (dropped bytes left out) into out, chunk bytes at a time. False, with
// the reason, when reading or writing fails.
bool convertStream(const EiaCodeTable& table, QIODevice& in, QIODevice& out, QString* error, qint64 chunk = 64 * 1024);

// The output path of a source: its folder + "eia2ascii-" + its file name.
QString eiaOutputPath(const QString& source);

// One file: source to eiaOutputPath(source). False, with "<file>: <reason>" in error, on failure.
bool convertEiaFile(const EiaCodeTable& table, const QString& source, QString* error);

struct EiaConversionLinks {
    // The program file dialog (purpose, title): one path, or the folder and the names separated by NUL, or
    // empty when cancelled.
    std::function<QString(const QString& purpose, const QString& title)> OpenCNCFile;
    // Opens a file in a new editor window with the editor's checks (zero length, NUL characters).
    std::function<bool(const QString& path)> openFileInNewWindow;
    QString codeSetFile = codeSetPath();
};

// The command: loads the section transferWhichWay ("Eia2Ascii") from the code-set file, asks for the files
// and converts them in turn.
void convertEIAtoASCII(const QString& transferWhichWay, const EiaConversionLinks& links);

} // namespace lumvo::nctools
