#pragma once
// "Enter Repeat Count": how many times the repeat send sends its file. programState().dialogResult holds the
// count as text after Ok, and stays empty after Cancel. A count is a whole number from 1 to 32000; a
// thousands separator is taken ("1,000"), a decimal point is refused.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace lumvo {

class frmRepeatCount final : public QDialog {
    Q_OBJECT
public:
    explicit frmRepeatCount(QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* Command1[2] = {};

    void Command1_Click(int index);
    void reject() override; // Cancel and Esc: no count

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace lumvo
