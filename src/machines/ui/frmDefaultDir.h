#pragma once
// A plain folder picker. The opener puts the start folder into programState().dialogResult and may set the
// caption; afterwards dialogResult holds the chosen folder, or the empty text when the operator quit.
//
// There are no drives here: the starting-point list `Drive1` offers the root folder, the home folder and
// every mounted volume, and the folder tree `Dir1` shows the folders below the chosen starting point.

#include "foundation/ui/FolderFileWidgets.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace lumvo {

class frmDefaultDir final : public QDialog {
    Q_OBJECT
public:
    explicit frmDefaultDir(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    FolderTree* Dir1 = nullptr;
    QLabel* Label2 = nullptr;
    StartingPointList* Drive1 = nullptr;
    QPushButton* Command1[2] = {};
    QPushButton* cmdLanguageSelect = nullptr;

    // The folder the tree shows highlighted (the starting point itself when nothing is).
    QString currentFolder() const;
    // Shows and highlights a folder; false when it cannot be opened.
    bool showFolder(const QString& folder);

    void Drive1_Change();
    void Command1_Click(int index);

    void reject() override; // Esc quits
};

} // namespace lumvo
