/*
 * Keeps the installed port link and gate as plain pointers in function-local statics, null until
 * set; whoever installs an object still owns it and must keep it alive while it is installed.
 */
#include "app/MachineChangeLinks.h"

namespace lumvo {

namespace {
MachinePortLink*& portLink() {
    static MachinePortLink* link = nullptr;
    return link;
}
PasswordGate*& gate() {
    static PasswordGate* g = nullptr;
    return g;
}
} // namespace

MachinePortLink* machinePortLink() {
    return portLink();
}
void setMachinePortLink(MachinePortLink* link) {
    portLink() = link;
}

PasswordGate* passwordGate() {
    return gate();
}
void setPasswordGate(PasswordGate* g) {
    gate() = g;
}

bool passesPasswordGate() {
    return gate() ? gate()->checkPassword() : true;
}

} // namespace lumvo
