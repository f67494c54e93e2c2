#pragma once
// The small dialog in which the operator names the original and the modified program before a compare. It
// shows the pair stored last, takes a typed path or one chosen with the main window's file dialog, and on OK
// stores both in [Settings] FileCompare1 and FileCompare2 (also when empty; the compare checks them).
// Afterwards programState().dialogResult is "~" after OK and empty after Cancel.

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumvo::compare {

class frmGetFilesToCompare final : public QDialog {
    Q_OBJECT
public:
    explicit frmGetFilesToCompare(QWidget* parent = nullptr);

    QLabel* Label1[2] = {};
    QPushButton* Command1[2] = {};
    QLineEdit* Text1[2] = {};
    QFrame* Frame1 = nullptr;
    QPushButton* Command2[2] = {};

    void Command1_Click(int index); // browse for the original (0) or the modified (1) file
    void Command2_Click(int index); // OK (0) or Cancel (1)

    void reject() override; // Esc is Cancel

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace lumvo::compare
