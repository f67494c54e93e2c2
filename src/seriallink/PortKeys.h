#pragma once
// The machine-section keys that the port layer reads, with the machine profile's defaults for missing keys.

#include <QString>

namespace lumvo {

// The text of a key of the current machine (machineSection), or the port layer's default for it.
QString portKey(const QString& key);

} // namespace lumvo
