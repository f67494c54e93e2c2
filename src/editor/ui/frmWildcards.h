#pragma once
// "Replace Using Pattern Matching": replaces the NC words of the current editor window that match a wildcard
// pattern (PatternReplace.h), over the whole text or the lines above or below the caret line (both including
// it). The result goes through a temporary file back into the window as one paste, which one Undo takes back.
//
// A run can be cancelled (Cancel or Esc); a cancelled run writes nothing and leaves the window's text and its
// changed flag alone. A run that matched nothing leaves the text alone too. A temporary file that cannot be
// made or written is reported and the text stays; the file is deleted after the run.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumvo {

class EditorWindows;

class frmWildcards final : public QDialog {
    Q_OBJECT
public:
    explicit frmWildcards(EditorWindows& editors, QWidget* parent = nullptr);

    QLabel* Label1[4] = {};
    QLineEdit* Text1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QRadioButton* optDirection[3] = {};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* cmdLanguageSelect = nullptr;

    void Command1_Click(); // run
    void Command2_Click(); // cancel a run, or close
    bool running() const { return running_; }

    // Writes the result file; false with the reason when it could not be fully written. Tests replace it.
    using FileWriter = std::function<bool(const QString& path, const QByteArray& bytes, QString* error)>;
    void setFileWriter(FileWriter writer) { writeFile_ = std::move(writer); }

    void reject() override; // Esc

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setRunning(bool running);
    void tell(const QString& text, bool problem = false);

    EditorWindows& editors_;
    FileWriter writeFile_;
    bool running_ = false;
};

} // namespace lumvo
