#pragma once
// The main window's two machine lists: cmbCNC, hidden, holds every machine in machine order with its item data
// (-1 for a machine the operator sees); cmbCNCVisible, the one shown, holds the visible machines with their
// index in cmbCNC. Filling either chooses no machine: the load or the operator does (clickCNC_COMBO).

#include <QPair>
#include <QString>
#include <QVector>

namespace lumvo {

struct TerminalControls;

// Fills the full list: one (alias, item data) pair per machine in machine order.
void setMachineList(const TerminalControls& controls, const QVector<QPair<QString, int>>& machines);
// Fills the shown list from the full one.
void seedVisibleCNC(const TerminalControls& controls);

} // namespace lumvo
