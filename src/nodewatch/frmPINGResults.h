#pragma once
// The details of one ping of a node: address, status code, its text and the round trip.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace lumvo::nodewatch {

class frmPINGResults final : public QDialog {
    Q_OBJECT
public:
    explicit frmPINGResults(QWidget* parent = nullptr);

    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace lumvo::nodewatch
