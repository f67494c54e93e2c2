#pragma once
// The advice shown once the machine's port turns out to be a USB serial adapter: the caller's text, four links
// about a well-behaved adapter, and "Don't Show This Message Again", stored into [Settings] AskUSB by OK.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace lumvo {

class frmUSBDetected final : public QDialog {
    Q_OBJECT
public:
    explicit frmUSBDetected(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2[4] = {};
    QCheckBox* chkAskUSBAgain = nullptr;
    QPushButton* Command1 = nullptr;

    // Opens the link's address; "There Is No Association For This File Type" when nothing can open it.
    void Label2_Click(int index);
    // The link under the mouse is blue, the others black; -1: none.
    void highlightLink(int index);
    void Command1_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace lumvo
