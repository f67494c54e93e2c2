#pragma once
// Edits the six send or the six receive file extensions of the current machine with their descriptions.
// The opener puts the key prefix ("SendExtension" or "ReceiveExtension") into programState().dialogResult
// before creating the window; OK writes all twelve keys of that family.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumvo {

class frmExtensions final : public QDialog {
    Q_OBJECT
public:
    explicit frmExtensions(QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1[2] = {};
    QLineEdit* txtExtension[6] = {};
    QLineEdit* txtFileType[6] = {};
    QPushButton* Command1[2] = {};
    QPushButton* cmdLanguageSelect = nullptr;

    const QString& keyPrefix() const { return prefix_; }

    void Command1_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    QString prefix_;
};

} // namespace lumvo
