#include "foundation/modText.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "platform/EventYield.h"
#include "platform/KeyboardLocks.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QWidget>

#include <array>
#include <cmath>
#include <cstdlib>

namespace lumvo {

using platform::Buttons;
using platform::Icon;
using platform::LockKey;

QString describeCharacter(unsigned char code) {
    static constexpr std::array<const char*, 33> names = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "SPACE"};
    if (code < names.size())
        return QStringLiteral("<%1=%2>").arg(code).arg(QLatin1String(names[code]));
    if (code == 127)
        return QStringLiteral("<127=DEL>");
    return QStringLiteral("<") + QChar(code) + QLatin1Char('=') + QString::number(code) + QLatin1Char('>');
}

double roundToPlaces(double value, int places) {
    const double scale = std::pow(10.0, places);
    return std::floor(value * scale + 0.5) / scale;
}

QString integerPart(const QString& numberText) {
    QString whole = numberText.section(QLatin1Char('.'), 0, 0);
    return whole.section(QLatin1Char(','), 0, 0);
}

namespace {

bool refuseKey(const QString& message) {
    platform::prompts().message(message, Buttons::Ok, Icon::Information);
    return false;
}

bool isDigit(int code) {
    return code >= '0' && code <= '9';
}

} // namespace

bool allowNumbersOnly(int typedCode) {
    if (isDigit(typedCode) || typedCode == 8 || typedCode == '.')
        return true;
    return refuseKey(QStringLiteral("You Must Only Choose Numbers"));
}

bool allowExtensionCharsOnly(int typedCode) {
    const bool letter = (typedCode >= 'A' && typedCode <= 'Z') || (typedCode >= 'a' && typedCode <= 'z');
    if (letter || isDigit(typedCode) || typedCode == 8 || typedCode == ' ' || typedCode == '*' || typedCode == '?')
        return true;
    return refuseKey(QStringLiteral("You Must Only Choose Valid Characters"));
}

namespace {

// One pass, output built by appending: linear in the text's length. The status line is told at the first
// replacement and then whenever another hundredth of the input has been consumed, so that a program with
// hundreds of thousands of replacements shows the same progress without repainting the line each time.
template <typename Text> Text replaceAll(const Text& text, const Text& find, const Text& replacement) {
    if (find.isEmpty())
        return text;
    qsizetype at = text.indexOf(find);
    if (at < 0)
        return text;
    const qsizetype inputLength = text.size();
    const bool showProgress = inputLength > replaceProgressThreshold;
    const qsizetype progressStep = std::max<qsizetype>(1, inputLength / 100);
    qsizetype nextProgressAt = 0;
    Text out;
    out.reserve(inputLength + (replacement.size() > find.size() ? inputLength / 8 : 0));
    qsizetype from = 0;
    while (at >= 0) {
        out.append(text.constData() + from, at - from);
        out.append(replacement);
        from = at + find.size();
        if (showProgress && from >= nextProgressAt) {
            nextProgressAt = from + progressStep;
            if (MainWindowLink* link = mainWindowLink())
                link->statusbar(QStringLiteral("Processing File %1 of %2").arg(out.size()).arg(inputLength));
            platform::yieldEvents();
        }
        at = text.indexOf(find, from);
    }
    out.append(text.constData() + from, inputLength - from);
    return out;
}

} // namespace

QString replaceAllText(const QString& text, const QString& find, const QString& replacement) {
    return replaceAll(text, find, replacement);
}

QByteArray replaceAllText(const QByteArray& text, const QByteArray& find, const QByteArray& replacement) {
    return replaceAll(text, find, replacement);
}

int splitIntoList(const QString& text, const QString& delimiter) {
    QStringList& list = programState().splitList;
    list = QStringList{QString()};
    if (text.isEmpty() || delimiter.isEmpty())
        return 0;
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype found = text.indexOf(delimiter, position);
        if (found < 0)
            break;
        list << text.mid(position, found - position);
        position = found + 1;
    }
    const QString rest = text.mid(position);
    if (!rest.isEmpty())
        list << rest;
    return int(list.size() - 1);
}

QString elapsedTimeText(const QDateTime& first, const QDateTime& second) {
    if (!first.isValid() || !second.isValid())
        return {};
    constexpr qint64 year = 31536000;
    qint64 seconds = std::llabs(first.secsTo(second));
    seconds -= (seconds / year) * year;
    const qint64 days = seconds / 86400;
    qint64 rest = seconds % 86400;
    const qint64 hours = rest / 3600;
    rest %= 3600;
    const qint64 minutes = rest / 60;
    rest %= 60;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(days) + ':' + two(hours) + ':' + two(minutes) + ':' + two(rest);
}

// ---- keystroke sender ----

namespace {

struct NamedKey {
    const char* name;
    Qt::Key key;
};

constexpr NamedKey namedKeys[] = {
    {"END", Qt::Key_End},       {"HOME", Qt::Key_Home},      {"LEFT", Qt::Key_Left},
    {"RIGHT", Qt::Key_Right},   {"UP", Qt::Key_Up},          {"DOWN", Qt::Key_Down},
    {"DELETE", Qt::Key_Delete}, {"DEL", Qt::Key_Delete},     {"BACKSPACE", Qt::Key_Backspace},
    {"BS", Qt::Key_Backspace},  {"BKSP", Qt::Key_Backspace}, {"ENTER", Qt::Key_Return},
    {"TAB", Qt::Key_Tab},       {"ESC", Qt::Key_Escape},     {"ESCAPE", Qt::Key_Escape},
    {"PGUP", Qt::Key_PageUp},   {"PGDN", Qt::Key_PageDown},  {"INSERT", Qt::Key_Insert},
    {"INS", Qt::Key_Insert},    {"F1", Qt::Key_F1},          {"F2", Qt::Key_F2},
    {"F3", Qt::Key_F3},         {"F4", Qt::Key_F4},          {"F5", Qt::Key_F5},
    {"F6", Qt::Key_F6},         {"F7", Qt::Key_F7},          {"F8", Qt::Key_F8},
    {"F9", Qt::Key_F9},         {"F10", Qt::Key_F10},        {"F11", Qt::Key_F11},
    {"F12", Qt::Key_F12},
};

void deliver(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

void deliverCharacter(QChar c, Qt::KeyboardModifiers modifiers) {
    const bool shortcut = modifiers & (Qt::ControlModifier | Qt::AltModifier);
    QChar shown = c;
    if ((modifiers & Qt::ShiftModifier) && c.isLetter())
        shown = c.toUpper();
    deliver(Qt::Key(c.toUpper().unicode()), modifiers, shortcut ? QString() : QString(shown));
}

// Parses and sends the keys; false at the first unknown key name.
bool sendKeys(const QString& keys) {
    Qt::KeyboardModifiers held;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys.at(i);
        if (c == '+' || c == '^' || c == '%') {
            held |= c == '+' ? Qt::ShiftModifier : c == '^' ? Qt::ControlModifier : Qt::AltModifier;
            continue;
        }
        if (c == '~') {
            deliver(Qt::Key_Return, held, QStringLiteral("\r"));
        } else if (c == '{') {
            // "{+}" and "{{}" name a literal character; "}" inside braces only ends them after one character.
            qsizetype close = keys.indexOf('}', i + 2);
            if (close < 0)
                close = keys.indexOf('}', i + 1);
            if (close < 0)
                return false;
            const QString name = keys.mid(i + 1, close - i - 1);
            i = close;
            if (name.size() == 1) {
                deliverCharacter(name.at(0), held);
            } else {
                const QString upper = name.toUpper();
                const NamedKey* match = nullptr;
                for (const NamedKey& k : namedKeys)
                    if (upper == QLatin1String(k.name))
                        match = &k;
                if (!match) {
                    qWarning().noquote() << "unknown key name in keystrokes:" << name;
                    return false;
                }
                deliver(match->key, held, QString());
            }
        } else {
            deliverCharacter(c, held);
        }
        held = {};
    }
    return true;
}

} // namespace

bool sendKeysKeepLocks(const QString& keys, bool /*wait: delivery is always synchronous*/) {
    platform::KeyboardLocks& locks = platform::keyboardLocks();
    const bool numBefore = locks.isOn(LockKey::NumLock);
    const bool capsBefore = locks.isOn(LockKey::CapsLock);
    const bool scrollBefore = locks.isOn(LockKey::ScrollLock);
    const bool sent = sendKeys(keys);
    if (locks.isOn(LockKey::NumLock) != numBefore)
        toggleNumLock();
    if (locks.isOn(LockKey::CapsLock) != capsBefore)
        toggleCapsLock();
    if (locks.isOn(LockKey::ScrollLock) != scrollBefore)
        toggleScrollLock();
    return sent;
}

bool isNumLockOn() {
    return platform::keyboardLocks().isOn(LockKey::NumLock);
}

bool isCapsLockOn() {
    return platform::keyboardLocks().isOn(LockKey::CapsLock);
}

int getScrollLockState() {
    return platform::keyboardLocks().isOn(LockKey::ScrollLock) ? 1 : 0;
}

void toggleNumLock() {
    platform::keyboardLocks().toggle(LockKey::NumLock);
}

void toggleCapsLock() {
    platform::keyboardLocks().toggle(LockKey::CapsLock);
}

void toggleScrollLock() {
    platform::keyboardLocks().toggle(LockKey::ScrollLock);
}

} // namespace lumvo
