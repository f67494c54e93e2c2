#pragma once
// The output formats of the axis transformation window as they are kept: in the chosen machine's section
// of the settings and in axis files (*.AXS, INI form, section "[Axis]", CR LF line ends). Both use the same
// keys; a stored value that does not fit its control leaves the control as it was.

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace lumvo::nctools {

struct AxisFormats {
    // Per tab: 0 feeds, 1 speeds, 2 all axes. Digit counts 0 to 5; -1 while the list has no choice.
    std::array<bool, 3> integerOutput{};
    std::array<int, 3> leading{-1, -1, -1};
    std::array<int, 3> trailing{-1, -1, -1};
    bool trim = false;
    bool scanMulti = false;
    std::array<bool, 26> letters{}; // "A" to "Z" ticked

    bool operator==(const AxisFormats&) const = default;
};

// The keys with the values to store, in the order of the axis file.
struct AxisKey {
    QString key;
    QString value;
};
std::array<AxisKey, 37> axisKeys(const AxisFormats& formats);

// The axis file's text: "[Axis]" and the keys, the letters written as 'axis1= -1' or 'axis1= 0'.
QByteArray axisFileText(const AxisFormats& formats);

// The file written beside its final name and renamed into place, so a failed write keeps the old file.
// False with the system's reason in error.
bool writeAxisFile(const QString& path, const AxisFormats& formats, QString* error);

// Sets the formats from stored values; value gives nullopt (or an empty text) for a missing key. Values
// that do not fit leave their field as it was.
void readAxisKeys(AxisFormats& formats, const std::function<QString(const QString& key)>& value);

} // namespace lumvo::nctools
