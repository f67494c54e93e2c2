/*
 * Turns the output formats into a flat list of 37 keys with text values, and back. Writing runs
 * from axisKeys through axisFileText to writeAxisFile, while readAxisKeys takes a lookup function
 * and so does not depend on where the values are stored. Both directions build the key names on
 * their own from the same tab names and the letter numbers 1 to 26, so a key renamed on one side
 * must be renamed on the other.
 */
#include "nctools/AxisSettingsFile.h"
#include "platform/SaveFile.h"

#include <QSaveFile>

namespace lumvo::nctools {

namespace {

const char* const tabNames[3] = {"feed", "speed", "axis"};

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Spaces around the number are allowed. Empty text, a fraction such as "2.5" or a number too large
// for int gives nullopt, which leaves the field alone.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

std::array<AxisKey, 37> axisKeys(const AxisFormats& f) {
    // Three keys for each of 3 tabs, 2 switches and 26 letters fill the 37 places exactly; one
    // more key without a larger array would write past its end.
    std::array<AxisKey, 37> keys;
    int k = 0;
    for (int tab = 0; tab < 3; ++tab) {
        const QString name = QLatin1String(tabNames[tab]);
        keys[k++] = {QStringLiteral("integer") + name, flag(f.integerOutput[tab])};
        // A count of -1 is stored as 0, so "no choice" reads back as zero digits.
        keys[k++] = {QStringLiteral("dpbefore") + name, QString::number(std::max(f.leading[tab], 0))};
        keys[k++] = {QStringLiteral("dpafter") + name, QString::number(std::max(f.trailing[tab], 0))};
    }
    keys[k++] = {QStringLiteral("trimzeroes"), flag(f.trim)};
    keys[k++] = {QStringLiteral("scanmulti"), flag(f.scanMulti)};
    for (int i = 0; i < 26; ++i)
        keys[k++] = {QStringLiteral("axis") + QString::number(i + 1), f.letters[i] ? QStringLiteral("-1") : "0"};
    return keys;
}

QByteArray axisFileText(const AxisFormats& formats) {
    QByteArray text = "[Axis]\r\n";
    for (const AxisKey& key : axisKeys(formats)) {
        // The letters carry one space after the "="; the INI reader skips it.
        const bool letter = key.key.startsWith(QLatin1String("axis"));
        text += key.key.toLatin1() + (letter ? "= " : "=") + key.value.toLatin1() + "\r\n";
    }
    return text;
}

bool writeAxisFile(const QString& path, const AxisFormats& formats, QString* error) {
    QSaveFile file(path);
    const QByteArray text = axisFileText(formats);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !platform::commitWhole(file)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void readAxisKeys(AxisFormats& f, const std::function<QString(const QString& key)>& value) {
    const auto number = [&](const QString& key) { return wholeNumber(value(key)); };
    for (int tab = 0; tab < 3; ++tab) {
        const QString name = QLatin1String(tabNames[tab]);
        if (const auto n = number(QStringLiteral("integer") + name))
            f.integerOutput[tab] = *n != 0;
        if (const auto n = number(QStringLiteral("dpbefore") + name); n && *n >= 0 && *n <= 5)
            f.leading[tab] = *n;
        if (const auto n = number(QStringLiteral("dpafter") + name); n && *n >= 0 && *n <= 5)
            f.trailing[tab] = *n;
    }
    if (const auto n = number(QStringLiteral("trimzeroes")); n && (*n == 0 || *n == 1))
        f.trim = *n == 1;
    if (const auto n = number(QStringLiteral("scanmulti")); n && (*n == 0 || *n == 1))
        f.scanMulti = *n == 1;
    for (int i = 0; i < 26; ++i) {
        // Every number but 0 ticks the letter, so the -1 written by axisKeys and a plain 1 both
        // count.
        if (const auto n = number(QStringLiteral("axis") + QString::number(i + 1)))
            f.letters[i] = *n != 0;
    }
}

} // namespace lumvo::nctools
