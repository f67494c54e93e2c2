#pragma once
// "intelliCode Files": chooses the IntelliCode list among the ".itc" files of the program folder, sets the
// trigger key (a virtual-key code; Shift with a key in the box puts that key's code there), and opens a list in
// an editor window for editing. Enter is Update, Esc is Edit.

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumvo {

class EditorWindows;

class frmIntelli final : public QDialog {
    Q_OBJECT
public:
    explicit frmIntelli(EditorWindows& editors, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1[3] = {};
    QPushButton* cmdLanguageSelect = nullptr;

    void Command1_Click(int index);
    void reject() override; // Esc: Edit

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString selectedName() const;
    EditorWindows& editors_;
};

} // namespace lumvo
