#pragma once
// One grid of the compare result as a table model: one text column, one row per grid row below the header,
// each row's back colour one of the three compare colours. The header cell is the view's column header.
// While a run fills the result the model shows no rows, so a view never reads a grid half filled.

#include <QAbstractTableModel>

namespace lumvo::compare {

struct CompareResult;

class CompareGridModel final : public QAbstractTableModel {
public:
    CompareGridModel(const CompareResult& result, int grid, QString header, QObject* parent = nullptr);

    // Off while a run fills the grids; on shows them as they now are.
    void setShowing(bool showing);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const CompareResult& result_;
    int grid_;
    QString header_;
    bool showing_ = true;
};

} // namespace lumvo::compare
