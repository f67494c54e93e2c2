#pragma once
// The login dialog of the administrator password. Answers through programState().dialogResult: "~" when the
// typed password was right, "" when cancelled. A wrong password is told and the dialog stays open.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumvo {

class FrmLogin final : public QDialog {
    Q_OBJECT
public:
    explicit FrmLogin(QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QLabel* imgLock = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdSubmit = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdSubmit_Click();
    void cmdCancel_Click();

    void reject() override; // Esc cancels

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace lumvo
