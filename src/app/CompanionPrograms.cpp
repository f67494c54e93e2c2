/*
 * Decides whether and how a neighbouring program can start, and launches nothing itself. Each
 * builder sets the program path and an outcome in a CompanionStart; the FTP builder returns at the
 * first check that fails, so its arguments are filled only for a start that can go ahead.
 */
#include "app/CompanionPrograms.h"

#include "platform/ProgramFolders.h"

#include <QFileInfo>

#include <algorithm>

namespace lumvo {

CompanionStart ftpStart(const QString& folder, const QString& direction, const QString& file, int machineNumber,
                        const QString& settingsFile) {
    CompanionStart start;
    start.program = folder + QStringLiteral("/lumvo-ftp");
    if (!QFileInfo(start.program).isFile()) {
        start.outcome = CompanionStart::Outcome::NotInstalled;
        return start;
    }
    const bool browse = file == QLatin1String("!");
    if (!browse && !QFileInfo(file).isFile()) {
        start.outcome = CompanionStart::Outcome::NoFile;
        return start;
    }
    // When browsing, an empty string stands in for the file, so only the settings path can be
    // refused.
    for (const QString& path : {browse ? QString() : file, settingsFile}) {
        if (path.contains(QLatin1Char('?'))) {
            start.outcome = CompanionStart::Outcome::Refused;
            start.refusal = QStringLiteral("The FTP Program Cannot Be Given A Path That Holds \"?\" : ") + path;
            return start;
        }
        if (std::any_of(path.begin(), path.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; })) {
            start.outcome = CompanionStart::Outcome::Refused;
            // A line feed becomes a space here, which keeps it from breaking the message in two.
            start.refusal = QStringLiteral("The FTP Program Cannot Be Given A Path That Holds A Control Character : ") +
                            QString(path).replace(QLatin1Char('\n'), QLatin1Char(' '));
            return start;
        }
    }
    const QChar mark = QLatin1Char('?');
    // File /nc/a.txt, machine 3, direction U and settings /s.ini give the single argument
    // "?/nc/a.txt?3?U?/s.ini".
    start.arguments << mark + file + mark + QString::number(machineNumber) + mark + direction + mark + settingsFile;
    start.outcome = CompanionStart::Outcome::Start;
    return start;
}

QString CompanionStart::commandLine() const {
    if (!willStart())
        return {};
    return arguments.isEmpty() ? program : program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
}

// running() is asked only once the program is found; an empty function counts as not running.
CompanionStart nodeMonitorStart(const QString& folder, const std::function<bool()>& running) {
    CompanionStart start;
    start.program = folder + QStringLiteral("/lumvo-nodewatch");
    if (!QFileInfo(start.program).isFile())
        start.outcome = CompanionStart::Outcome::NotInstalled;
    else if (running && running())
        start.outcome = CompanionStart::Outcome::Running;
    else
        start.outcome = CompanionStart::Outcome::Start;
    return start;
}

QString databaseProgram() {
    return platform::programFolder() + QStringLiteral("/quillon");
}

// The disk is not checked here, and an empty editorFile still goes along as one empty argument.
CompanionStart databaseStart(const QString& editorFile) {
    CompanionStart start;
    start.program = databaseProgram();
    start.arguments << editorFile;
    start.outcome = CompanionStart::Outcome::Start;
    return start;
}

} // namespace lumvo
