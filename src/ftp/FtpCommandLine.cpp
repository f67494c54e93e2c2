#include "ftp/FtpCommandLine.h"

#include "foundation/modIniStorage.h"

namespace lumvo::ftp {

Edition editionOf(const QString& settingsPath) {
    const QString upper = settingsPath.toUpper();
    if (upper.contains(QLatin1String("LUMVO")))
        return Edition::Lumvo;
    if (upper.contains(QLatin1String("TOLVAN")))
        return Edition::Tolvan;
    if (upper.contains(QLatin1String("KELVAWORKS")))
        return Edition::Kelvaworks;
    return Edition::None;
}

ParsedCommandLine parseFtpCommandLine(const QString& commandLine) {
    ParsedCommandLine parsed;
    const QChar mark = QLatin1Char('?');
    qsizetype marks[5] = {-1, -1, -1, -1, -1};
    qsizetype from = 0;
    for (int i = 0; i < 5; ++i) {
        marks[i] = commandLine.indexOf(mark, from);
        if (marks[i] < 0)
            break;
        from = marks[i] + 1;
    }
    if (marks[3] < 0)
        return parsed; // Invalid
    const auto field = [&](int i) { return commandLine.mid(marks[i] + 1, marks[i + 1] - marks[i] - 1); };
    FtpProgramValues& values = parsed.values;
    values.commandFile = field(0);
    values.ftpMachineSection = QStringLiteral("Machine") + field(1);
    const QString direction = field(2);
    values.settingsPath = marks[4] < 0 ? commandLine.mid(marks[3] + 1) : field(3);
    // A line that names no settings file (a desktop entry's "?!?1?D?") means the program folder's own, the one
    // the main program uses: its keys, its edition and its log, whatever letters the folder's path holds.
    if (values.settingsPath.isEmpty())
        values.settingsPath = TheIni();
    values.showFinalMessage = marks[4] < 0;
    if (direction == QLatin1String("U")) {
        values.transferDirection = 0;
    } else if (direction == QLatin1String("D")) {
        values.transferDirection = 1;
    } else {
        parsed.outcome = ParsedCommandLine::Outcome::EndSilent;
        return parsed;
    }
    parsed.outcome = ParsedCommandLine::Outcome::Run;
    return parsed;
}

QString fileFilterFor(const FtpProgramValues& values) {
    QString key;
    switch (editionOf(values.settingsPath)) {
    case Edition::Lumvo:
    case Edition::Tolvan:
        key = values.transferDirection == 0 ? QStringLiteral("SendExtension1") : QStringLiteral("ReceiveExtension1");
        break;
    case Edition::Kelvaworks:
        key = QStringLiteral("AliasExt1");
        break;
    case Edition::None:
        return QStringLiteral("*.TXT");
    }
    return QStringLiteral("*.") + GetSettingX(values.ftpMachineSection, key, QStringLiteral("TXT"));
}

QString transferLogFileName(const QString& settingsPath) {
    // Checked word by word: a path with "TOLVAN" and "KELVAWORKS" logs to the latter's file.
    const QString upper = settingsPath.toUpper();
    if (upper.contains(QLatin1String("LUMVO")))
        return QStringLiteral("lumvo.log");
    if (upper.contains(QLatin1String("KELVAWORKS")))
        return QStringLiteral("kelvaworks.log");
    return QStringLiteral("dnc.log");
}

} // namespace lumvo::ftp
