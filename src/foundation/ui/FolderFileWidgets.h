#pragma once
// The widgets of the shared folder and file lists (FolderFileLists.h): the starting points, the folder tree
// below the chosen one, and a sorted, multi-select list of the files of one folder that match a pattern.

#include <QComboBox>
#include <QListWidget>
#include <QTreeView>

class QFileSystemModel;
class QTimer;

namespace lumvo {

// The starting points a folder can be chosen from.
class StartingPointList final : public QComboBox {
    Q_OBJECT
public:
    explicit StartingPointList(QWidget* parent = nullptr);

    // Replaces the points offered (the window's own list comes from startingPoints()).
    void setPoints(const QStringList& points);
    QString currentPoint() const { return currentText(); }
    // Chooses the point that holds folder, without announcing a change.
    void choosePointOf(const QString& folder);
};

// The folders below "/", with one folder highlighted and shown open. Dot folders stay out of the tree; one on
// the way to the folder shown is still opened.
class FolderTree final : public QTreeView {
    Q_OBJECT
public:
    explicit FolderTree(QWidget* parent = nullptr);

    // The highlighted folder; empty when none is.
    QString currentFolder() const;
    // Highlights, opens and shows a folder; false (and nothing changes) when it cannot be opened.
    bool showFolder(const QString& folder);

signals:
    // The highlighted folder changed, by the operator or by showFolder.
    void folderChanged(const QString& folder);

private:
    void revealPending();
    QFileSystemModel* model_ = nullptr;
    QTimer* revealTimer_ = nullptr;
    bool revealing_ = false; // the tree moves on our own call, not the operator's
    // The folder to highlight again as the model reads the folders on its way; empty once the operator moves.
    QString pending_;
    QString current_;
};

// The matching files of one folder, sorted, several selectable at once.
class FileList final : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    void setFolder(const QString& folder) { folder_ = folder; }
    QString folder() const { return folder_; }
    void setPattern(const QString& patterns) { pattern_ = patterns; }
    QString pattern() const { return pattern_; }
    // Reads the folder again.
    void refresh();

    QStringList fileNames() const;
    QStringList selectedFileNames() const; // in list order

private:
    QString folder_;
    QString pattern_ = QStringLiteral("*.*");
};

} // namespace lumvo
