#pragma once
// The FTP program's command line and the values it fixes for the whole run.
//
// The main program starts the FTP program with "?file?machine?direction?settings[?quiet]": each field is
// introduced by "?", text before the first "?" is ignored, and a fifth "?" alone makes the run quiet. An empty
// settings field names the program folder's settings file.

#include <QString>

namespace lumvo::ftp {

// The product edition, told by a word in the upper-cased settings path; it chooses filters and file names.
enum class Edition { Lumvo, Tolvan, Kelvaworks, None };
Edition editionOf(const QString& settingsPath);

struct FtpProgramValues {
    QString commandFile;       // "!" for browse mode, else the local file of a direct transfer
    QString ftpMachineSection; // "Machine" + the machine field, unchanged
    int transferDirection = 0; // 0 upload (to the machine), 1 download
    QString settingsPath;      // the settings file every read and write of the program goes to
    bool showFinalMessage = true;
    QString fileFilter; // the first file filter, by edition

    bool browseMode() const { return commandFile == QLatin1String("!"); }
};

struct ParsedCommandLine {
    enum class Outcome {
        Run,
        Invalid,   // fewer than four "?": "Invalid Command String", then the program ends
        EndSilent, // a direction other than "U" or "D": the program ends without a message
    };
    Outcome outcome = Outcome::Invalid;
    FtpProgramValues values; // fileFilter not yet set: it is read from the settings file
};

ParsedCommandLine parseFtpCommandLine(const QString& commandLine);

// "*." + the edition's extension key of the machine (default "TXT"), or "*.TXT" without an edition word.
// Reads the settings file the program's settings access addresses.
QString fileFilterFor(const FtpProgramValues& values);

// The log file's name by edition: "lumvo.log", "kelvaworks.log" or "dnc.log".
QString transferLogFileName(const QString& settingsPath);

} // namespace lumvo::ftp
