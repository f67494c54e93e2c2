#pragma once
// The list of the files that the split of a Receive All reception saved. The splitter sets the caption and
// the label, adds one line per file and shows it modally; Close ends it.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace lumvo {

class frmShowFanuc final : public QDialog {
    Q_OBJECT
public:
    explicit frmShowFanuc(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace lumvo
