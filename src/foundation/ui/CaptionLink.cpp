#include "foundation/ui/CaptionLink.h"

#include "foundation/ui/modLanguage.h"
#include "platform/Services.h"

namespace lumvo {

CaptionLink* captionLink() {
    CaptionLink* installed = platform::services().captions;
    return installed ? installed : installedLanguageCaptions();
}

} // namespace lumvo
