#pragma once
// Chooses where the temporary files of a reception are made: the program folder or the machine's receive
// folder. The opener sets the tool tips of the two options to those folders. OK writes `UseLocalTemp` and
// takes a new `receiveTempFile` name; "Test Access" checks that a file can be made, read and deleted there.

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace lumvo {

class frmTempLocation final : public QDialog {
    Q_OBJECT
public:
    explicit frmTempLocation(QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1[2] = {};
    QPushButton* cmdTest = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdTest_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace lumvo
