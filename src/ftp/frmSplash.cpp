#include "ftp/frmSplash.h"

#include "ftp/FtpMachineKeys.h"
#include "ftp/FtpProgram.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/Services.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace lumvo::ftp {

namespace {

// The connection's messages come from the program's core: they are shown with the normal pointer.
class NormalPointerPrompts final : public platform::Prompts {
public:
    explicit NormalPointerPrompts(platform::Prompts& inner) : inner_(inner) {}
    platform::Answer message(const QString& text, platform::Buttons buttons, platform::Icon icon, const QString& title,
                             int defaultButton) override {
        normalPointer();
        return inner_.message(text, buttons, icon, title, defaultButton);
    }
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& initial) override {
        normalPointer();
        return inner_.input(prompt, title, initial);
    }
    QStringList chooseFiles(const platform::FileDialogRequest& request) override { return inner_.chooseFiles(request); }
    QString chooseFolder(const QString& title, const QString& start) override {
        return inner_.chooseFolder(title, start);
    }

private:
    platform::Prompts& inner_;
};

// Tahoma where it is installed, else the system's sans serif; the sizes are the least the labels get.
QFont labelFont(qreal points, bool italic) {
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(true);
    font.setItalic(italic);
    return font;
}

} // namespace

void hourglassPointer() {
    if (!QApplication::overrideCursor())
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void normalPointer() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

frmSplash::frmSplash(FtpProgram& program)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), program_(program) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("ftp"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("Logging Onto Server"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(labelFont(36, true));
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(labelFont(26.25, false));
    Label2->setAlignment(Qt::AlignCenter);
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(red);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    // The address and the states change the label's text: the window is as wide as the longest of them.
    Label2->setText(QStringLiteral("Connected OK : Loading Files"));
    Label2->setMinimumWidth(Label2->sizeHint().width());
    Label2->clear();
}

bool frmSplash::connectToCnc() {
    const FtpMachineKeys keys = readFtpMachineKeys(program_.values.ftpMachineSection);
    Label2->setText(keys.server);
    Label2->setMinimumWidth(std::max(Label2->minimumWidth(), Label2->sizeHint().width()));
    adjustSize();
    setFixedSize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    hourglassPointer();
    platform::yieldEventsNow();

    NormalPointerPrompts prompts(platform::prompts());
    const platform::ServiceSlot<platform::Prompts> slot(platform::services().prompts, &prompts);
    if (!program_.connectToCnc()) {
        normalPointer();
        close();
        return false;
    }
    hourglassPointer(); // a message about the initial folder gave the normal pointer back
    return true;
}

void frmSplash::showConnected() {
    Label2->setText(program_.values.browseMode() ? QStringLiteral("Connected OK : Loading Files")
                                                 : QStringLiteral("Connected OK : Loading File"));
    platform::yieldEventsNow();
}

} // namespace lumvo::ftp
