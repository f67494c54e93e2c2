#pragma once
// A one-line text input. Callers may set the caption, the prompt `Label1` and the starting text before
// showing it; programState().dialogResult then holds the entered text after OK, or the empty text after
// Cancel. OK with an empty box does nothing.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumvo {

class frmChangeNameCNC final : public QDialog {
    Q_OBJECT
public:
    explicit frmChangeNameCNC(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1[2] = {};
    QPushButton* cmdLanguageSelect = nullptr;

    void Command1_Click(int index);

    void reject() override; // Esc cancels
};

} // namespace lumvo
