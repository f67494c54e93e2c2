#pragma once
// "Select CNC Machine": the operator's choice of the current machine among the shown ones.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace lumvo {

class frmTerminal;

class frmSelectCNC : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectCNC(frmTerminal* terminal);

    QListWidget* List1() const { return List1_; }
    QPushButton* Command1(int index) const { return index == 0 ? ok_ : cancel_; }
    QPushButton* Command3() const { return hide_; }

    // Refills the list from the main window's full list: shown machines in machine order, each carrying its
    // position in the full list.
    void fillList();

    void clickOk();
    void clickCancel();
    void clickHide();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    frmTerminal* terminal_;
    QLabel* Label1_;
    QListWidget* List1_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* hide_;
    QPushButton* cmdLanguageSelect_;
    bool pointerRestored_ = false;
};

} // namespace lumvo
