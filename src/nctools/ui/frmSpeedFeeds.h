#pragma once
// "Axis Code Transformation": the floating tool window of the axis transformation. It stays on top beside
// the editor, runs the transformation on the current editor window, undoes and redoes editor changes, and
// keeps its output formats per machine and in axis files. It hides while the main window is minimised.

#include "nctools/AxisSettingsFile.h"
#include "nctools/ui/AxisRun.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumvo::nctools {

class ToolRunHost;

// The window's place in twips from the stored left and top, kept on the screen.
QPoint placeSpeedFeeds(std::optional<int> left, std::optional<int> top, QSize screen, QSize window);

struct SpeedFeedsLinks {
    ToolRunHost* host = nullptr;
    std::function<void()> undo;
    std::function<void()> redo;
    std::function<QString(const QString& purpose, const QString& title)> openCNCFile;
    std::function<QString()> currentMachineText; // the main window's machine selector
};

class frmSpeedFeeds final : public QWidget, private AxisRunWindow {
    Q_OBJECT
public:
    frmSpeedFeeds(SpeedFeedsLinks links, QWidget* mainWindow);
    ~frmSpeedFeeds() override;

    QTabWidget* SSTab1 = nullptr;
    QComboBox* cmbOperator[3] = {};
    QLineEdit* txtTransform[3] = {};
    QComboBox* cmbLeading[3] = {};    // cmbFormat(0), (6), (8)
    QComboBox* cmbTrailing[3] = {};   // cmbFormat(1), (5), (7)
    QRadioButton* optInteger[3] = {}; // optDecimal(0), (4), (6)
    QRadioButton* optDecimal[3] = {}; // optDecimal(1), (5), (7)
    QListWidget* List1 = nullptr;
    QComboBox* cmbCNC = nullptr;
    QCheckBox* chkTrim = nullptr;
    QCheckBox* chkUnload = nullptr;
    QCheckBox* chkScanMulti = nullptr;
    QPushButton* Command2[3] = {}; // Save Settings, Quit/Cancel, Load Settings
    QPushButton* Command1 = nullptr;
    QPushButton* Command3[2] = {}; // Undo, Redo
    QProgressBar* picture1 = nullptr;
    QPushButton* cmdLanguageSelect = nullptr; // edits the window's captions; shown with language support on

    // The window's own machine section ("Machine" + number); empty until a machine is chosen.
    const QString& machineSection() const { return machineSection_; }

    AxisFormats formats() const;
    void setFormats(const AxisFormats& formats);
    AxisSettings runSettings() const;

    void chooseMachine(int index);
    void Command1_Click();
    void canWeundo();
    void undoRedo(bool redo);
    void saveSettings();
    void loadSettings();
    void quitOrCancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setWindowShown(bool shown) override;
    void setRunning(bool running) override;
    void showRunProgress(double percent) override;
    void tabChanged();

    SpeedFeedsLinks links_;
    QWidget* mainWindow_;
    QString machineSection_;
    bool running_ = false;
};

} // namespace lumvo::nctools
