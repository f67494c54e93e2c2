/*
 * Serves one grid of the compare result to a Qt view, reading text and colours from the shared
 * result on request and keeping no copy. Grid row 0 is the header, so model row n is grid row n +
 * 1. The model is not told when the result changes, so setShowing() has to bracket a run: off
 * before the grids are filled, on afterwards.
 */
#include "compare/ui/CompareGridModel.h"

#include "compare/CompareResult.h"

#include <QBrush>
#include <QColor>

#include <limits>

namespace lumvo::compare {

namespace {

// A stored colour keeps red in its low byte.
QColor storedColour(std::uint32_t value) {
    // 0x0000FF gives pure red and 0xFF0000 pure blue.
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

} // namespace

// The result is held by reference and must outlive the model.
CompareGridModel::CompareGridModel(const CompareResult& result, int grid, QString header, QObject* parent)
    : QAbstractTableModel(parent), result_(result), grid_(grid), header_(std::move(header)) {}

void CompareGridModel::setShowing(bool showing) {
    beginResetModel();
    showing_ = showing;
    endResetModel();
}

int CompareGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !showing_)
        return 0;
    const qsizetype rows = result_.grids[grid_].rowCount() - 1;
    return int(std::min<qsizetype>(rows, std::numeric_limits<int>::max()));
}

int CompareGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant CompareGridModel::data(const QModelIndex& index, int role) const {
    const CompareGrid& grid = result_.grids[grid_];
    const qsizetype row = qsizetype(index.row()) + 1;
    if (!showing_ || !index.isValid() || row >= grid.rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromLatin1(grid.text(row));
    case Qt::BackgroundRole: {
        const std::uint8_t colour = grid.colour(row);
        // A colour number outside the table gives no brush, which leaves the background to the
        // view.
        return colour < result_.colours.size() ? QBrush(storedColour(result_.colours[colour])) : QVariant();
    }
    case Qt::ForegroundRole:
        return QBrush(Qt::black);
    default:
        return {};
    }
}

QVariant CompareGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return header_;
    return {};
}

} // namespace lumvo::compare
