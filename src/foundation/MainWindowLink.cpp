#include "foundation/MainWindowLink.h"

namespace lumvo {

namespace {
MainWindowLink*& current() {
    static MainWindowLink* link = nullptr;
    return link;
}
} // namespace

MainWindowLink* mainWindowLink() { return current(); }

void setMainWindowLink(MainWindowLink* link) { current() = link; }

} // namespace lumvo
