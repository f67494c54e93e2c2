/*
 * Looks the main window interface up at each call; it may be null.
 */
#include "foundation/ui/MainWindowCaptions.h"

#include "platform/Services.h"

namespace lumvo {

MainWindowCaptions* mainWindowCaptions() {
    return platform::services().mainWindowCaptions;
}

} // namespace lumvo
