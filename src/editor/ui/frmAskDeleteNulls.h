#pragma once
// The question asked before a file holding NUL characters opens: skip it, strip the NULs on disk and open
// it, or open it as it is. programState().dialogResult holds "0", "1" or "2" afterwards (Cancel answers
// "0"); the option selected when the dialog closes, by either button, is kept as Warnings/nullOpt and
// preselected next time.

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace lumvo {

class frmAskDeleteNulls final : public QDialog {
    Q_OBJECT
public:
    explicit frmAskDeleteNulls(QWidget* parent = nullptr);

    QRadioButton* optLoad[3] = {};
    QPushButton* Command1[2] = {};
    QPushButton* cmdLanguageSelect = nullptr;

    void Command1_Click(int index);
    void reject() override; // Esc and the close box are Cancel

    // Asks about the file: the answer as a number, 0 to 2.
    static int ask(QWidget* parent);

protected:
    void done(int result) override;

private:
    int selectedOption() const; // -1 when none is selected
};

} // namespace lumvo
