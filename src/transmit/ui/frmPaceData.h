#pragma once
// "Pace Data": asks before each character of a paced custom-string send. programState().dialogResult is "0"
// (Send Character), "-1" (Run Through) or "~" (Cancel) when it closes.

#include <QDialog>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lumvo {

class frmPaceData final : public QDialog {
    Q_OBJECT
public:
    explicit frmPaceData(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Command1[3] = {};

    void Command1_Click(int index);
    void reject() override; // Esc is Cancel

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace lumvo
