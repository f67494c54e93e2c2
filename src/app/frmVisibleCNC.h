#pragma once
// "Hide or Select Your CNC 1-64": which of the 64 machines the operator is offered.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace lumvo {

class frmSelectCNC;
class frmTerminal;

class frmVisibleCNC : public QDialog {
    Q_OBJECT
public:
    // chooser: the open machine chooser whose list the OK rebuilds, or null.
    frmVisibleCNC(frmTerminal* terminal, frmSelectCNC* chooser);

    // Shows the dialog modally when the administrator password gate passes.
    static void openBehindPassword(frmTerminal* terminal, frmSelectCNC* chooser);

    QListWidget* List1() const { return List1_; }
    QPushButton* Command1() const { return ok_; }
    QPushButton* Command2() const { return quit_; }
    QPushButton* Command3(int index) const { return index == 0 ? selectAll_ : deselectAll_; }

    // Shows the instruction in the window as well as in its title, where a narrow window would cut it.
    void setInstruction(const QString& text);
    QLabel* instruction() const { return instruction_; }

    void clickOk();
    void selectAll();
    void deselectAll();

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    frmTerminal* terminal_;
    frmSelectCNC* chooser_;
    QLabel* instruction_;
    QListWidget* List1_;
    QPushButton* ok_;
    QPushButton* quit_;
    QPushButton* selectAll_;
    QPushButton* deselectAll_;
    QPushButton* cmdLanguageSelect_;
};

} // namespace lumvo
