/*
 * Shows a warning whose Tag decides both what the action button does and which setting remembers
 * the check box. The opener sets the Tag before showing the box. OK, Esc and the XModem action all
 * end in cmdOK_Click, which stores the check box and closes; opening a document leaves the box on
 * screen.
 */
#include "foundation/ui/frmTip.h"

#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogKeys.h"
#include "platform/Desktop.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace lumvo {

frmTip::frmTip(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Service Pack Needed"));
    useFixedDialogFrame(this);
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    // A message to read, not a field to type in: the dialog's own paper, no frame, a scroll bar only when
    // the text is longer than the box.
    Text1->setFrameShape(QFrame::NoFrame);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette paper = Text1->palette();
    paper.setColor(QPalette::Base, paper.color(QPalette::Window));
    Text1->setPalette(paper);
    Text1->setMinimumSize(380, 150);
    Command1 = new QPushButton(QStringLiteral("Download"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Enter must not start the action by way of the focus, so only OK is a default button.
    Command1->setAutoDefault(false);
    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("&Don't Warn Me Again"), this);
    chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    auto* message = new QHBoxLayout;
    message->addWidget(Image1, 0, Qt::AlignTop);
    message->addWidget(Text1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkLoadTipsAtStartup);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message, 1);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmTip::cmdOK_Click);
    connect(Command1, &QPushButton::clicked, this, &frmTip::Command1_Click);
    // Text1 comes first in the Tab order and could otherwise take the first focus.
    cmdOK->setFocus();
}

void frmTip::setTag(const QString& tag) {
    Text1->setProperty("Tag", tag);
}

QString frmTip::tag() const {
    return Text1->property("Tag").toString();
}

void frmTip::setPropertiesDialog(QWidget* dialog) {
    propertiesDialog_ = dialog;
}

// The order of the tests matters: a Tag with both words gives WarnIniSettings. The match is
// case-sensitive, so "xmodem" falls through to CheckServicePack, as does an empty Tag.
QString frmTip::warningKey(const QString& tag) {
    if (tag.contains(QStringLiteral("Settings")))
        return QStringLiteral("WarnIniSettings");
    if (tag.contains(QStringLiteral("XModem")))
        return QStringLiteral("XModemWarn");
    return QStringLiteral("CheckServicePack");
}

void frmTip::cmdOK_Click() {
    // An unticked box writes "0" instead of leaving the key alone, so an earlier "1" is
    // overwritten.
    SaveSettingX(QStringLiteral("Settings"), warningKey(tag()),
                 chkLoadTipsAtStartup->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    accept();
}

// Closing by Esc or the title bar also stores the check box, and the dialog result is Accepted.
// This cannot loop, since accept() does not call reject().
void frmTip::reject() {
    cmdOK_Click();
}

// A dialog that was handed in wins over the search by name. It is held as a plain pointer, which
// Qt does not clear, so it must outlive its use here. The search also finds hidden windows, and
// null means there is none.
QWidget* frmTip::propertiesDialog() const {
    if (propertiesDialog_)
        return propertiesDialog_;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmProperties"))
            return w;
    return nullptr;
}

void frmTip::Command1_Click() {
    if (tag().contains(QStringLiteral("XModem"))) {
        // XModem runs with no parity, 1 stop bit and 8 data bits.
        if (QWidget* properties = propertiesDialog()) {
            // The numbers are positions in the lists, so reordering the entries of these combo
            // boxes would select other line settings. A list that is not found is skipped.
            const std::pair<const char*, int> choices[] = {{"cboParity", 0}, {"cboStopBits", 0}, {"cboDataBits", 3}};
            for (const auto& [name, index] : choices)
                if (auto* list = properties->findChild<QComboBox*>(QLatin1String(name)))
                    list->setCurrentIndex(index);
        }
        // The box closes even when no settings dialog was found, and the check box is stored as
        // with OK.
        cmdOK_Click();
        return;
    }
    // Here the Tag itself is the document or address to open. The box stays open whether or not
    // that works, so the check box can still be set.
    if (!platform::openDocument(tag()))
        platform::prompts().message(QStringLiteral("There Is No Association For This File Type"), platform::Buttons::Ok,
                                    platform::Icon::Exclamation);
}

} // namespace lumvo
