#pragma once
// What every sender asks of the program while it sends: whether a stop was asked for, and the main window's
// status line.

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"

#include <QString>

namespace lumvo::sending {

// Whether the operator or the program asked the running send to stop.
inline bool stopped() {
    return programState().stopRequested;
}

// The main window's status line, when there is a main window.
inline void statusLine(const QString& text) {
    if (auto* link = mainWindowLink())
        link->statusbar(text);
}

} // namespace lumvo::sending
