/*
 * Asks for a password and leaves the answer in the shared program state. The constructor builds
 * the controls and connects the two buttons; OK passes the typed text to verifyLogin, and either
 * closes the dialog with "~" stored or shows a message and waits for another try. Cancelling by
 * button or by key goes through one method, which empties the stored answer before closing.
 */
#include "foundation/ui/FrmLogin.h"

#include "foundation/ProgramState.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/modPassword.h"
#include "platform/Prompts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

namespace {

// A padlock, drawn so that it needs no icon theme.
QPixmap lockPicture() {
    // The pixmap has 64 x 64 real pixels, but with the ratio set before the painter opens, the
    // drawing below still uses coordinates from 0 to 32.
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(32, 32) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 3.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(10, 15);
    shackle.lineTo(10, 10);
    // Qt counts angles counter-clockwise from the right, so this starts at the left edge and
    // sweeps clockwise over the top to the right edge.
    shackle.arcTo(QRectF(10, 3, 12, 13), 180, -180);
    shackle.lineTo(22, 15);
    p.drawPath(shackle);
    p.setPen(QPen(QColor(140, 100, 10), 1.2));
    p.setBrush(QColor(225, 175, 40));
    // Drawn after the shackle, so that the body, starting at y = 14, covers the shackle's ends at
    // y = 15.
    p.drawRoundedRect(QRectF(6, 14, 20, 15), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 50, 10));
    p.drawEllipse(QPointF(16, 20.5), 2.2, 2.2);
    p.drawRect(QRectF(15.2, 21, 1.6, 4.5));
    return pixmap;
}

} // namespace

FrmLogin::FrmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("Password Protected"));
    useFixedDialogFrame(this);
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("Enter Password"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    imgLock = new QLabel(Frame1);
    imgLock->setObjectName(QStringLiteral("imgLock"));
    imgLock->setPixmap(lockPicture());
    Label1 = new QLabel(QStringLiteral("Password"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtPassword = new QLineEdit(Frame1);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    showAsStars(txtPassword);
    txtPassword->setMinimumWidth(160);
    Label1->setBuddy(txtPassword);
    cmdSubmit = new QPushButton(QStringLiteral("&OK"), this);
    cmdSubmit->setObjectName(QStringLiteral("cmdSubmit"));
    cmdSubmit->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Cancel does not become the default button when it gets the focus, so Enter stays with
    // cmdSubmit.
    cmdCancel->setAutoDefault(false);

    auto* frameLayout = new QHBoxLayout(Frame1);
    frameLayout->addWidget(imgLock);
    frameLayout->addSpacing(6);
    frameLayout->addWidget(Label1);
    frameLayout->addWidget(txtPassword, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSubmit);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    // The layout sets the dialog's size from its contents and keeps it from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdSubmit, &QPushButton::clicked, this, &FrmLogin::cmdSubmit_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmLogin::cmdCancel_Click);
    txtPassword->setFocus();
}

void FrmLogin::cmdSubmit_Click() {
    if (verifyLogin(txtPassword->text())) {
        // Stored before accept, so the answer is in place when the code waiting for the dialog
        // goes on.
        programState().dialogResult = QStringLiteral("~");
        accept();
        return;
    }
    platform::prompts().message(QStringLiteral("Enter a Valid Password"), platform::Buttons::Ok,
                                platform::Icon::Exclamation);
    txtPassword->setFocus();
}

void FrmLogin::cmdCancel_Click() {
    programState().dialogResult.clear();
    // The base version is named on purpose: a plain reject() would call the override below, which
    // calls this method again without end.
    QDialog::reject();
}

// Going through cmdCancel_Click empties dialogResult, so a "~" left by an earlier login is not
// read as the answer to this one.
void FrmLogin::reject() {
    cmdCancel_Click();
}

void FrmLogin::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    // The base class turns Enter and Esc into the default button and reject, so it has to see the
    // key too.
    QDialog::keyPressEvent(event);
}

} // namespace lumvo
