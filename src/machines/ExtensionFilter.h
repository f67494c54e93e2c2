#pragma once
// The file-dialog filter of the current machine: "Description (*.EXT)|*.EXT" pairs joined by "|" and closed
// by the all-files pair.

#include <QString>

namespace lumvo {

enum class ExtensionKind { Send = 0, Receive = 1, Both = 2 };

// Reads SendExtension1..6 / ReceiveExtension1..6 with their descriptions from the current machine. An
// extension already taken (in any letter case) is skipped, the first one and its description stay.
QString buildExtensionFilter(ExtensionKind kind);

} // namespace lumvo
