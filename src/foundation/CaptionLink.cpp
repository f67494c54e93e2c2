#include "foundation/CaptionLink.h"

namespace lumvo {

namespace {
CaptionLink*& current() {
    static CaptionLink* link = nullptr;
    return link;
}
} // namespace

CaptionLink* captionLink() {
    return current();
}

void setCaptionLink(CaptionLink* link) {
    current() = link;
}

} // namespace lumvo
