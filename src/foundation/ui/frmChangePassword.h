#pragma once
// Sets, changes or removes the administrator password. The existing password must be typed first (an empty
// box when none is set); two equal new boxes store the new password, two empty ones remove it. The boxes are
// emptied each time the dialog is shown, so a password typed by someone who then cancelled never waits for
// the next person.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumvo {

class frmChangePassword final : public QDialog {
    Q_OBJECT
public:
    explicit frmChangePassword(QWidget* parent = nullptr);

    QGroupBox* FrChangePassword = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtExistingPassword = nullptr;
    QLineEdit* txtNewPassword1 = nullptr;
    QLineEdit* txtNewPassword2 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdLanguageSelect = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace lumvo
