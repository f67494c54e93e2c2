/*
 * Fills three widgets used to choose files: a drop-down of starting points, a folder tree over a
 * QFileSystemModel, and a list of the files in one folder that match a pattern. The tree is the
 * involved one: showFolder selects a folder at once and remembers it in pending_, and later
 * changes of the model start a timer that selects and scrolls to it again until the operator moves
 * the tree. The widgets hold no links to one another, so their owner has to pass a chosen point or
 * folder on and call refresh.
 */
#include "foundation/ui/FolderFileWidgets.h"

#include "foundation/FolderFileLists.h"

#include <QDir>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

namespace lumvo {

namespace {

// The slash is added before the prefix test so that /home/ab does not count as inside /home/a. The
// root is tested by itself, since adding a slash to it would give "//".
bool isInside(const QString& folder, const QString& root) {
    return root == QLatin1String("/") || folder == root || folder.startsWith(root + QLatin1Char('/'));
}

} // namespace

StartingPointList::StartingPointList(QWidget* parent) : QComboBox(parent) {
    addItems(startingPoints());
}

void StartingPointList::setPoints(const QStringList& points) {
    // Refilling an emptied combo box selects its first item; the blocker keeps that from being
    // announced, so a caller reads currentPoint() afterwards.
    const QSignalBlocker quiet(this);
    clear();
    addItems(points);
}

void StartingPointList::choosePointOf(const QString& folder) {
    QStringList points;
    for (int i = 0; i < count(); ++i)
        points << itemText(i);
    const QSignalBlocker quiet(this);
    setCurrentIndex(points.isEmpty() ? -1 : startingPointOf(points, QDir::cleanPath(folder)));
}

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent) {
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QStringLiteral("/"));
    setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    // The model reads folders in the background and adds and sorts their rows later: the folder shown is
    // expanded and scrolled to again once the model settles.
    revealTimer_ = new QTimer(this);
    revealTimer_->setSingleShot(true);
    // With no delay and a single shot, a burst of model signals ends in one reveal, run from the
    // event loop after the model's own handlers have returned.
    revealTimer_->setInterval(0);
    connect(revealTimer_, &QTimer::timeout, this, &FolderTree::revealPending);
    const auto settle = [this] {
        if (!pending_.isEmpty())
            revealTimer_->start();
    };
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // Only folders on the way to pending_ matter: with /a/b pending, loading /a starts the
        // timer and loading /c does not.
        if (!pending_.isEmpty() && isInside(pending_, QDir::cleanPath(loaded)))
            revealTimer_->start();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, settle);
    connect(model_, &QAbstractItemModel::layoutChanged, this, settle);
    // Once the operator opens, closes or scrolls the tree, it stays where they put it.
    const auto operatorMoved = [this] {
        if (!revealing_)
            pending_.clear();
    };
    connect(this, &QTreeView::expanded, this, operatorMoved);
    connect(this, &QTreeView::collapsed, this, operatorMoved);
    // actionTriggered comes from the operator's use of the scroll bar and not from setValue, so
    // scrollTo does not set it off.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, operatorMoved);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        const QString folder = index.isValid() ? model_->filePath(index) : QString();
        // Selecting the same folder again, as revealPending does, sends no second folderChanged.
        if (folder == current_)
            return;
        current_ = folder;
        emit folderChanged(folder);
    });
}

QString FolderTree::currentFolder() const {
    return current_;
}

bool FolderTree::showFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (!openableFolder(clean))
        return false;
    const QModelIndex index = model_->index(clean);
    if (!index.isValid())
        return false;
    revealing_ = true;
    // This runs the currentChanged handler at once, so current_ is set, and folderChanged sent,
    // before pending_ changes below. revealPending relies on the two being equal.
    setCurrentIndex(index);
    expand(index);
    scrollTo(index);
    revealing_ = false;
    pending_ = clean;
    return true;
}

void FolderTree::revealPending() {
    if (pending_.isEmpty())
        return;
    if (current_ != pending_) {
        pending_.clear(); // the operator has moved on: the tree is theirs
        return;
    }
    const QModelIndex index = model_->index(pending_);
    // Without the flag, the expanded signal from expand would count as the operator's move and
    // clear pending_ while the model is still loading.
    revealing_ = true;
    setCurrentIndex(index);
    expand(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
    revealing_ = false;
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void FileList::refresh() {
    // A changed folder or pattern shows only from here on; the selection is lost with the old
    // rows.
    clear();
    addItems(listFiles(folder_, pattern_));
}

QStringList FileList::fileNames() const {
    QStringList names;
    for (int i = 0; i < count(); ++i)
        names << item(i)->text();
    return names;
}

QStringList FileList::selectedFileNames() const {
    QStringList names;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            names << item(i)->text();
    return names;
}

} // namespace lumvo
