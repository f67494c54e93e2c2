#pragma once
// The progress window "Data transfer": the current file and its bar, the file counter and the run's bar,
// and Cancel. Shown modally; it starts its run by itself a moment after it appears and closes when the run
// ends. It has no close box: Cancel is the only way out of a run.

#include "ftp/FtpProgram.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace lumvo::ftp {

class frmProg final : public QDialog, public TransferProgressView {
public:
    frmProg(FtpProgram& program, FtpRun run, QWidget* owner);

    RunOutcome outcome() const { return outcome_; }

    void setFileText(const QString& text) override;
    void setCounterText(const QString& text) override;
    void setFileBar(qint64 maximum, qint64 value) override;
    void setRunBar(qint64 maximum, qint64 value) override;
    void setCancelEnabled(bool enabled) override;

    void reject() override; // Esc and the window manager's close do not end a run

private:
    void start();

    FtpProgram& program_;
    FtpRun run_;
    RunOutcome outcome_ = RunOutcome::Stopped;
    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label2 = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* Timer1 = nullptr;
};

// Shows a 64-bit count on a bar whose range is int: both scaled down alike; a value above the maximum shows
// the bar full.
void setBar64(QProgressBar* bar, qint64 maximum, qint64 value);

} // namespace lumvo::ftp
