/*
 * Reads the main window link afresh from the platform services.
 */
#include "foundation/MainWindowLink.h"

#include "platform/Services.h"

namespace lumvo {

MainWindowLink* mainWindowLink() {
    return platform::services().mainWindow;
}

} // namespace lumvo
