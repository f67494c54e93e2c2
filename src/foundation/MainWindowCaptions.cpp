/*
 * Keeps one main window captions link for the process, null until set and never deleted here.
 */
#include "foundation/MainWindowCaptions.h"

namespace lumvo {

namespace {
MainWindowCaptions*& current() {
    static MainWindowCaptions* link = nullptr;
    return link;
}
} // namespace

MainWindowCaptions* mainWindowCaptions() {
    return current();
}

void setMainWindowCaptions(MainWindowCaptions* link) {
    current() = link;
}

} // namespace lumvo
