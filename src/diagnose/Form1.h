#pragma once
// The installation diagnostic's window: the serial ports (which exist, open, send), a temporary file in the
// program folder (create, write, delete) and the edition's settings file (there, written and read back).
// The checks run when the window opens and again on Refresh; each outcome is shown beside its label.
//
// Ports are the port map's names ("COM" + number); listing them stores nothing in the settings file. The
// temporary files are made exclusively in the program folder and only those are deleted at close: other
// ".tmp" files there (the main program's reception file among them) belong to someone else.

#include "diagnose/DiagnoseSettings.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumvo::diagnose {

class Form1 final : public QWidget {
    Q_OBJECT
public:
    // executableFolder: where the main program files that tell the edition are looked for.
    explicit Form1(const QString& executableFolder, QWidget* parent = nullptr);
    ~Form1() override;

    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* Text7 = nullptr;
    QPushButton* cmdRefresh = nullptr;

    // Shows the window and runs the checks once.
    void load();
    // Runs the checks once without showing the window: a run with no display, which prints the findings.
    void check();
    void cmdRefresh_Click();

    void initialise();
    void testComPorts();
    void createTemporaryFiles();
    void isIniFile();

    const DiagnoseSettings& settings() const { return settings_; }
    // A new empty file "dnc<hex>.tmp" made exclusively in the program folder; empty when none could be made.
    QString GetTempName(const QString& prefix);
    // The temporary files made by this window that still exist.
    QStringList temporaryFilesMade() const;

    // The findings as the window shows them, one line for each port and each check, labels first.
    QString findingsText() const;
    // Whether every check passed: each listed port opened and took a character, the temporary file was made
    // and deleted, and the settings file was written and read back.
    bool allChecksPassed() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void runChecks();
    void showResult(QLineEdit* box, const QString& text, bool red = false);
    void deleteOwnTemporaryFiles();

    DiagnoseSettings settings_;
    QStringList made_;
};

} // namespace lumvo::diagnose
