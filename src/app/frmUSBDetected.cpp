/*
 * Builds a small dialog with a message label, four clickable links, a check box and an OK button.
 * The links are plain labels whose mouse events are routed through the dialog's event filter,
 * which colours the link under the mouse and opens it on release. Each label's text doubles as the
 * address to open, so display and target cannot differ. OK stores the check box state before
 * closing, while closing with Esc stores nothing.
 */
#include "app/frmUSBDetected.h"

#include "foundation/modIniStorage.h"
#include "platform/Desktop.h"
#include "platform/Prompts.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

namespace {

const char* const links[4] = {
    "https://www.amazon.com/s?k=Keyspan+USA-19HS",
    "https://www.ebay.com/sch/i.html?_nkw=Keyspan+USA-19HS",
    "https://duckduckgo.com/?q=Keyspan+USA-19HS+USB+serial+adapter",
    "https://www.google.com/search?q=Keyspan+USA-19HS+USB+serial+adapter",
};

} // namespace

// CustomizeWindowHint with only the title hint asks for a title bar without a close button.
frmUSBDetected::frmUSBDetected(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmUSBDetected"));
    setWindowTitle(platform::programTitle());
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("USB Detected"), this);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    // Left empty here; the text has to be set through this public member.
    Label1 = new QLabel(frame);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    for (int i = 0; i < 4; ++i) {
        Label2[i] = new QLabel(QString::fromLatin1(links[i]), frame);
        Label2[i]->setObjectName(QStringLiteral("Label2(%1)").arg(i));
        Label2[i]->setCursor(Qt::PointingHandCursor);
        // A plain QLabel has no clicked signal, so the dialog watches its events instead; without
        // this line the links would neither light up nor open.
        Label2[i]->installEventFilter(this);
        layout->addWidget(Label2[i]);
    }
    chkAskUSBAgain = new QCheckBox(QStringLiteral("Don't Show This Message Again"), frame);
    chkAskUSBAgain->setObjectName(QStringLiteral("chkAskUSBAgain"));
    layout->addWidget(chkAskUSBAgain);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    outer->addWidget(Command1, 0, Qt::AlignHCenter);
    // Index -1 matches no label, so all four start out black, as they are again after the mouse
    // leaves.
    highlightLink(-1);
}

void frmUSBDetected::highlightLink(int index) {
    for (int i = 0; i < 4; ++i)
        Label2[i]->setStyleSheet(i == index ? QStringLiteral("color: blue;") : QStringLiteral("color: black;"));
}

void frmUSBDetected::Label2_Click(int index) {
    if (!platform::openDocument(Label2[index]->text()))
        platform::prompts().message(QStringLiteral("There Is No Association For This File Type"), platform::Buttons::Ok,
                                    platform::Icon::Exclamation, platform::programTitle());
}

void frmUSBDetected::Command1_Click() {
    // Both states are written, so OK with the box clear puts a stored "1" back to "0".
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("AskUSB"),
                 chkAskUSBAgain->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    accept();
}

bool frmUSBDetected::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 4; ++i) {
        if (watched != Label2[i])
            continue;
        if (event->type() == QEvent::Enter)
            highlightLink(i);
        else if (event->type() == QEvent::Leave)
            highlightLink(-1);
        else if (event->type() == QEvent::MouseButtonRelease)
            Label2_Click(i);
    }
    // The event is passed on even after it was handled here, so the label still gets its normal
    // processing.
    return QDialog::eventFilter(watched, event);
}

} // namespace lumvo
