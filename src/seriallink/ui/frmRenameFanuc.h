#pragma once
// Confirming or changing the name under which the split of a Receive All reception saves one program. The
// splitter hands in the path it detected (also left in dialogResult) and, after the dialog closes, saves
// under dialogResult. OK accepts a name only when its folder exists and can be written and the name is a
// valid file name; there is no other way out.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumvo {

class frmRenameFanuc final : public QDialog {
    Q_OBJECT
public:
    explicit frmRenameFanuc(const QString& detectedPath, QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    QLineEdit* Text1[2] = {};
    QPushButton* Command1 = nullptr; // << Rename
    QLabel* Label1 = nullptr;
    QPushButton* Command3 = nullptr; // << Revert
    QPushButton* Command2 = nullptr; // OK

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    void reject() override; // no close box: Esc does nothing
};

// Why a path cannot name a program file to save; empty when it can.
QString fanucNameProblem(const QString& path);

} // namespace lumvo
