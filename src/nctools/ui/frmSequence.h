#pragma once
// "Resequence NC File": the resequencing options of the current machine (start number, increment, N or
// bare numbers, leading zeros, blank lines, ignore and restart characters). Store writes them to the
// machine's section; Resequence asks to store changes, then renumbers the current editor window with the
// start, increment and N choice shown (the zeros, blank-line choice and characters come from the stored
// keys, as every run reads them).

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumvo::nctools {

class ToolRunHost;

class frmSequence final : public QDialog {
    Q_OBJECT
public:
    explicit frmSequence(ToolRunHost& host, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtResequence[2] = {};
    QCheckBox* chkUseN = nullptr;
    QComboBox* cmbBlankLines = nullptr;
    QLineEdit* txtIgnore = nullptr;
    QLineEdit* txtRestart = nullptr;
    QComboBox* cmbLeadingZeroes = nullptr;
    QPushButton* Command1[3] = {};
    QPushButton* cmdLanguageSelect = nullptr;
    QLabel* Label1[7] = {};

    bool changed() const { return changed_; }
    void Command1_Click(int index); // 0 Resequence, 1 Store, 2 Cancel

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void store();
    ToolRunHost& host_;
    bool changed_ = false;
};

} // namespace lumvo::nctools
