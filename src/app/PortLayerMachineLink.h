#pragma once
// The machine change's view of the main window's port layer: KeepAlive's default, the settings string for
// the selector's tool tip, and the silent reopen or the close.

#include "app/MachinePortLink.h"

namespace lumvo {

class PortLayer;

class PortLayerMachineLink final : public MachinePortLink {
public:
    explicit PortLayerMachineLink(PortLayer& layer) : layer_(layer) {}

    // USB serial adapters are not recognised yet: every port counts as an ordinary one, whose default is 1.
    int keepAliveDefaultValue() override { return 1; }
    QString makeSettings() override;
    void openPortSilent() override;
    void closeComPort() override;

private:
    PortLayer& layer_;
};

} // namespace lumvo
