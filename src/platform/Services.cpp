/*
 * Builds the shared services on the first call, so static initialisers can use them.
 */
#include "platform/Services.h"

namespace lumvo::platform {

Services& services() {
    static Services instance;
    return instance;
}

} // namespace lumvo::platform
