/*
 * Picks Qt's offscreen platform by writing the environment, which child processes started later
 * inherit by default; a variable that is set but empty counts as unset.
 */
#include "platform/Display.h"

#include <QtGlobal>

namespace lumvo::platform {

bool useOffscreenWithoutDisplay() {
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
                           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (noDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return noDisplay;
}

} // namespace lumvo::platform
