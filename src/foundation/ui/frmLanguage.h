#pragma once
// "Enter Your Caption": the caption editor. It edits one caption (a control, a tab or a window caption) or,
// for a window, the window caption together with up to twelve command-button captions. The opener prepares
// it, shows it modally and reads programState().dialogResult: the text of Text1 after OK, empty after Cancel.
// In window mode OK itself stores each offered button's caption and puts it on the button, even when empty.
// Esc does nothing; only the two buttons close it.

#include <QDialog>
#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumvo {

class frmLanguage final : public QDialog {
    Q_OBJECT
public:
    static constexpr int buttonBoxes = 12;

    explicit frmLanguage(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1[2] = {};
    QGroupBox* Frame1 = nullptr;
    QLineEdit* Text2[buttonBoxes] = {};
    QLabel* Label2[buttonBoxes] = {}; // where the button of each box sits

    // One caption: Text1 holds it, the frame is hidden.
    void prepareOneCaption(const QString& caption);
    // A window: Text1 holds its caption, the frame is shown with its boxes hidden until offered.
    void prepareWindow(QWidget* window, const QString& caption);
    // Box index shows the caption of the button keyed key; place says where the button sits ("Folders / Send").
    void offerButton(int index, const QString& key, const QString& caption, const QString& place = QString());
    // The number of buttons offered, including those beyond the twelve boxes: the editor is sized for all.
    void setOfferedCount(int count);

    QWidget* editedWindow() const { return window_; }

    void Command1_Click(int index);

    void reject() override; // Esc does nothing

protected:
    void showEvent(QShowEvent* event) override;

private:
    int heightPixels_ = 0;
    QPointer<QWidget> window_;
};

} // namespace lumvo
