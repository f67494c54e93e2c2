/*
 * Holds the one caption link of the process, starting with the language layer's and returning to
 * it on null.
 */
#include "foundation/CaptionLink.h"

#include "foundation/modLanguage.h"

namespace lumvo {

namespace {
CaptionLink*& current() {
    static CaptionLink* link = installedLanguageCaptions();
    return link;
}
} // namespace

CaptionLink* captionLink() {
    return current();
}

void setCaptionLink(CaptionLink* link) {
    current() = link ? link : installedLanguageCaptions();
}

} // namespace lumvo
