/*
 * A modal window that carries out one upload or download and shows how far it has come. The
 * constructor builds the widgets and arms a one-shot timer; when it fires, start() runs the whole
 * transfer, passing the window itself along for its progress, then keeps the outcome and closes
 * the window. Cancel merely asks the program to stop, and the window stays until the transfer call
 * returns.
 */
#include "ftp/frmProg.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace lumvo::ftp {

namespace {
constexpr int twips = 15; // per pixel
} // namespace

// A progress bar takes int, so larger byte counts are halved until the maximum fits, and the value
// is shifted equally to keep the proportion. A maximum of 6000000000 needs two halvings and
// becomes 1500000000; a value of 3000000000 becomes 750000000, still half.
void setBar64(QProgressBar* bar, qint64 maximum, qint64 value) {
    maximum = std::max<qint64>(maximum, 0);
    // Needs the maximum to be at least 0, which the line before ensures, as clamp() requires
    // ordered bounds.
    value = std::clamp<qint64>(value, 0, maximum);
    int shift = 0;
    while ((maximum >> shift) > INT_MAX)
        ++shift;
    bar->setRange(0, int(maximum >> shift));
    bar->setValue(int(value >> shift));
}

frmProg::frmProg(FtpProgram& program, FtpRun run, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), program_(program),
      run_(std::move(run)) {
    setObjectName(QStringLiteral("frmProg"));
    setWindowTitle(QStringLiteral("Data transfer"));
    setModal(true);

    auto* layout = new QGridLayout(this);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon runIcon = style()->standardIcon(run_.upload ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown);
    auto picture = [&](const QIcon& icon, const QString& name) {
        auto* image = new QLabel(this);
        image->setObjectName(name);
        image->setPixmap(icon.pixmap(16, 16));
        return image;
    };
    Label1 = new QLabel(QStringLiteral("Downloading file:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMinimumWidth(5280 / twips);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    ProgressBar2->setMinimumWidth(5265 / twips);
    Command1 = new QPushButton(QStringLiteral("Cancel"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setEnabled(false);
    // Otherwise Enter in the dialog could press Cancel.
    Command1->setAutoDefault(false);
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2})
        bar->setTextVisible(false);

    layout->addWidget(picture(fileIcon, QStringLiteral("Image1")), 0, 0);
    layout->addWidget(Label1, 0, 1);
    layout->addWidget(ProgressBar1, 1, 0, 1, 2);
    layout->addWidget(picture(runIcon, QStringLiteral("Image2")), 2, 0);
    layout->addWidget(Label2, 2, 1);
    layout->addWidget(ProgressBar2, 3, 0, 1, 2);
    layout->addWidget(Command1, 4, 0, 1, 2, Qt::AlignHCenter);
    layout->setColumnStretch(1, 1);
    setMinimumSize(6060 / twips, 2430 / twips);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command1, &QPushButton::clicked, this, [this] {
        program_.requestCancel();
        QApplication::processEvents();
    });

    // The load: bars at 0, no counter, and the run one tick later, once the window runs modally.
    setBar64(ProgressBar1, 0, 0);
    setBar64(ProgressBar2, 0, 0);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(program_.progressStartDelayMs);
    connect(Timer1, &QTimer::timeout, this, &frmProg::start);
    Timer1->start();
}

void frmProg::start() {
    // Stored before accept(), so the result is there once the modal call returns. The window is
    // accepted however the transfer ended; outcome_ tells the difference.
    outcome_ = run_.upload ? program_.uploadFiles(run_, *this) : program_.downloadFiles(run_, *this);
    accept();
}

// Escape and a close request reach a dialog as reject(). Doing nothing keeps the window in place
// while the transfer is still using it.
void frmProg::reject() {}

void frmProg::setFileText(const QString& text) {
    Label1->setText(text);
}
void frmProg::setCounterText(const QString& text) {
    Label2->setText(text);
}
void frmProg::setFileBar(qint64 maximum, qint64 value) {
    setBar64(ProgressBar1, maximum, value);
}
void frmProg::setRunBar(qint64 maximum, qint64 value) {
    setBar64(ProgressBar2, maximum, value);
}
void frmProg::setCancelEnabled(bool enabled) {
    Command1->setEnabled(enabled);
}

} // namespace lumvo::ftp
