// Paper-tape punching. A machine profile with PunchToTape on makes the text send dress the program up as a
// tape: blank leader, the opening lines as human-readable block letters from the glyph file punch.man, the
// data, and blank tape after the end. Punched bytes go out one write each, as fast as the loop runs.

#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/ProgramFolders.h"
#include "transmit/SendEngine.h"

#include <QFileInfo>

namespace lumvo {

namespace {

QString glyphFile() {
    return AddDirSep(platform::programFolder()) + QStringLiteral("punch.man");
}

QString glyph(const QString& key) {
    return readIniFileValue(QStringLiteral("Settings"), key, glyphFile());
}

// A glyph value: byte values separated by commas; a part that is not a number from 0 to 255 punches nothing.
QByteArray glyphBytes(const QString& value) {
    QByteArray bytes;
    QStringList parts = value.split(QLatin1Char(','));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    for (const QString& part : parts) {
        bool ok = false;
        const int byte = part.trimmed().toInt(&ok);
        if (ok && byte >= 0 && byte <= 255)
            bytes.append(char(byte));
    }
    return bytes;
}

int nulCount(const QString& key) {
    return int(
        std::max<qint64>(0, leadingInteger(GetSettingX(programState().machineSection, key, QStringLiteral("0")))));
}

} // namespace

bool SendEngine::needToPunch() {
    if (leadingInteger(GetSettingX(programState().machineSection, QStringLiteral("PunchToTape"), QString())) <= 0)
        return true;
    ignoreUntilChar = GetSettingX(programState().machineSection, QStringLiteral("IgnoreUntil"), QString());
    return ignoreUntilChar.isEmpty();
}

void SendEngine::punchBytes(const QByteArray& bytes) {
    for (const char byte : bytes) {
        if (!output(QByteArray(1, byte)))
            return;
    }
}

void SendEngine::punchLeader() {
    punchBytes(QByteArray(nulCount(QStringLiteral("BeforeMan")), '\0'));
}

void SendEngine::punchManreadable(QByteArray& whatToPunch) {
    if (whatToPunch.isEmpty())
        return;
    whatToPunch = whatToPunch.toUpper();
    if (!QFileInfo::exists(glyphFile()))
        return;
    const QByteArray gap = glyphBytes(glyph(QStringLiteral("gap")));
    QByteArray tape(nulCount(QStringLiteral("BeforeMan")), '\0');
    for (const char c : whatToPunch) {
        const QString value = glyph(QString(QLatin1Char(c)));
        if (value.isEmpty())
            continue; // a character without a glyph: no bytes and no gap
        tape += glyphBytes(value);
        tape += gap;
    }
    tape += QByteArray(nulCount(QStringLiteral("AfterMan")), '\0');
    punchBytes(tape);
}

void SendEngine::punchAfterEndOfTape() {
    if (!QFileInfo::exists(glyphFile()))
        return;
    punchBytes(QByteArray(nulCount(QStringLiteral("AfterTape")), '\0'));
}

} // namespace lumvo
