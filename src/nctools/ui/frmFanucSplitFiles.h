#pragma once
// "Split File": the split options of the current machine and the folder the parts go to. The opener fills
// Text1; afterwards dialogResult holds the folder after OK (which also stores the options) and the empty
// text after Cancel.

#include "nctools/ProgramSplit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumvo {

class EditorWindowsLink;

class frmFanucSplitFiles final : public QDialog {
    Q_OBJECT
public:
    explicit frmFanucSplitFiles(QWidget* parent = nullptr);

    QGroupBox* Frame16 = nullptr;
    QLabel* lblCaption21 = nullptr;
    QComboBox* cmbWordBefore = nullptr;
    QLabel* lblCaption20 = nullptr;
    QComboBox* cmbWordAfter = nullptr;
    QLabel* Label7_0 = nullptr;
    QCheckBox* chkProgramNumberType = nullptr;
    QLabel* Label7_10 = nullptr;
    QCheckBox* chkStripPercent = nullptr;
    QLabel* Label7_1 = nullptr;
    QCheckBox* chkPutBackPercentsFanuc = nullptr;
    QLabel* Label7_11 = nullptr;
    QCheckBox* chkStripBlankLines = nullptr;
    QLabel* Label7_24 = nullptr;
    QCheckBox* chkPrefixO = nullptr;
    QLabel* lblCaption22 = nullptr;
    QComboBox* cmbOpenFanuc = nullptr;
    QLabel* lblCaption0 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2[2] = {};
    QPushButton* cmdLanguageSelect = nullptr;
    QFrame* Frame20[3] = {};

    void Command1_Click();
    void Command2_Click(int index);
    void reject() override; // Esc cancels

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load();
};

// Split Files on the current editor window: its text (unsaved changes included) into a folder the operator
// chooses, after the options. Nothing for an empty window or one never saved.
void mnuSplitFile(EditorWindowsLink& editors, const SplitResultLinks& links, QWidget* parent);

// The list of the parts a split wrote, shown modally.
void showSplitList(const QString& caption, const QString& heading, const QStringList& parts, QWidget* parent);

} // namespace lumvo
