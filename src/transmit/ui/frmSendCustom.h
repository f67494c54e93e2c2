#pragma once
// "Send String": sends a typed string or control-code list over the port that is already open, whole, one
// character at a time with a delay, or paced by the operator; a second frame turns typed or loaded text into
// a code list. Both boxes hold bytes: a typed line break is CR LF, what Open loads keeps exactly its bytes,
// and a character outside Latin-1 is refused as "Invalid String".

#include "transmit/CustomStringSend.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace lumvo {

class frmSendCustom final : public QDialog {
    Q_OBJECT
public:
    explicit frmSendCustom(platform::SerialPort& SaxComm1, QWidget* parent = nullptr);

    QGroupBox* Frame2 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QLineEdit* Text3 = nullptr;
    QRadioButton* Option1[2] = {};
    QLabel* lblCaption1 = nullptr; // lblCaption(1)
    QComboBox* Combo1 = nullptr;
    QPushButton* Command1[6] = {};
    QGroupBox* Frame1 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QPushButton* Command2 = nullptr;

    void Command1_Click(int index);
    void Command2_Click();
    void reject() override; // Esc is Quit

    // The bytes a box stands for; empty optional when it holds a character outside Latin-1.
    std::optional<QByteArray> boxBytes(const QPlainTextEdit* box) const;
    void setBoxBytes(QPlainTextEdit* box, const QByteArray& bytes);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sendOrPace(bool paced);
    void previewSelection();

    platform::SerialPort& SaxComm1;
    CustomStringSend sender_;
    // What each box was last given as bytes, and its text as shown then: unchanged text stands for those bytes.
    struct Held {
        QByteArray bytes;
        QString shown;
    };
    Held held_[2];
};

} // namespace lumvo
