#pragma once
// Installs an example preset from the presets file ("lumvo.cfg" in the program folder) into the current
// machine, and has the machine settings dialog show the result.
//
// Only the keys the preset holds are written: a key the preset lacks keeps the machine's own value.

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace lumvo {

// What the presets window needs of the machine settings dialog that opened it.
class PresetTarget {
public:
    virtual ~PresetTarget() = default;
    // The text of the machine-name box.
    virtual QString machineNameText() const = 0;
    virtual void setMachineNameText(const QString& name) = 0;
    // Empties the dialog's lists and loads the current machine's keys again.
    virtual void reloadMachineSettings() = 0;
};

class frmExampleSettings final : public QDialog {
    Q_OBJECT
public:
    explicit frmExampleSettings(PresetTarget* target = nullptr, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* lstCNC = nullptr;
    QPushButton* Command1[2] = {};
    QPushButton* cmdLanguageSelect = nullptr;

    // The keys an installation copies, in the order they are written.
    static const QStringList& presetKeys();
    // The program folder, the program title in lower case and ".cfg".
    static QString presetsPath();

    void Command1_Click(int index);

    void reject() override; // Esc cancels

private:
    PresetTarget* target_;
    QString presetsPath_;
};

} // namespace lumvo
