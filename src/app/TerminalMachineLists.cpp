/*
 * Fills the hidden and the shown machine list with their signals blocked, so no handler takes the
 * refill for a choice. The shown list is derived from the hidden one, so setMachineList has to run
 * before seedVisibleCNC.
 */
#include "app/TerminalMachineLists.h"

#include "app/TerminalControls.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace lumvo {

void setMachineList(const TerminalControls& controls, const QVector<QPair<QString, int>>& machines) {
    const QSignalBlocker block(controls.cmbCNC);
    controls.cmbCNC->clear();
    for (const auto& [alias, visible] : machines)
        controls.cmbCNC->addItem(alias, visible);
    controls.cmbCNC->setCurrentIndex(-1);
}

void seedVisibleCNC(const TerminalControls& controls) {
    const QSignalBlocker block(controls.cmbCNCVisible);
    controls.cmbCNCVisible->clear();
    // The place k becomes the item data: full-list data of -1, 0, -1 gives two shown items
    // carrying 0 and 2.
    for (int k = 0; k < controls.cmbCNC->count(); ++k) {
        if (controls.cmbCNC->itemData(k).toInt() == -1)
            controls.cmbCNCVisible->addItem(controls.cmbCNC->itemText(k), k);
    }
    controls.cmbCNCVisible->setCurrentIndex(-1);
}

} // namespace lumvo
