#pragma once
// A small progress window that stays above every window, with a bar and a Cancel button. Its user sets the
// caption and whether Cancel is offered, shows it, draws the bar with UpdateStatus and closes it at the end.

#include <QDialog>

class QPushButton;

namespace lumvo {

class ProgressBox;

class frmPercent : public QDialog {
    Q_OBJECT
public:
    explicit frmPercent(QWidget* owner = nullptr);
    ~frmPercent() override;

    ProgressBox* picture1() const { return picture1_; }
    QPushButton* Command1() const { return Command1_; }

    void clickCancel();

protected:
    bool event(QEvent* event) override;
    void reject() override;

private:
    void restoreCursor();

    ProgressBox* picture1_;
    QPushButton* Command1_;
    bool busyCursor_ = false;
};

} // namespace lumvo
