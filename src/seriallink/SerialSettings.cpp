/*
 * Turns the current machine's stored setting texts into what a serial port needs: settings
 * strings, buffer sizes and a polling interval. Line settings are stored as indexes, so the rate
 * is looked up in a table and the data and stop digits are formed by adding an offset to a
 * character code. The custom rate passes through the shared program state, where makeSettings
 * stores it before the table is built. An unreadable line setting makes makeSettings return a
 * fixed fallback, while makeSettingsX returns nullopt.
 */
#include "seriallink/SerialSettings.h"

#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"
#include "platform/Prompts.h"
#include "seriallink/PortKeys.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace lumvo {

namespace {

// Entry `entry` (1-based) of the rate table; nullopt outside it.
std::optional<QString> rateEntry(const QString& indexText) {
    // Index 0 is entry 1, the custom rate; index -1 becomes entry 0 and is refused.
    const auto index = wholeTextNumber(indexText);
    if (!index)
        return std::nullopt;
    const auto entry = wholeTextRounded(QString::number(*index + 1, 'g', 17));
    const QStringList rates = currentBaudRates();
    if (!entry || *entry < 1 || *entry > rates.size())
        return std::nullopt;
    return rates[static_cast<int>(*entry - 1)];
}

// The character with code value + offset, as the data and stop digits are formed.
std::optional<QChar> digitFor(const QString& text, int offset) {
    // With offset 53, the code of '5', a stored 2 gives 55, the character '7'; with 49 a stored 1
    // gives '2'.
    const auto value = wholeTextRounded(text);
    if (!value || *value + offset < 0 || *value + offset > 255)
        return std::nullopt;
    return QChar::fromLatin1(static_cast<char>(*value + offset));
}

} // namespace

QStringList currentBaudRates() {
    QStringList rates;
    for (const int rate : baudRates())
        rates << QString::number(rate);
    rates[0] = programState().customBaudRate;
    return rates;
}

QString setUserCustom150() {
    QString digits;
    // Digits are kept wherever they stand, so "19,200 baud" gives "19200".
    for (const QChar c : portKey(QStringLiteral("userBaudrate"))) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits.isEmpty() ? QStringLiteral("150") : digits;
}

QString makeSettings() {
    const int mode = programState().transferMode;
    QString suffix;
    if (mode == 2 || mode == 1) {
        const MachineSettings machine = MachineSettings::current(MachineReader::SerialSettingsBuilder);
        bool allSet = true;
        // One empty key drops the suffix for all four, so the result never mixes the two sets of
        // keys.
        for (const char* key : {"iBaudrate2", "iDataLength2", "iStopBits2", "iParity2"})
            allSet = allSet && !machine.text(QLatin1String(key), QString()).isEmpty();
        if (allSet)
            suffix = QStringLiteral("2");
    }
    const auto keyText = [&](const char* key) { return portKey(QLatin1String(key) + suffix); };

    // Must come before rateEntry, which reads customBaudRate through currentBaudRates; otherwise
    // index 0 would give the rate stored earlier.
    programState().customBaudRate = setUserCustom150();
    const auto rate = rateEntry(keyText("iBaudrate"));
    const auto dataDigit = digitFor(keyText("iDataLength"), 53);
    const auto stopDigit = digitFor(keyText("iStopBits"), 49);

    static const QStringList parityLetters = {QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("O"),
                                              QStringLiteral("M"), QStringLiteral("S")};
    const QString parityText = keyText("iParity");
    const qsizetype parity = QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                         QStringLiteral("3"), QStringLiteral("4")}
                                 .indexOf(parityText);
    // Judged before the other values, so the message appears even when the rate is unreadable too.
    if (parity < 0) {
        platform::prompts().message(QStringLiteral("Error - Defaulting To ") + fallbackSettings);
        return fallbackSettings;
    }
    if (!rate || !dataDigit || !stopDigit)
        return fallbackSettings;
    return QStringList{*rate, parityLetters[parity], QString(*dataDigit), QString(*stopDigit)}.join(QLatin1Char(','));
}

std::optional<QString> makeSettingsX() {
    // Uses the key without suffix in every transfer mode and leaves customBaudRate as it is.
    const auto rate = rateEntry(portKey(QStringLiteral("iBaudrate")));
    if (!rate)
        return std::nullopt;
    return *rate + QStringLiteral(",N,8,1");
}

int getBufferSize(const QString& key) {
    const auto index = wholeTextNumber(portKey(key));
    if (!index)
        return 8192;
    // A stored 7 gives 8 x 1024 = 8192. Working in double lets a huge index be compared with the
    // int limit before the cast.
    const double bytes = std::nearbyint((*index + 1) * 1024);
    if (bytes <= 0 || bytes > std::numeric_limits<int>::max())
        return 8192;
    return static_cast<int>(bytes);
}

int getTimInterval() {
    // The number at the start of the text, as far as it reads as one ("12ms" is 12, "fast" is 0).
    const QString text = portKey(QStringLiteral("RefreshRate")).trimmed();
    qsizetype end = 0;
    while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.') ||
                                 (end == 0 && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))))
        ++end;
    double leading = 0;
    // The scan accepts repeated dots, so the run is shortened until it reads as a number; if
    // nothing does, leading stays 0 and the interval is 10 ms.
    while (end > 0) {
        if (const auto value = wholeTextNumber(text.left(end))) {
            leading = *value;
            break;
        }
        --end;
    }
    const auto steps = wholeTextRounded(QString::number(leading + 1, 'g', 17));
    // "12ms" gives 13 steps, so 130 ms; the limit keeps the multiplication by 10 within int.
    if (!steps || std::llabs(*steps) > std::numeric_limits<int>::max() / 10)
        return 100;
    return static_cast<int>(*steps * 10);
}

} // namespace lumvo
