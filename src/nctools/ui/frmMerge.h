#pragma once
// "Merge Files": the operator lists program files in the order they are to be joined, and the dialog writes
// them into "merge.$$$" in the program folder (FileMerge.h), then opens the result in a new editor window
// (Merge To File) or leaves its path in dialogResult for the caller to send (Merge To DNC). Quitting leaves
// dialogResult as the caller set it. A file that cannot be read ends the merge with a message naming it.

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace lumvo {

class EditorWindowsLink;
class FileList;
class FolderTree;
class StartingPointList;

class frmMerge final : public QDialog {
    Q_OBJECT
public:
    explicit frmMerge(EditorWindowsLink* editors, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    FileList* File1 = nullptr;
    FolderTree* Dir1 = nullptr;
    StartingPointList* Drive1 = nullptr;
    QPushButton* Command2[2] = {};
    QLabel* Label1 = nullptr;
    QComboBox* cmbDirs0 = nullptr;
    QCheckBox* chkTrim = nullptr;
    QPushButton* Command1[3] = {};
    QGroupBox* Frame2 = nullptr;
    QListWidget* List2 = nullptr;
    QStringList List1; // the full paths, entry for entry beside List2
    QProgressBar* picture1 = nullptr;

    void Command2_Click(int index); // Insert, Remove
    void Command1_Click(int index); // Merge To File, Quit, Merge To DNC
    void cmbDirs_Click();
    void Drive1_Change();
    void Dir1_Change();
    // Paths dropped on the merge list.
    void dropFiles(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void listChanged();
    void merge(bool toDnc);
    EditorWindowsLink* editors_;
};

// The File menu's merge: the dialog, then a Merge To DNC result handed to send.
void mnuMerge(EditorWindowsLink* editors, QWidget* parent, const std::function<void(const QString& file)>& send);

} // namespace lumvo
