#pragma once
// The XMODEM pad character of the current machine (`XModemPad`): the character that fills the last block of
// a send. Null, Space and CTRL-Z are offered; any other stored code is kept as an "ASCII=" entry.

#include <QDialog>

class QComboBox;

namespace lumvo {

class frmXmodemPad final : public QDialog {
    Q_OBJECT
public:
    explicit frmXmodemPad(QWidget* owner = nullptr);

    QComboBox* Combo1() const { return Combo1_; }
    void Command1_Click(int index); // 0 OK (stores the choice), 1 Cancel

private:
    QComboBox* Combo1_ = nullptr;
};

} // namespace lumvo
