/*
 * Shows the rate and framing of an open serial port in four lists and sends the combined choice
 * back to the port when a list changes. The lists are filled and preset from the port before their
 * signals are connected, so loading writes nothing to it. The flag open_ gates those writes:
 * showing or activating the window sets it, closing clears it. The settings text taken at load is
 * compared with the port's text at close, and a difference raises the question whether to store
 * the list positions for the machine.
 */
#include "app/frmScrollProtocols.h"

#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modIniStorage.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "seriallink/SerialSettings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lumvo {

namespace {

// Window positions are stored in twips. closeEvent multiplies by this and placeWindow divides by
// it, so a left edge of 100 pixels is stored as 1500 and read back as 100.
constexpr int twipsPerPixel = 15;
// The position of a letter here is the position of its entry in cboParity_: E is at 1, as is
// "Even". Both orders must change together, since presetLists and changeProtocolOnTheFly convert
// through this index.
const QString parityLetters = QStringLiteral("NEOMS");

// The fallback is a position in the list, not a value: 2 in dataRule picks the third entry, "7".
// Reordering a list or adding entries at its front changes what the fallback and the stored
// indexes select.
struct ListRule {
    const char* key;
    int fallback;
    const char* message;
};
const ListRule speedRule{"iBaudrate", 5, "Invalid baud Using 4800"};
const ListRule dataRule{"iDataLength", 2, "Invalid Databits Using 7"};
const ListRule parityRule{"iParity", 1, "Invalid Parity Using Even"};
const ListRule stopRule{"iStopBits", 1, "Invalid Stopbits Using 2"};

// With four entries, a stored 3 is used and a stored 4 gives the fallback. A missing key reads as
// the fallback itself, because that is passed as the default text.
int storedIndex(const ListRule& rule, int count) {
    const qint64 index = leadingInteger(
        GetSettingX(programState().machineSection, QString::fromLatin1(rule.key), QString::number(rule.fallback)));
    // A stored index outside its list falls back to the list's default.
    return index >= 0 && index < count ? int(index) : rule.fallback;
}

} // namespace

frmScrollProtocols::frmScrollProtocols(platform::SerialPort& port, QWidget* toolTipOwner, QWidget* parent)
    : QDialog(parent), SaxComm1(port), toolTipOwner_(toolTipOwner) {
    setObjectName(QStringLiteral("frmScrollProtocols"));
    // An accepted close deletes the dialog, so whoever opened it must not use a plain pointer to
    // it afterwards. An ignored close, as after Cancel, keeps the object.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);

    auto* form = new QFormLayout;
    auto addList = [&](const char* name, const char* label) {
        auto* list = new QComboBox(this);
        list->setObjectName(QString::fromLatin1(name));
        list->setEditable(false);
        form->addRow(new QLabel(QString::fromLatin1(label), this), list);
        return list;
    };
    cboSpeed_ = addList("cboSpeed", "Baudrate :");
    cboDataBits_ = addList("cboDataBits", "Data Bits :");
    cboParity_ = addList("cboParity", "Parity :");
    cboStopBits_ = addList("cboStopBits", "Stop Bits :");
    Command1_ = new QPushButton(QStringLiteral("Quit"), this);
    Command1_->setObjectName(QStringLiteral("Command1"));
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(Command1_, 0, Qt::AlignRight);
    connect(Command1_, &QPushButton::clicked, this, &QWidget::close);

    cboSpeed_->addItems(currentBaudRates());
    cboDataBits_->addItems({"5", "6", "7", "8"});
    cboParity_->addItems({"None", "Even", "Odd", "Mark", "Space"});
    cboStopBits_->addItems({"1", "2"});
    presetLists();
    // Connected after presetLists, so the presets do not count as picks by the operator.
    for (QComboBox* list : {cboSpeed_, cboDataBits_, cboParity_, cboStopBits_})
        connect(list, &QComboBox::currentIndexChanged, this, &frmScrollProtocols::changeProtocolOnTheFly);

    setCapt();
    // Upper case on both sides keeps a mere difference in letter case from counting as a change in
    // closeEvent.
    settingsAtLoad_ = SaxComm1.settings().toUpper();
}

void frmScrollProtocols::presetLists() {
    // The port's settings as they are; a value the lists do not hold takes the machine's stored index.
    const platform::LineSettings line = SaxComm1.lineSettings();
    // findText and indexOf both give -1 for a value that is absent, which sends the list to
    // storedIndex.
    const auto preset = [](QComboBox* list, int found, const ListRule& rule) {
        list->setCurrentIndex(found >= 0 ? found : storedIndex(rule, list->count()));
    };
    preset(cboSpeed_, cboSpeed_->findText(QString::number(line.baud)), speedRule);
    preset(cboDataBits_, cboDataBits_->findText(QString::number(line.dataBits)), dataRule);
    preset(cboParity_, int(parityLetters.indexOf(QChar::fromLatin1(line.parity))), parityRule);
    preset(cboStopBits_, cboStopBits_->findText(QString::number(line.stopBits)), stopRule);
}

void frmScrollProtocols::changeProtocolOnTheFly() {
    if (!open_ || !SaxComm1.isOpen())
        return;
    // Selecting the fallback emits currentIndexChanged, which enters changeProtocolOnTheFly again.
    // That nested call completes the remaining lists and sets the port before the outer call
    // carries on, so the same settings can be sent twice.
    const auto ensure = [](QComboBox* list, const ListRule& rule) {
        if (list->currentIndex() >= 0)
            return;
        platform::prompts().message(QString::fromLatin1(rule.message), platform::Buttons::Ok, platform::Icon::None,
                                    platform::programTitle());
        list->setCurrentIndex(rule.fallback);
    };
    ensure(cboSpeed_, speedRule);
    ensure(cboDataBits_, dataRule);
    ensure(cboStopBits_, stopRule);
    ensure(cboParity_, parityRule);
    // The order is rate, parity letter, data bits, stop bits. Picks of 4800, Even, 7 and 2 give
    // "4800,E,7,2", the letter being the one at position 1 of parityLetters.
    const QString settings = QStringList{cboSpeed_->currentText(), parityLetters.mid(cboParity_->currentIndex(), 1),
                                         cboDataBits_->currentText(), cboStopBits_->currentText()}
                                 .join(QLatin1Char(','));
    // A rate or framing the driver refuses leaves the port as it was; the caption shows what it holds.
    SaxComm1.setSettings(settings);
    setCapt();
}

void frmScrollProtocols::setCapt() {
    setWindowTitle(QStringLiteral("Change Protocols On The Fly [") + SaxComm1.settings() + QLatin1Char(']'));
}

// Activation also opens the gate again after a cancelled close, which had left open_ false.
bool frmScrollProtocols::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        open_ = true;
    return QDialog::event(event);
}

void frmScrollProtocols::showEvent(QShowEvent* event) {
    // Placing happens on the first show alone, so the show() after a cancelled close leaves the
    // window where the operator moved it.
    if (!placed_) {
        placed_ = true;
        placeWindow();
    }
    open_ = true;
    QDialog::showEvent(event);
}

void frmScrollProtocols::placeWindow() {
    // The layout's size must be settled first, because the centring and the limits below are
    // worked out from it.
    adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QSize size = frameGeometry().size();
    const auto stored = [](const char* key, int fallback) {
        const QString text = GetSettingX(QStringLiteral("Settings"), QString::fromLatin1(key), QString());
        return text.trimmed().isEmpty() ? fallback : int(leadingInteger(text) / twipsPerPixel);
    };
    int left = stored("ProTX", (area.width() - size.width()) / 2);
    int top = stored("ProTY", (area.height() - size.height()) / 2);
    // On a screen 1024 wide, a window 300 wide with a stored left of 900 moves to 724. Taking the
    // maximum with 0 last puts a window wider than the screen at the left edge.
    left = std::max(0, std::min(left, area.width() - size.width()));
    // The vertical rule acts on a top beyond the screen height: with 768 lines and a window 200
    // high, 800 becomes 568 while 700 stays.
    if (top > area.height())
        top = area.height() - size.height();
    top = std::max(0, top);
    move(area.left() + left, area.top() + top);
}

void frmScrollProtocols::reject() {
    close();
}

void frmScrollProtocols::closeEvent(QCloseEvent* event) {
    const QString settingsAtUnload = SaxComm1.settings().toUpper();
    if (settingsAtUnload != settingsAtLoad_) {
        // This window stays on top of others, so it is taken away before the question is asked.
        hide();
        const platform::Answer answer = platform::prompts().message(
            QStringLiteral("You Have Changed The Protocol Settings\nDo You Want To Update Your Old Settings Of : ") +
                settingsAtLoad_ + QStringLiteral("\nTo The New Settings Of ") + settingsAtUnload +
                QStringLiteral("..?"),
            platform::Buttons::YesNoCancel, platform::Icon::None, platform::programTitle());
        if (answer == platform::Answer::Cancel) {
            // showEvent sets open_ to true, so the flag has to be cleared after this call, not
            // before it.
            show();
            // Picks are ignored until the window is active again.
            open_ = false;
            event->ignore();
            return;
        }
        // List positions are stored, under the keys storedIndex reads. An answer of No skips this
        // but still closes, and nothing here puts the old settings back on the port.
        if (answer == platform::Answer::Yes) {
            const QString section = programState().machineSection;
            SaveSettingX(section, QStringLiteral("iBaudrate"), cboSpeed_->currentIndex());
            SaveSettingX(section, QStringLiteral("iParity"), cboParity_->currentIndex());
            SaveSettingX(section, QStringLiteral("iDataLength"), cboDataBits_->currentIndex());
            SaveSettingX(section, QStringLiteral("iStopBits"), cboStopBits_->currentIndex());
            if (toolTipOwner_)
                toolTipOwner_->setToolTip(SaxComm1.settings());
        }
    }
    // Reached on an unchanged close and after Yes or No; Cancel has returned by now and stores no
    // position.
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("ProTX"), x() * twipsPerPixel);
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("ProTY"), y() * twipsPerPixel);
    open_ = false;
    event->accept();
}

} // namespace lumvo
