/*
 * Builds a modal password dialog with three masked boxes and runs the change when OK is clicked.
 * The existing password is checked first, then the two new entries are compared, and only then is
 * the new one stored; a failed step shows a message and leaves the dialog open, while success
 * closes it. Caption editing runs beside this: when captionLink() gives a link, clicks on the
 * labels, the small green button or a double click on the frame or background open its editors.
 * Without a link the built-in captions stay.
 */
#include "foundation/ui/frmChangePassword.h"

#include "foundation/ui/CaptionLink.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/modPassword.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

using platform::Buttons;
using platform::Icon;

namespace {

QLabel* rightAligned(const QString& caption, const QString& name, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The length limit sits on the box itself, so QLineEdit cuts longer typed or pasted text before
// cmdOK_Click reads it.
QLineEdit* passwordBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(passwordMaxLength);
    box->setMinimumWidth(150);
    showAsStars(box);
    return box;
}

} // namespace

frmChangePassword::frmChangePassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Change Password"));
    useFixedDialogFrame(this);
    setModal(true);

    FrChangePassword = new QGroupBox(QStringLiteral("Change Password"), this);
    FrChangePassword->setObjectName(QStringLiteral("FrChangePassword"));
    Label1 = rightAligned(QStringLiteral("Enter Existing Password"), QStringLiteral("Label1"), FrChangePassword);
    Label2 = rightAligned(QStringLiteral("Enter New Password"), QStringLiteral("Label2"), FrChangePassword);
    Label3 = rightAligned(QStringLiteral("Confirm New Password"), QStringLiteral("Label3"), FrChangePassword);
    txtExistingPassword = passwordBox(QStringLiteral("txtExistingPassword"), FrChangePassword);
    txtNewPassword1 = passwordBox(QStringLiteral("txtNewPassword1"), FrChangePassword);
    txtNewPassword2 = passwordBox(QStringLiteral("txtNewPassword2"), FrChangePassword);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // With auto-default off, Enter goes to OK even while Cancel has the focus; Space still presses
    // Cancel.
    cmdCancel->setAutoDefault(false);
    cmdLanguageSelect = new QPushButton(this);
    cmdLanguageSelect->setObjectName(QStringLiteral("cmdLanguageSelect"));
    cmdLanguageSelect->setToolTip(QStringLiteral("Edit the captions of this window"));
    cmdLanguageSelect->setFixedSize(14, 14);
    cmdLanguageSelect->setAutoDefault(false);
    // A click here leaves the cursor in the password box, and Tab skips the button.
    cmdLanguageSelect->setFocusPolicy(Qt::NoFocus);
    cmdLanguageSelect->setStyleSheet(QStringLiteral("background-color: #1fa21f; border: 1px solid #136313;"));

    // The built-in captions hold no "&", so the buddies give a shortcut key only once a caption
    // with one is applied.
    Label1->setBuddy(txtExistingPassword);
    Label2->setBuddy(txtNewPassword1);
    Label3->setBuddy(txtNewPassword2);
    auto* grid = new QGridLayout(FrChangePassword);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtExistingPassword, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtNewPassword1, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(txtNewPassword2, 2, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdLanguageSelect, 0, Qt::AlignBottom);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FrChangePassword);
    layout->addLayout(buttons);
    // The window follows its size hint, so longer or shorter captions resize it, while the user
    // cannot.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &frmChangePassword::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmChangePassword::cmdCancel_Click);
    connect(cmdLanguageSelect, &QPushButton::clicked, this, [this] {
        if (CaptionLink* captions = captionLink())
            captions->editFormCaptions(this);
    });
    // eventFilter takes any watched object other than the frame for a label, so a widget of
    // another kind added here needs its own case there.
    for (QWidget* w : {static_cast<QWidget*>(FrChangePassword), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3)})
        w->installEventFilter(this);

    // Must come after the widgets are built, named and given their built-in captions, which the
    // language then replaces.
    if (CaptionLink* captions = captionLink())
        captions->applyLanguage(this);
}

void frmChangePassword::cmdOK_Click() {
    // The message takes the focus while it is open, so the box gets it afterwards. No text is
    // cleared.
    const auto refuse = [](const QString& text, QLineEdit* box) {
        platform::prompts().message(text, Buttons::Ok, Icon::Exclamation);
        box->setFocus();
    };
    if (!passwordMatches(txtExistingPassword->text(), readStoredPassword()))
        return refuse(QStringLiteral("The Existing Password is Incorrect!"), txtExistingPassword);
    // Both new entries are compared and stored in lower case: "Secret" and "SECRET" match and
    // "secret" is stored. Two empty boxes also match and pass an empty password on.
    const QString newPassword = txtNewPassword1->text().toLower();
    if (newPassword != txtNewPassword2->text().toLower())
        return refuse(QStringLiteral("The New Passwords Do Not Match"), txtNewPassword1);
    QString why;
    // On failure the reason is in why and the dialog stays open with its boxes filled, so OK can
    // be tried again.
    if (!storePassword(newPassword, &why)) {
        platform::prompts().message(
            QStringLiteral("The Password Could Not Be Changed: %1\n\nThe old password is still in force.").arg(why),
            Buttons::Ok, Icon::Critical);
        return;
    }
    platform::prompts().message(QStringLiteral("Password changed OK"), Buttons::Ok, Icon::Information);
    accept();
    // accept() has already hidden the dialog; waiting events run now, before this handler returns.
    platform::yieldEventsNow();
}

void frmChangePassword::cmdCancel_Click() {
    QDialog::reject();
}

void frmChangePassword::showEvent(QShowEvent* event) {
    for (QLineEdit* box : {txtExistingPassword, txtNewPassword1, txtNewPassword2})
        box->clear();
    txtExistingPassword->setFocus();
    QDialog::showEvent(event);
}

// The help key is offered first, but QDialog gets the event in either case, so Esc and Enter keep
// working.
void frmChangePassword::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

void frmChangePassword::mouseDoubleClickEvent(QMouseEvent* event) {
    if (CaptionLink* captions = captionLink())
        captions->editFormCaptions(this);
    QDialog::mouseDoubleClickEvent(event);
}

// Returning true ends the event here. Otherwise a double click on the frame would travel on to
// mouseDoubleClickEvent and open the editor for the whole window as well. A label reacts to the
// release of a single click, the frame only to a double click.
bool frmChangePassword::eventFilter(QObject* watched, QEvent* event) {
    const bool frameDoubleClick = watched == FrChangePassword && event->type() == QEvent::MouseButtonDblClick;
    const bool labelClick = watched != FrChangePassword && event->type() == QEvent::MouseButtonRelease;
    if (frameDoubleClick || labelClick) {
        if (CaptionLink* captions = captionLink())
            captions->editControlCaption(static_cast<QWidget*>(watched));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lumvo
