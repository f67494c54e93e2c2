#pragma once
// "Reformat Parameters": the number of decimal places per address letter X, Y, Z, A, B, C, F of the word
// reformat, stored in the current machine's section. Reformat asks to store changes, then reformats the
// current editor window with the stored choices.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace lumvo::nctools {

class ToolRunHost;

class frmReformat final : public QDialog {
    Q_OBJECT
public:
    explicit frmReformat(ToolRunHost& host, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QComboBox* cmbFormat[7] = {};
    QLabel* Label1[7] = {};
    QPushButton* Command1[3] = {};
    QPushButton* cmdLanguageSelect = nullptr;

    bool changed() const { return changed_; }
    void Command1_Click(int index); // 0 Reformat, 1 Store, 2 Cancel

    // The label beside list k for its list index: "Leave X As Is", "Reformat X Like X1", "... X1.000".
    static QString formatLabel(char letter, int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cmbFormat_Click(int k);
    void store();
    ToolRunHost& host_;
    bool changed_ = false;
};

} // namespace lumvo::nctools
