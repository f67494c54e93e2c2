/*
 * Turns the program's arguments into a checked CommandLine and warns when a helper program cannot
 * be found. Bytes that are not UTF-8 survive the conversion to text as lone low surrogates, so a
 * file name holding them can be recognised later and shown byte by byte in a message. The start-up
 * check uses one table both to decide whether something is missing and to word the warning. The
 * lookup is passed in as a function, so both steps must be given the same one to agree.
 */
#include "app/modMain.h"

#include "foundation/modIniStorage.h"
#include "foundation/ui/frmTip.h"
#include "platform/Prompts.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

namespace lumvo {

namespace {

struct RuntimePart {
    const char* program;
    const char* package;
    const char* use;
};

// Looked up in this order.
const RuntimePart runtimeParts[] = {
    {"xdg-open", "xdg-utils", "opens documents, help pages and web addresses"},
};

// A byte that argumentText could not decode: a lone low surrogate (one after a high surrogate is half of a
// decoded character).
bool undecodedByteAt(const QString& text, qsizetype i) {
    // The look at the preceding unit is needed because real characters use the same range: U+1F480
    // is stored as D83D DC80, and its second half must not be taken for the byte 80.
    const char16_t c = text[i].unicode();
    return c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

} // namespace

QString noCncNameMessage() {
    return QStringLiteral("Invalid Command String Received - No CNC Name");
}
QString noDirectionMessage() {
    return QStringLiteral("Invalid Command String Received - No Direction");
}
QString noFileMessage() {
    return QStringLiteral("Invalid Command String Received - No File");
}
QString badMachineMessage() {
    return QStringLiteral("Invalid Command String Received - The CNC Must Be A Number From 1 To 64");
}
QString unreachableMessage(const QString& file) {
    return file + QStringLiteral(" Does Not Exist Or Is Unreachable");
}
QString notTextMessage(const QString& file) {
    QString shown;
    for (qsizetype i = 0; i < file.size(); ++i) {
        // Undoes the offset added in argumentText: the unit DCE9 is shown as \xE9. The range
        // starts at 80, so there are always two hex digits.
        if (undecodedByteAt(file, i))
            shown += QStringLiteral("\\x") + QString::number(file[i].unicode() - 0xDC00, 16).toUpper();
        else
            shown += file[i];
    }
    return shown + QStringLiteral(" Can't Be Reached: The Name Is Not UTF-8 Text (Each \\xNN Is A Byte That Is Not)");
}

// Walks the bytes one sequence at a time. Each step either adds a whole decoded character or keeps
// a single byte as DC00 plus its value, so nothing is dropped or merged into a replacement
// character.
QString argumentText(const QByteArray& bytes) {
    QString text;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto lead = uchar(bytes[i]);
        // The length the first byte promises. 80 to C1 cannot start a valid sequence and F5
        // upwards would lie beyond U+10FFFF, so both get 0 and are kept as undecoded bytes.
        const qsizetype length = lead < 0x80   ? 1
                                 : lead < 0xC2 ? 0
                                 : lead < 0xE0 ? 2
                                 : lead < 0xF0 ? 3
                                 : lead < 0xF5 ? 4
                                               : 0;
        if (length > 0 && i + length <= bytes.size()) {
            // A sequence is UTF-8 when it comes back from its text unchanged (overlong forms and encoded
            // surrogates come back as the replacement character's bytes).
            const QByteArray sequence = bytes.mid(i, length);
            const QString decoded = QString::fromUtf8(sequence);
            if (decoded.toUtf8() == sequence) {
                text += decoded;
                i += length;
                continue;
            }
        }
        // Only one byte is consumed, so the ones after it get their own chance: E9 61 62 promises
        // three bytes, fails to decode, and becomes DCE9 followed by a plain "ab".
        text += QChar(char16_t(0xDC00 + lead));
        ++i;
    }
    return text;
}

bool holdsUndecodedBytes(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (undecodedByteAt(text, i))
            return true;
    }
    return false;
}

// Traced for "?3?S?a.nc": the marks are at 0, 2 and 4, which gives machine field "3", action "S"
// and file "a.nc".
CommandLine parseCommandLine(const QString& text) {
    CommandLine line;
    if (text.isEmpty())
        return line;
    const qsizetype first = text.indexOf(QLatin1Char('?'));
    if (first < 0) {
        line.kind = CommandLine::Kind::BarePath;
        line.file = QString(text).remove(QLatin1Char('"'));
        return line;
    }
    // Set before the checks so that every early return below reports Invalid; only a line that
    // passes them all becomes a Command.
    line.kind = CommandLine::Kind::Invalid;
    const qsizetype second = text.indexOf(QLatin1Char('?'), first + 1);
    if (second < 0) {
        line.error = noDirectionMessage();
        return line;
    }
    const qsizetype third = text.indexOf(QLatin1Char('?'), second + 1);
    if (third < 0) {
        line.error = noFileMessage();
        return line;
    }
    line.machineField = text.mid(first + 1, second - first - 1);
    line.action = text.mid(second + 1, third - second - 1);
    line.file = text.mid(third + 1);
    // At most three digits, so toInt cannot overflow. "003" is accepted as 3, while "+3", an empty
    // field or "1000" yields 0 and fails the range check.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,3}$"));
    const int machine = number.match(line.machineField).hasMatch() ? line.machineField.toInt() : 0;
    if (machine < 1 || machine > 64) {
        line.error = badMachineMessage();
        return line;
    }
    line.machine = machine;
    // Any other action ends the program without a message.
    if (line.action != QLatin1String("S") && line.action != QLatin1String("O") && line.action != QLatin1String("R"))
        return line;
    line.kind = CommandLine::Kind::Command;
    return line;
}

bool programOnPath(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The lookup stands to the left of the || so that a part already found missing does not
// short-circuit the remaining lookups.
bool systemDllsMissing(const ProgramFinder& findProgram) {
    bool missing = false;
    for (const RuntimePart& part : runtimeParts)
        missing = !findProgram(QString::fromLatin1(part.program)) || missing;
    return missing;
}

// Meant to be called once something is known to be missing: with nothing missing, the install
// command at the end would name no package.
QString servicePackWarningText(const ProgramFinder& findProgram) {
    QStringList packages;
    QStringList lines{QStringLiteral("There Are Some Programs You Need Which Are Not On Your Computer"), QString()};
    for (const RuntimePart& part : runtimeParts) {
        if (findProgram(QString::fromLatin1(part.program)))
            continue;
        // The three texts go into one arg call, which replaces all markers in a single pass, so a
        // percent sign inside one of them is not taken for a marker.
        lines << QStringLiteral("%1 (package %2): %3")
                     .arg(QString::fromLatin1(part.program), QString::fromLatin1(part.package),
                          QString::fromLatin1(part.use));
        packages << QString::fromLatin1(part.package);
    }
    lines << QString() << QStringLiteral("If Documents Or Help Pages Do Not Open Then You Will Need To Install")
          << QStringLiteral("These Packages With Your System's Package Manager, For Example:")
          << QStringLiteral("sudo apt-get install ") + packages.join(QLatin1Char(' '));
    return lines.join(QLatin1Char('\n'));
}

// An absent setting counts as "0", so the check runs until some other value is stored. The setting
// is read first, which spares the lookups when the warning is turned off.
void checkServicePack(QWidget* owner, bool unattended, const ProgramFinder& findProgram) {
    if (GetSettingX(QStringLiteral("Settings"), QStringLiteral("CheckServicePack"), QStringLiteral("0")) !=
        QLatin1String("0"))
        return;
    if (!systemDllsMissing(findProgram))
        return;
    const QString text = servicePackWarningText(findProgram);
    // The modal box below would wait for a click that nobody is there to give.
    if (unattended) {
        platform::prompts().message(text, platform::Buttons::Ok, platform::Icon::Exclamation);
        return;
    }
    frmTip tip(owner);
    tip.Text1->setPlainText(text);
    // The tag names the warning (and so CheckServicePack as the key its OK stores); it opens nothing, so the
    // action button is not offered.
    tip.setTag(QStringLiteral("runtime packages"));
    tip.Command1->setVisible(false);
    tip.exec();
}

} // namespace lumvo
