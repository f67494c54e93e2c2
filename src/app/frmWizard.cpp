/*
 * Builds the wizard's pages and moves the operator through them, while one serial port object of
 * its own is opened on one device after another. The constructor creates the controls, connects
 * them and then fills them, so the first selections run through the same handlers as the
 * operator's clicks. Next does the work of the step being left and then changes the page; Back
 * changes the page first and then undoes or restarts what the earlier step needs. In both,
 * stepPressed() sets the buttons for the new page, and the handler corrects them afterwards.
 * Closing the dialog or destroying it ends in unload(), whose unloaded_ flag also tells a handler
 * still running that the window is finished.
 */
#include "app/frmWizard.h"

#include "app/frmGetPortTypes.h"
#include "app/frmProperties.h"
#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogParts.h"
#include "machines/ui/frmChangeNameCNC.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "seriallink/SerialSettings.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace lumvo {

namespace {

// These are packed with red in the low byte and green in the next, so green is 255 * 256 = 65280.
// QRgb has blue in the low byte, where 255 would be blue; paintLamp() therefore builds its QColor
// from separate components and keeps these numbers for lampColour().
constexpr int lampGreenValue = 65280; // RGB(0, 255, 0)
constexpr int lampRedValue = 255;     // RGB(255, 0, 0)
constexpr int f1KeyCode = 112;

// The two side pictures: 1, a port and its plug (choosing the port); 2, a punched tape (every other step).
QPixmap sidePicture(int picture) {
    // Everything below is drawn in fixed pixel coordinates for this 120 x 300 size, so changing
    // the size means changing the shapes too.
    QPixmap pixmap(120, 300);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(16, 40, 96));
    sky.setColorAt(1, QColor(64, 120, 200));
    // A new QPixmap holds undefined pixels, so the background has to cover the whole rectangle
    // before anything else is drawn.
    painter.fillRect(pixmap.rect(), sky);
    painter.setPen(QPen(QColor(230, 230, 230), 2));
    if (picture == 1) {
        // A nine-pin connector face.
        QPainterPath shell;
        shell.moveTo(20, 120);
        shell.lineTo(100, 120);
        shell.lineTo(92, 170);
        shell.lineTo(28, 170);
        shell.closeSubpath();
        painter.setBrush(QColor(180, 180, 190));
        painter.drawPath(shell);
        painter.setBrush(QColor(40, 40, 40));
        // Five pins stand at x = 32, 46, 60, 74 and 88; the four below start at 39, half the
        // 14-pixel spacing further right, so they sit in the gaps.
        for (int pin = 0; pin < 5; ++pin)
            painter.drawEllipse(QPointF(32 + pin * 14, 135), 3.5, 3.5);
        for (int pin = 0; pin < 4; ++pin)
            painter.drawEllipse(QPointF(39 + pin * 14, 155), 3.5, 3.5);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(60, 170, 60, 260);
    } else {
        // A strip of tape with rows of holes, running down.
        painter.setBrush(QColor(240, 220, 150));
        painter.drawRect(35, 20, 50, 260);
        painter.setBrush(QColor(16, 40, 96));
        // The rows run from y = 30 to 30 + 19 * 12 = 258, inside the strip, which ends at y = 280.
        for (int row = 0; row < 20; ++row) {
            const int y = 30 + row * 12;
            painter.drawEllipse(QPointF(57, y), 1.5, 1.5); // feed hole between tracks 3 and 4
            for (int track = 0; track < 8; ++track) {
                // A fixed rule picks the holes, so the tape looks the same each time it is drawn.
                // Row 0 punches tracks 0, 2, 5 and 7, where track * 3 % 5 gives 0, 1, 0 and 1.
                // Tracks 0 to 2 lie at x = 41, 47 and 53 and track 3 at 61, which leaves room for
                // the feed hole at 57.
                if ((row * 7 + track * 3) % 5 < 2)
                    painter.drawEllipse(QPointF(track < 3 ? 41 + track * 6 : 46 + track * 5, y), 2.2, 2.2);
            }
        }
    }
    return pixmap;
}

// Returns the label it was given, so that creating, naming and assigning it fit in one expression.
QLabel* named(QLabel* label, const QString& name) {
    label->setObjectName(name);
    return label;
}

} // namespace

// ownPort must not be null: the handlers and unload() use it without a check. The window flags ask
// for a title bar without a close button, which leaves Cancel, Finish and the Escape key as the
// operator's ways out, and each of them passes through done().
frmWizard::frmWizard(WizardLinks links, std::unique_ptr<platform::SerialPort> ownPort, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), links_(links),
      SaxComm1_(std::move(ownPort)) {
    setObjectName(QStringLiteral("frmWizard"));
    setModal(true);

    picWizard = named(new QLabel(this), QStringLiteral("picWizard"));
    picWizard->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    pages_ = new QStackedWidget(this);
    // The pages are added in step order because stepPressed() uses the step number directly as the
    // page index.
    for (int i = 0; i < 5; ++i) {
        frmStep[size_t(i)] = new QGroupBox(this);
        frmStep[size_t(i)]->setObjectName(QStringLiteral("frmStep(%1)").arg(i));
        frmStep[size_t(i)]->setFlat(true);
        frmStep[size_t(i)]->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
        pages_->addWidget(frmStep[size_t(i)]);
    }

    // Step 1: the machine
    auto* page = new QVBoxLayout(frmStep[0]);
    lblHeader =
        named(new QLabel(QStringLiteral("Welcome to the DNC setup wizard"), frmStep[0]), QStringLiteral("lblHeader"));
    QFont large = lblHeader->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    lblHeader->setFont(large);
    lblHeader->setWordWrap(true);
    page->addWidget(lblHeader);
    lblIntro = named(new QLabel(frmStep[0]), QStringLiteral("lblIntro"));
    lblIntro->setWordWrap(true);
    page->addWidget(lblIntro);
    page->addStretch();
    auto* machineRow = new QHBoxLayout;
    Label1 = named(new QLabel(QStringLiteral("CNC :"), frmStep[0]), QStringLiteral("Label1"));
    cmbCNC = dialog::dropDown(QStringLiteral("cmbCNC"), frmStep[0]);
    cmbCNC->setMinimumContentsLength(24);
    Command1 = dialog::button(QStringLiteral("Command1"), QStringLiteral("Rename"), frmStep[0]);
    machineRow->addWidget(Label1);
    machineRow->addWidget(cmbCNC, 1);
    machineRow->addWidget(Command1);
    page->addLayout(machineRow);

    // Step 2: the port and its lamps
    page = new QVBoxLayout(frmStep[1]);
    lblStep1_Text1 = named(new QLabel(QStringLiteral("Please Select From Your Detected Computer Ports..."), frmStep[1]),
                           QStringLiteral("lblStep1_Text1(0)"));
    lblStep1_Text1->setWordWrap(true);
    page->addWidget(lblStep1_Text1);
    List1 = new QListWidget(frmStep[1]);
    List1->setObjectName(QStringLiteral("List1"));
    page->addWidget(List1, 1);
    picLED = new QWidget(frmStep[1]);
    picLED->setObjectName(QStringLiteral("picLED"));
    auto* lamps = new QHBoxLayout(picLED);
    lamps->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* caption;
        const char* tip;
    } lampCaptions[] = {{"CLOSED", "Com Port Status"},
                        {"CTS", "Clear To Send Status"},
                        {"RTS", "Request To Send Status"},
                        {"DSR", "Data Set Ready Status"},
                        {"DTR", "Data Terminal Ready Status"}};
    // The lamp order is fixed here: 0 the port, 1 CTS, 2 RTS, 3 DSR, 4 DTR. setBreakOutBoxLights()
    // and the line event handlers address the lamps by these numbers.
    for (int i = 0; i < 5; ++i) {
        auto* lamp = named(new QLabel(QString::fromLatin1(lampCaptions[i].caption), picLED),
                           QStringLiteral("LEDBreakout(%1)").arg(i));
        lamp->setToolTip(QString::fromLatin1(lampCaptions[i].tip));
        lamp->setAlignment(Qt::AlignCenter);
        lamp->setFrameShape(QFrame::Panel);
        lamp->setFrameShadow(QFrame::Sunken);
        // Without this the label would not paint its own background, and the colour paintLamp()
        // puts into the palette would not show.
        lamp->setAutoFillBackground(true);
        LEDBreakout[size_t(i)] = lamp;
        lamps->addWidget(lamp, 1);
    }
    page->addWidget(picLED);

    // Step 3: the first guess
    page = new QVBoxLayout(frmStep[2]);
    Label5 = named(new QLabel(QStringLiteral("Take a first guess to your CNC baudrate..."), frmStep[2]),
                   QStringLiteral("Label5"));
    page->addWidget(Label5);
    lstSpeed = new QListWidget(frmStep[2]);
    lstSpeed->setObjectName(QStringLiteral("lstSpeed"));
    page->addWidget(lstSpeed);
    Label6 = named(new QLabel(QStringLiteral("Most CNC use 7 bits rather than 8 bits..."), frmStep[2]),
                   QStringLiteral("Label6"));
    page->addWidget(Label6);
    const struct {
        const char* caption;
        const char* tip;
    } bitCaptions[] = {{"7 Bits", "Use 7 Data Bits"}, {"8 Bits", "Use 8 Data Bits"}};
    for (int i = 0; i < 2; ++i) {
        optBits[size_t(i)] = new QRadioButton(QString::fromLatin1(bitCaptions[i].caption), frmStep[2]);
        optBits[size_t(i)]->setObjectName(QStringLiteral("optBits(%1)").arg(i));
        optBits[size_t(i)]->setToolTip(QString::fromLatin1(bitCaptions[i].tip));
        page->addWidget(optBits[size_t(i)]);
    }
    // This runs before the toggled signals are connected, so it does not reach analysis_; the load
    // section below sets eightBits to match.
    optBits[0]->setChecked(true);
    page->addStretch();

    // Step 4: the analyzer
    page = new QVBoxLayout(frmStep[3]);
    Label4 =
        named(new QLabel(QStringLiteral("Send A File FROM your CNC now..."), frmStep[3]), QStringLiteral("Label4"));
    page->addWidget(Label4);
    Text1 = new QPlainTextEdit(frmStep[3]);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette display = Text1->palette();
    display.setColor(QPalette::Base, Qt::black);
    display.setColor(QPalette::Text, QColor(0, 255, 0));
    Text1->setPalette(display);
    page->addWidget(Text1, 1);
    lblStart =
        named(new QLabel(QStringLiteral("Waiting For Data From CNC..."), frmStep[3]), QStringLiteral("lblStart"));
    page->addWidget(lblStart);
    auto* analyzerButtons = new QHBoxLayout;
    cmdStart = dialog::button(QStringLiteral("cmdStart"), QStringLiteral("&Start"), frmStep[3],
                              QStringLiteral("Start Protocol Analyzer"));
    cmdQuit =
        dialog::button(QStringLiteral("cmdQuit"), QStringLiteral("&Quit"), frmStep[3], QStringLiteral("Quit Analyzer"));
    analyzerButtons->addStretch();
    analyzerButtons->addWidget(cmdStart);
    analyzerButtons->addWidget(cmdQuit);
    page->addLayout(analyzerButtons);

    // Step 5: the verdict
    page = new QVBoxLayout(frmStep[4]);
    lblSettings =
        named(new QLabel(QStringLiteral(".. some more Information, followed by even more controls .."), frmStep[4]),
              QStringLiteral("lblSettings"));
    lblSettings->setWordWrap(true);
    lblSettings->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    page->addWidget(lblSettings, 1);
    cmdStore = dialog::button(QStringLiteral("cmdStore"), QStringLiteral("Store Settings Away"), frmStep[4]);
    // The enabled state is more than looks: cmdNext_Click() reads it on the last step to decide
    // whether a Yes may store anything.
    cmdStore->setEnabled(false);
    auto* storeRow = new QHBoxLayout;
    storeRow->addWidget(cmdStore);
    storeRow->addStretch();
    page->addLayout(storeRow);

    // The buttons below the pages
    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    auto* buttons = new QHBoxLayout(picButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    cmdBack = dialog::button(QStringLiteral("cmdBack"), QStringLiteral("< Back"), picButtons);
    cmdNext = dialog::button(QStringLiteral("cmdNext"), QStringLiteral("Next >"), picButtons);
    cmdCancle = dialog::button(QStringLiteral("cmdCancle"), QStringLiteral("Cancel"), picButtons);
    cmdHelp = dialog::button(QStringLiteral("cmdHelp"), QStringLiteral("Help"), picButtons);
    buttons->addStretch();
    for (QPushButton* button : {cmdBack, cmdNext, cmdCancle, cmdHelp})
        buttons->addWidget(button);

    auto* top = new QHBoxLayout;
    top->addWidget(picWizard);
    top->addWidget(pages_, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    column->addWidget(rule);
    column->addWidget(picButtons);

    // Both timers are only prepared here. Neither runs until it is started, and unload() stops
    // both.
    timReceiveFile_ = new QTimer(this);
    timReceiveFile_->setObjectName(QStringLiteral("timReceiveFile"));
    timReceiveFile_->setInterval(100);
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(1000);

    connect(cmdNext, &QPushButton::clicked, this, &frmWizard::cmdNext_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmWizard::cmdBack_Click);
    connect(cmdCancle, &QPushButton::clicked, this, &frmWizard::cmdCancle_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmWizard::cmdHelp_Click);
    connect(Command1, &QPushButton::clicked, this, &frmWizard::Command1_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frmWizard::cmdStart_Click);
    connect(cmdStore, &QPushButton::clicked, this, &frmWizard::cmdStore_Click);
    connect(cmbCNC, &QComboBox::currentIndexChanged, this, [this] { cmbCNC_Click(); });
    // Clearing the list reports row -1, which is no choice of a port and must not lead to an
    // attempt to open one.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            List1_Click();
    });
    connect(lstSpeed, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            lstSpeed_Click(row);
    });
    for (int i = 0; i < 2; ++i) {
        // Changing the choice makes both buttons emit toggled. Just the one being switched on
        // writes the flag, so the order of the two signals does not matter.
        connect(optBits[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                analysis_.eightBits = i == 1;
        });
    }
    connect(timReceiveFile_, &QTimer::timeout, this, &frmWizard::timReceiveFile_Timer);
    connect(Timer1_, &QTimer::timeout, this, &frmWizard::Timer1_Timer);
    connect(SaxComm1_.get(), &platform::SerialPort::ctsChanged, this, &frmWizard::SaxComm1_CTSChanged);
    connect(SaxComm1_.get(), &platform::SerialPort::dsrChanged, this, &frmWizard::SaxComm1_DSRChanged);
    connect(SaxComm1_.get(), &platform::SerialPort::commEvent, this, &frmWizard::SaxComm1_CommEvent);

    // Load
    StartUpWizard();
    showPicture(2);
    analysis_.eightBits = false;
    for (const char* speed : {"Slow 150 - 1200 Baud", "Average 2400 - 9600 Baud", "Fast 19200+ Baud"})
        lstSpeed->addItem(QString::fromLatin1(speed));
    // Selecting the middle entry fires currentRowChanged, so lstSpeed_Click(1) gives the analysis
    // its starting guess without a separate call.
    lstSpeed->setCurrentRow(1);
    stepPressed();
    for (int i = 0; i < 5; ++i)
        paintLamp(i, false); // nothing is open yet; the port lamp keeps its "CLOSED" until a port is tried
    // The main window's port is released before the wizard tries any, as the two may name the same
    // device. At keepAlive 0 it is left alone here, but unload() closes it at the end.
    if (links_.mainPort && programState().keepAlive > 0) {
        links_.mainPort->closePortNow();
        links_.mainPort->setBreakOutBoxLights();
    }
    dialog::restoreMousePointer();
}

frmWizard::~frmWizard() {
    // Covers a wizard destroyed without done() having run. The members still exist at this point,
    // and after a normal close the call returns at once.
    unload();
}

void frmWizard::StartUpWizard() {
    // The pages share one place, as large as the largest of them; the window opens at 8345 x 5515 twips, or
    // larger when the fonts need the room.
    resize(8345 / 15, 5515 / 15);
    lblIntro->setText(QStringLiteral("The DNC Wizard will take you through the steps necessary to analyze your CNC "
                                     "protocol settings.\n\nTo do this simply follow the on screen instructions and "
                                     "send out a file FROM your CNC back to the computer at the appropriate step..."));
    picLED->setVisible(true);
    if (links_.cmbCNCVisible) {
        for (int i = 0; i < links_.cmbCNCVisible->count(); ++i)
            cmbCNC->addItem(links_.cmbCNCVisible->itemText(i), links_.cmbCNCVisible->itemData(i));
        // The wizard opens on the machine selected in the main window. An empty source list gives
        // index -1, which leaves nothing selected and the section name empty.
        cmbCNC->setCurrentIndex(links_.cmbCNCVisible->currentIndex());
    }
    // Called directly because setCurrentIndex() emits nothing when the index is unchanged: adding
    // the first item already selects entry 0.
    cmbCNC_Click();
}

void frmWizard::stepPressed() {
    // Does nothing when the page is already on display. shownStep_ starts at 4 while currentStep_
    // starts at 0, so the constructor's first call gets through and sets up page 0.
    if (currentStep_ > lastStep_ || currentStep_ == shownStep_)
        return;
    pages_->setCurrentIndex(currentStep_);
    shownStep_ = currentStep_;
    // On the last step the enabled state of the button is left as it was; on the others it is
    // switched on, so a caller that wants it off must do so after this call.
    if (currentStep_ == lastStep_) {
        cmdNext->setText(QStringLiteral("Finish"));
    } else {
        cmdNext->setText(QStringLiteral("Next >"));
        cmdNext->setEnabled(true);
    }
    cmdBack->setVisible(currentStep_ != 0);
    cmdBack->setEnabled(currentStep_ != 0);
    setWindowTitle(QStringLiteral("DNC Setup Wizard (Step %1 of %2)").arg(currentStep_ + 1).arg(lastStep_ + 1));
}

void frmWizard::showPicture(int picture) {
    picture_ = picture;
    picWizard->setPixmap(sidePicture(picture));
}

void frmWizard::cmdNext_Click() {
    // The whole button row is disabled while the step's work runs, so a second click cannot start
    // another change of step in the middle of this one.
    picButtons->setEnabled(false);
    switch (currentStep_) {
    case 0:
        showPicture(1);
        // The search for ports runs while the first page is still on display, so the list is
        // already filled when the second page appears.
        loadAllCompPorts();
        dialog::restoreMousePointer();
        break;
    case 1:
        showPicture(2);
        break;
    case 2:
        openDebugWindow();
        break;
    case 3:
        processFile();
        break;
    case 4:
        // Yes stores only a protocol the verdict found: after "Nothing Has Been Detected" or the garbage verdict
        // the status still shows the last candidate's settings, which are no finding.
        if (!settingsStored_ &&
            platform::prompts().message(QStringLiteral("Store Detected Settings Away ?"), platform::Buttons::YesNo,
                                        platform::Icon::Question, platform::programTitle()) == platform::Answer::Yes &&
            cmdStore->isEnabled())
            saveSettingsAway();
        break;
    default:
        break;
    }
    // The window can have been closed during the step's work. unload() has then already given the
    // port back, and going on would change the page or accept a dialog that is finished.
    if (unloaded_)
        return;
    // accept() reaches done(), and with it unload(), so Finish hands the port back without doing
    // so itself.
    if (currentStep_ == lastStep_) {
        hide();
        accept();
        return;
    }
    ++currentStep_;
    stepPressed();
    // stepPressed() has just switched Next on, so the real condition is applied after it: no going
    // on without an open port.
    if (currentStep_ == 1)
        cmdNext->setEnabled(SaxComm1_->isOpen());
    if (currentStep_ == 3) {
        cmdNext->setEnabled(false);
        Text1->setFocus();
    }
    picButtons->setEnabled(true);
}

void frmWizard::cmdBack_Click() {
    if (currentStep_ == 0)
        return;
    picButtons->setEnabled(false);
    --currentStep_;
    stepPressed();
    // These cases are for the step arrived at, not the one left, since currentStep_ has already
    // been lowered.
    switch (currentStep_) {
    case 0:
        showPicture(2);
        timReceiveFile_->stop();
        // Back on the machine page no port is needed. The next click on Next searches the ports
        // again and opens one.
        if (SaxComm1_->isOpen())
            SaxComm1_->setOpen(false);
        break;
    case 1:
        showPicture(1);
        timReceiveFile_->stop();
        break;
    case 2:
        showPicture(2);
        timReceiveFile_->stop();
        break;
    case 3:
        // Returning from the verdict starts a new analysis: what was stored no longer counts, so
        // Finish will ask again, and the time of the last line event is forgotten.
        settingsStored_ = false;
        openDebugWindow();
        // The window may have been closed while the analyzer was being opened, and then its
        // buttons must be left alone.
        if (unloaded_)
            return;
        cmdNext->setEnabled(false);
        lastLineEventTime_.reset();
        break;
    default:
        break;
    }
    picButtons->setEnabled(true);
}

void frmWizard::cmdCancle_Click() {
    if (SaxComm1_->isOpen())
        SaxComm1_->setOpen(false);
    hide();
    // QDialog::reject() ends in done(), so cancelling also gives the main window its port back.
    // Escape takes the same path.
    reject();
}

void frmWizard::cmdHelp_Click() {
    // The object name set in the constructor is what tells the help which window asked, so it has
    // to stay as it is. Without a main window the button does nothing.
    if (MainWindowLink* link = mainWindowLink())
        link->handleHelpKey(objectName(), f1KeyCode, 0, QStringLiteral("o"));
}

void frmWizard::Command1_Click() {
    // Emptied first so that a result left by an earlier dialog is not taken for a new name. An
    // empty result after exec() means nothing is renamed.
    programState().dialogResult.clear();
    frmChangeNameCNC rename(this);
    rename.Text1->setText(cmbCNC->currentText());
    rename.exec();
    const QString name = programState().dialogResult;
    const int entry = cmbCNC->currentIndex();
    if (name.isEmpty() || entry < 0)
        return;
    cmbCNC->setItemText(entry, name);
    if (links_.cmbCNCVisible && entry < links_.cmbCNCVisible->count())
        links_.cmbCNCVisible->setItemText(entry, name);
    // The position in the list and the machine number differ as soon as machines are hidden. With
    // machines 1 and 4 visible, machine 4 is entry 1 with item data 3: entry 1 is renamed in the
    // two short lists, entry 3 in the full one, and the alias goes to section Machine4.
    const int machine = cmbCNC->itemData(entry).toInt();
    if (links_.cmbCNC && machine >= 0 && machine < links_.cmbCNC->count())
        links_.cmbCNC->setItemText(machine, name);
    SaveSettingX(wizardMachineSection_, QStringLiteral("Alias"), name);
}

void frmWizard::cmbCNC_Click() {
    // The item data count from 0 and the sections from 1, so data 3 gives "Machine4". With nothing
    // selected the previous section is kept.
    if (cmbCNC->currentIndex() >= 0)
        wizardMachineSection_ = QStringLiteral("Machine%1").arg(cmbCNC->currentData().toInt() + 1);
}

void frmWizard::loadAllCompPorts() {
    dialog::busyMousePointer();
    if (SaxComm1_->isOpen())
        SaxComm1_->setOpen(false);
    // With the port closed this turns the lamps red and shows "Unavailable" until a port from the
    // list is opened.
    setBreakOutBoxLights(*SaxComm1_);
    List1->clear();
    // Only mapped ports whose device exists are tried, and each open takes the device's lock first: no open
    // of a number blindly raises DTR and RTS on another program's line.
    QStringList opened;
    for (const int n : detectablePorts(currentSettingsFile())) {
        // One port object serves for every trial, so the previous device is closed before the name
        // changes. The last one that opened stays open after the loop.
        if (SaxComm1_->isOpen())
            SaxComm1_->setOpen(false);
        SaxComm1_->setPortName(QStringLiteral("COM%1").arg(n));
        if (SaxComm1_->setOpen(true) && SaxComm1_->isOpen())
            opened << QStringLiteral("COM%1").arg(n);
    }
    // Sorted as text, as the list has always shown them: COM1, COM10, COM2.
    std::sort(opened.begin(), opened.end());
    List1->addItems(opened);
    if (List1->count() > 0) {
        // Selecting the row fires List1_Click(), which moves the port to the first entry. If COM1
        // and COM3 opened, COM3 is still open here, and openPortSilent() closes it and opens COM1.
        List1->setCurrentRow(0);
        cmdNext->setEnabled(true);
    } else {
        cmdNext->setEnabled(false);
    }
    dialog::restoreMousePointer();
}

void frmWizard::List1_Click() {
    openPortSilent();
    // A port that opened during the search may have been taken by another program since, so the
    // state is read again after each choice.
    cmdNext->setEnabled(SaxComm1_->isOpen());
}

void frmWizard::openPortSilent() {
    const QListWidgetItem* entry = List1->currentItem();
    // The name is kept even if the open below fails, so wizardPortName_ tells what was chosen, not
    // what is open. Callers check isOpen() for that.
    wizardPortName_ = entry ? entry->text() : QString();
    if (SaxComm1_->isOpen())
        SaxComm1_->setOpen(false);
    SaxComm1_->setPortName(wizardPortName_);
    SaxComm1_->setOpen(true);
    setBreakOutBoxLights(*SaxComm1_);
}

void frmWizard::lstSpeed_Click(int index) {
    analysis_.selectCNC(index, currentBaudRates());
}

void frmWizard::paintLamp(int index, bool green) {
    QLabel* lamp = LEDBreakout[size_t(index)];
    // The colour is stored beside the palette so that lampColour() can report it as a plain
    // number.
    lampColours_[size_t(index)] = green ? lampGreenValue : lampRedValue;
    QPalette palette = lamp->palette();
    palette.setColor(QPalette::Window, green ? QColor(0, 255, 0) : QColor(255, 0, 0));
    palette.setColor(QPalette::WindowText, Qt::black);
    lamp->setPalette(palette);
}

void frmWizard::setBreakOutBoxLights(const platform::SerialPort& port) {
    // A closed port is not asked for its lines: the && stops at the first false, and the lamps go
    // red.
    const bool open = port.isOpen();
    paintLamp(1, open && port.cts());
    paintLamp(2, open && port.rts());
    paintLamp(3, open && port.dsr());
    paintLamp(4, open && port.dtr());
    paintLamp(0, open);
    LEDBreakout[0]->setText(open ? QStringLiteral("OPEN") : QStringLiteral("Unavailable"));
}

void frmWizard::SaxComm1_CTSChanged(bool on) {
    // The time is taken from the program clock rather than the system's, so it can be compared
    // with other times on that clock when a test moves it by hand.
    lastLineEventTime_ = platform::clock().monotonic();
    paintLamp(1, on);
}

void frmWizard::SaxComm1_DSRChanged(bool on) {
    lastLineEventTime_ = platform::clock().monotonic();
    paintLamp(3, on);
}

bool frmWizard::receiveTickRunning() const {
    return timReceiveFile_->isActive();
}

bool frmWizard::blinkRunning() const {
    return Timer1_->isActive();
}

void frmWizard::done(int result) {
    // accept() and reject() both arrive here. The ports change hands before QDialog::done() ends
    // the modal loop, so the code that opened the wizard finds the main port already settled.
    unload();
    QDialog::done(result);
}

void frmWizard::unload() {
    if (unloaded_)
        return;
    // Set before anything is closed, so a nested or later call, such as the destructor's, returns
    // at once and the main port is not handed back twice.
    unloaded_ = true;
    timReceiveFile_->stop();
    Timer1_->stop();
    // The wizard's port has to close first, because the main window's port may be the same device
    // and could not be opened while it is held here.
    if (SaxComm1_->isOpen())
        SaxComm1_->setOpen(false);
    if (!links_.mainPort)
        return;
    // keepAlive is read now, not remembered from the start, so a change made in the meantime
    // counts. The value 1 reopens the port; every other value leaves it closed.
    if (programState().keepAlive == 1)
        links_.mainPort->openPortSilent();
    else
        links_.mainPort->closePortNow();
    links_.mainPort->setBreakOutBoxLights();
}

} // namespace lumvo
