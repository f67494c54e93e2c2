/*
 * Hands the close request to platform::requestClose and returns its answer.
 */
#include "app/WindowCloser.h"

#include "platform/Presence.h"

namespace lumvo {

bool LocalSocketWindowCloser::closeWindow(const QString& title) {
    return platform::requestClose(title);
}

} // namespace lumvo
