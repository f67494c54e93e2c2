#pragma once
// Writes keys into the current test's machine section ("Machine1").

#include "foundation/modIniStorage.h"

#include <utility>
#include <vector>

namespace lumvo::test {

using MachineKeys = std::vector<std::pair<const char*, const char*>>;

inline void storeMachineKeys(const MachineKeys& keys) {
    for (const auto& [key, value] : keys)
        SaveSettingX(QStringLiteral("Machine1"), QLatin1String(key), QString::fromLatin1(value));
}

} // namespace lumvo::test
