#pragma once
// The file search window: a pattern and a start folder, then every matching file below it, listed with its
// full path; the chosen file is opened in a new editor window (edit mode) or handed back in
// programState().dialogResult to be sent (send mode). findFile opens it and sends what it hands back.

#include "compare/FileSearch.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;
class QWidget;

namespace lumvo {
class EditorWindowsLink;
}

namespace lumvo::compare {

// What the search hands files to. An unset link means there is no such window: the step is skipped.
struct SeekLinks {
    EditorWindowsLink* editors = nullptr;
    std::function<void()> refreshRecentOpenedMenu;
    std::function<void(const QString& path)> sendFileNoWindow;
};

class frmSeek final : public QDialog {
    Q_OBJECT
public:
    enum Mode { Edit = 0, Send = 1 };
    explicit frmSeek(SeekLinks links, Mode mode, QWidget* parent = nullptr);
    ~frmSeek() override;

    QWidget* Frame1 = nullptr;
    QLabel* lblCriteria = nullptr;
    QLineEdit* cmbSearchSpec = nullptr;
    QLabel* Label1[3] = {};
    QComboBox* drvList = nullptr;
    QTreeView* dirList = nullptr;
    QComboBox* Combo1 = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* Frame2 = nullptr;
    QLabel* lblfound = nullptr;
    QListWidget* lstFoundFiles = nullptr;
    QLabel* lblCount = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* Command1 = nullptr; // Command1(0), the hand-over
    QPushButton* cmdLanguageSelect = nullptr;

    // The folder the search starts in, and the one highlighted in the folder list.
    QString openFolder() const { return openFolder_; }
    QString highlightedFolder() const;
    bool openFolderAt(const QString& folder);
    bool highlightFolder(const QString& folder);
    bool searching() const { return search_ && search_->running(); }
    // The list's capacity (lowered by tests).
    void setListCapacity(int capacity) { capacity_ = capacity; }

    void cmdSearch_Click();
    void cmdExit_Click();
    void Command1_Click();
    void lstFoundFiles_Click();
    void clearFoundFiles();

    void reject() override; // Esc is Quit
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadMachines();
    void search();

    SeekLinks links_;
    Mode mode_;
    QFileSystemModel* model_ = nullptr;
    QString openFolder_;
    std::unique_ptr<FileSearch> search_;
    int capacity_ = FileSearch::listCapacity;
};

// The main window's findFile: the search window in the given mode, then a send of the file it hands back
// when that file is still there.
void findFile(int mode, const SeekLinks& links, QWidget* parent);

} // namespace lumvo::compare
