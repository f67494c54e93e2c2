#pragma once
// "ASCII Character Equivalents": the character picker that builds a control-code list. The opener puts the
// current list into Text1, shows the window modally and reads programState().dialogResult afterwards:
// "~" means cancelled (also when the window is closed with its close box), anything else is the new list.

#include <QDialog>

#include <optional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace lumvo {

class frmAltChars : public QDialog {
    Q_OBJECT
public:
    explicit frmAltChars(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label2[2] = {};
    QComboBox* cmbSendNum = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command2[2] = {};
    QPushButton* cmdLanguageSelect = nullptr;

    // Appends the code of the entry, repeated as cmbSendNum says, to Text1.
    void List1_DblClick(QListWidgetItem* entry);
    void Update_Click();
    void Cancel_Click();

    // Esc and the close box end the window as Cancel does, so a stale answer is never taken as a list.
    void reject() override;

    // Code c in decimal, padded to line up, and its name.
    static QString codeTableEntry(int code);

protected:
    // F1 opens the window's help.
    void keyPressEvent(QKeyEvent* event) override;
};

// The whole opening protocol: nullopt when the operator cancelled, else the new list (possibly empty).
std::optional<QString> pickControlCodes(const QString& currentList, QWidget* parent = nullptr);

} // namespace lumvo
