/*
 * Holds one program-wide pointer to a MachinePortLink, null until set, without owning the object.
 */
#include "app/MachinePortLink.h"

namespace lumvo {

namespace {
MachinePortLink*& portLink() {
    static MachinePortLink* link = nullptr;
    return link;
}
} // namespace

MachinePortLink* machinePortLink() {
    return portLink();
}
void setMachinePortLink(MachinePortLink* link) {
    portLink() = link;
}

} // namespace lumvo
