/*
 * Changes the numbers behind chosen address letters in the current editor: feeds, speeds or a set
 * of axes, one tab for each. formats() and setFormats() carry the output options between the
 * controls and an AxisFormats, which the machine keys and the axis files are read into and written
 * from. runSettings() narrows this to the open tab and adds operator and amount for
 * runAxisTransform. While running_ is set, the window refuses to close, and Quit, Esc and closing
 * all turn into a request to cancel. The window deletes itself on closing, and its flag in the
 * program state is kept in step.
 */
#include "nctools/ui/frmSpeedFeeds.h"

#include "editor/ui/EditorDialogParts.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/modText.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/DialogParts.h"
#include "foundation/ui/modLanguage.h"
#include "foundation/ui/modRegStuff.h"
#include "machines/ui/CaptionEditing.h"
#include "nctools/ui/ToolRun.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/ui/EditControl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumvo::nctools {

namespace {

// The window position is stored in twips, so pixels are multiplied by this on saving and divided
// by it on loading.
constexpr int twipsPerPixel = 15;
// Divided by 15 this gives 389 by 420 pixels.
const QSize windowTwips(5835, 6300);

// The list index is cast straight to AxisOperator in runSettings(), and the constructor knows the
// two inch and millimetre entries as 5 and 6. The order here therefore has to stay in step with
// both.
const char* const operatorTexts[] = {"+", "-", "*", "/", "Mirror Axis", "Inch>MM", "MM>Inch", "+%", "-%"};

// The caption beside a check box or option button; a click on it toggles the box or chooses the option.
QLabel* optionLabel(const QString& name, const QString& caption, QAbstractButton* box) {
    QLabel* label = dialog::label(name, caption);
    label->setBuddy(box);
    editor::clickWorksBox(label, box);
    return label;
}

// Tells a missing or unreadable number from a stored 0: "12" gives 12, while an empty text or
// "12.5" gives no value. Callers then choose their own default.
std::optional<int> storedNumber(const QString& section, const QString& key) {
    bool ok = false;
    const int n = GetSettingX(section, key, QString()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

// All values have to share one unit; the constructor passes twips. A missing coordinate centres
// the window. On a screen 28800 wide with a window 5835 wide, a missing left gives 11482, and a
// stored left of 25000 is pulled back to 28800 - 5835 = 22965.
QPoint placeSpeedFeeds(std::optional<int> left, std::optional<int> top, QSize screen, QSize window) {
    int x = left.value_or((screen.width() - window.width()) / 2);
    int y = top.value_or((screen.height() - window.height()) / 2);
    if (x < 0)
        x = 0;
    if (x > screen.width() - window.width())
        x = screen.width() - window.width();
    // Only a top below the screen's bottom is pulled back; a window partly on the screen stays.
    if (y > screen.height())
        y = screen.height() - window.height();
    // Comes last, so a window pulled up from below never starts above the screen.
    if (y < 0)
        y = 0;
    return {x, y};
}

// Builds the three tabs and the shared controls, lists the machines, loads the formats of the
// current one and then fixes size and place. Signals are connected after the controls they touch
// exist.
frmSpeedFeeds::frmSpeedFeeds(SpeedFeedsLinks links, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      links_(std::move(links)), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("frmSpeedFeeds"));
    setWindowTitle(QStringLiteral("Axis Code Transformation"));
    // Closing deletes the object, so it has to be created with new, and no pointer to it may be
    // used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The language keys of the tabs: tab i takes item i; the last three belong to no tab.
    SSTab1->setProperty("Tag", QStringLiteral("Feeds,Speeds,X-Axis,Y-Axis,Z-Axis,All Axes"));
    const char* tabNames[3] = {"Feeds", "Speeds", "All-Axes"};
    const char* settingsFrames[3] = {"Transformation Settings Feed", "Transformation Settings Spindle Speed",
                                     "Transformation Settings"};
    const char* outputFrames[3] = {"Output Feed Format", "Output Speed Format", "Output Format"};
    // The element numbers of each tab's controls, which name their captions in the language file.
    struct TabNumbers {
        int settingsFrame, operatorLabel, amountLabel, leadingLabel, trailingLabel, leadingList, trailingList,
            integerOption, decimalOption, integerLabel, decimalLabel;
    };
    // One row per tab, in the order of the fields above. For the speeds tab the amount label is
    // "lblOperator(4)", the leading list "cmbFormat(6)" and the integer option "optDecimal(4)".
    // The numbers follow no pattern, so they can't be worked out from the tab index.
    const TabNumbers numbers[3] = {{0, 0, 5, 1, 2, 0, 1, 0, 1, 12, 13},
                                   {1, 1, 4, 6, 3, 6, 5, 4, 5, 16, 15},
                                   {3, 10, 11, 8, 7, 8, 7, 6, 7, 18, 17}};
    const auto element = [](const char* name, int n) {
        return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(n);
    };
    for (int tab = 0; tab < 3; ++tab) {
        const TabNumbers& n = numbers[tab];
        auto* page = new QWidget;
        auto* settings = dialog::frame(element("frame1", n.settingsFrame), QLatin1String(settingsFrames[tab]), page);
        cmbOperator[tab] = dialog::dropDown(QStringLiteral("cmbOperator(%1)").arg(tab), settings);
        for (const char* text : operatorTexts)
            cmbOperator[tab]->addItem(QLatin1String(text));
        cmbOperator[tab]->setCurrentIndex(0);
        txtTransform[tab] = dialog::lineEdit(QStringLiteral("txtTransform(%1)").arg(tab), settings);
        txtTransform[tab]->setText(QStringLiteral("0"));
        // Lets eventFilter check what is typed into the amount.
        txtTransform[tab]->installEventFilter(this);
        auto* settingsGrid = dialog::grid(settings);
        dialog::addRow(settingsGrid, dialog::label(element("lblOperator", n.operatorLabel), QStringLiteral("Operator")),
                       cmbOperator[tab]);
        dialog::addRow(settingsGrid, dialog::label(element("lblOperator", n.amountLabel), QStringLiteral("Amount")),
                       txtTransform[tab]);

        auto* output = dialog::frame(element("Frame2", tab), QLatin1String(outputFrames[tab]), page);
        cmbLeading[tab] = dialog::dropDown(element("cmbFormat", n.leadingList), output);
        cmbTrailing[tab] = dialog::dropDown(element("cmbFormat", n.trailingList), output);
        for (int digits = 0; digits <= 5; ++digits) {
            cmbLeading[tab]->addItem(QString::number(digits));
            cmbTrailing[tab]->addItem(QString::number(digits));
        }
        // Adding the first item selects it, so the choice is cleared again. The lists stay empty
        // until a machine or an axis file supplies values.
        cmbLeading[tab]->setCurrentIndex(-1);
        cmbTrailing[tab]->setCurrentIndex(-1);
        // Both options have the output frame of their tab as parent, so Qt makes them exclude each
        // other within the tab but not across tabs.
        optInteger[tab] = new QRadioButton(output);
        optInteger[tab]->setObjectName(element("optDecimal", n.integerOption));
        optDecimal[tab] = new QRadioButton(output);
        optDecimal[tab]->setObjectName(element("optDecimal", n.decimalOption));
        optDecimal[tab]->setChecked(true);
        auto* outputGrid = dialog::grid(output);
        dialog::addRow(outputGrid,
                       dialog::label(element("Label2", n.leadingLabel), QStringLiteral("Number Of Leading Zeroes")),
                       cmbLeading[tab]);
        dialog::addRow(outputGrid,
                       dialog::label(element("Label2", n.trailingLabel), QStringLiteral("Number Of Trailing Zeroes")),
                       cmbTrailing[tab]);
        for (const auto& [option, number, caption] : {std::tuple{optInteger[tab], n.integerLabel, "Integer Output"},
                                                      std::tuple{optDecimal[tab], n.decimalLabel, "Decimal Output"}}) {
            QLabel* label = optionLabel(element("lblOperator", number), QLatin1String(caption), option);
            const int row = outputGrid->rowCount();
            outputGrid->addWidget(option, row, 0, Qt::AlignRight);
            outputGrid->addWidget(label, row, 1);
        }

        auto* pageLayout = new QVBoxLayout(page);
        // The letter list exists once, on the last tab; the other two work on a fixed letter each.
        if (tab == 2) {
            List1 = new QListWidget(page);
            List1->setObjectName(QStringLiteral("List1"));
            // Row i holds the letter 'A' + i. formats(), setFormats() and runSettings() count on
            // these 26 rows in this order.
            for (char letter = 'A'; letter <= 'Z'; ++letter) {
                auto* item = new QListWidgetItem(QString(QChar(letter)), List1);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
            List1->setCurrentRow(0);
            auto* top = new QHBoxLayout;
            auto* axes = new QVBoxLayout;
            axes->addWidget(dialog::label(QStringLiteral("Label4"), QStringLiteral("Axis")));
            axes->addWidget(List1, 1);
            top->addWidget(settings, 2);
            top->addLayout(axes, 1);
            pageLayout->addLayout(top);
        } else {
            pageLayout->addWidget(settings);
        }
        pageLayout->addWidget(output);
        pageLayout->addStretch(1);
        SSTab1->addTab(page, QLatin1String(tabNames[tab]));
        // activated comes only from a choice by the operator. The two conversions between inch and
        // millimetre fill in 25.4, and the amount can still be changed afterwards.
        connect(cmbOperator[tab], &QComboBox::activated, this, [this, tab](int index) {
            if (index == 5 || index == 6)
                txtTransform[tab]->setText(QStringLiteral("25.4"));
        });
    }
    dialog::scrollPages(SSTab1);

    cmbCNC = dialog::dropDown(QStringLiteral("cmbCNC"), this);
    chkTrim = dialog::checkBox(QStringLiteral("chkTrim"), this);
    chkUnload = dialog::checkBox(QStringLiteral("chkUnload"), this);
    chkScanMulti = dialog::checkBox(QStringLiteral("chkScanMulti"), this);
    // The check boxes' captions are labels of their own: a click on one toggles its box.
    QLabel* trimLabel = optionLabel(QStringLiteral("lblOperator(2)"), QStringLiteral("Trim Trailing Zeroes"), chkTrim);
    QLabel* unloadLabel =
        optionLabel(QStringLiteral("lblOperator(14)"), QStringLiteral("Unload After Calculation ?"), chkUnload);
    QLabel* scanLabel = optionLabel(QStringLiteral("lblOperator(6)"),
                                    QStringLiteral("Scan For Multiple Word Addresses ?"), chkScanMulti);
    // The indexes don't follow the order on the window: 0 saves, 1 quits and 2 loads. setRunning()
    // relies on 1 being Quit.
    Command2[0] = dialog::button(QStringLiteral("Command2(0)"), QStringLiteral("&Save Settings"), this);
    Command2[2] = dialog::button(QStringLiteral("Command2(2)"), QStringLiteral("&Load Settings"), this);
    Command2[1] = dialog::button(QStringLiteral("Command2(1)"), QStringLiteral("&Quit"), this);
    Command1 = dialog::button(QStringLiteral("Command1"), QStringLiteral("Transform Feeds"), this);
    Command3[0] = dialog::button(QStringLiteral("Command3(0)"), QStringLiteral("&Undo"), this);
    Command3[1] = dialog::button(QStringLiteral("Command3(1)"), QStringLiteral("&Redo"), this);
    picture1 = new QProgressBar(this);
    picture1->setObjectName(QStringLiteral("picture1"));
    picture1->setRange(0, 100);
    // setRunning() shows the bar for the time of a run.
    picture1->hide();

    auto* machine = new QHBoxLayout;
    machine->addWidget(dialog::label(QStringLiteral("Label2(0)"), QStringLiteral("CNC Machine")));
    machine->addWidget(cmbCNC, 1);
    auto* settingsButtons = new QHBoxLayout;
    settingsButtons->addWidget(Command2[0]);
    settingsButtons->addWidget(Command2[2]);
    auto* runButtons = new QHBoxLayout;
    runButtons->addWidget(Command1, 1);
    runButtons->addWidget(Command3[0]);
    runButtons->addWidget(Command3[1]);
    runButtons->addWidget(Command2[1]);
    auto* checks = new QGridLayout;
    checks->setColumnStretch(1, 1);
    for (const auto& [box, label] :
         {std::pair{chkTrim, trimLabel}, std::pair{chkUnload, unloadLabel}, std::pair{chkScanMulti, scanLabel}}) {
        const int row = checks->rowCount();
        checks->addWidget(box, row, 0);
        checks->addWidget(label, row, 1);
    }
    cmdLanguageSelect = new QPushButton(this);
    cmdLanguageSelect->setObjectName(QStringLiteral("cmdLanguageSelect"));
    cmdLanguageSelect->setToolTip(QStringLiteral("Edit the captions of this window"));
    cmdLanguageSelect->setFixedSize(14, 14);
    // Without these two settings the small button could take Enter or the keyboard focus away from
    // the real controls.
    cmdLanguageSelect->setAutoDefault(false);
    cmdLanguageSelect->setFocusPolicy(Qt::NoFocus);
    cmdLanguageSelect->setStyleSheet(QStringLiteral("background-color: #1fa21f; border: 1px solid #136313;"));
    settingsButtons->addStretch(1);
    settingsButtons->addWidget(cmdLanguageSelect, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(machine);
    layout->addLayout(checks);
    layout->addLayout(settingsButtons);
    layout->addWidget(picture1);
    layout->addLayout(runButtons);

    // Connected after the tabs are added, because the first addTab already makes a tab current, at
    // a time when Command1 doesn't exist yet. Its caption is therefore created to suit the first
    // tab.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { tabChanged(); });
    connect(cmbCNC, &QComboBox::activated, this, [this](int index) { chooseMachine(index); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3[0], &QPushButton::clicked, this, [this] { undoRedo(false); });
    connect(Command3[1], &QPushButton::clicked, this, [this] { undoRedo(true); });
    connect(Command2[0], &QPushButton::clicked, this, [this] { saveSettings(); });
    connect(Command2[2], &QPushButton::clicked, this, [this] { loadSettings(); });
    connect(Command2[1], &QPushButton::clicked, this, [this] { quitOrCancel(); });
    enableCaptionEditing(this, true, true);

    // Every machine with a Visible key is listed, also those hidden in the main window's selector.
    for (int n = 1; n <= 64; ++n) {
        const QString section = QStringLiteral("Machine%1").arg(n);
        if (!GetSettingX(section, QStringLiteral("Visible"), QString()).isEmpty())
            cmbCNC->addItem(GetSettingX(section, QStringLiteral("Alias"), section), n);
    }
    if (cmbCNC->count() == 0) {
        platform::prompts().message(QStringLiteral("You Dont Have Any CNC Machines Visible!!!"), platform::Buttons::Ok,
                                    platform::Icon::Exclamation);
    } else {
        const QString current = links_.currentMachineText ? links_.currentMachineText() : QString();
        // Compares the whole text without regard to case. Without a match nothing is selected and
        // no machine's formats are loaded.
        const int match = cmbCNC->findText(current, Qt::MatchFixedString);
        cmbCNC->setCurrentIndex(match);
        // setCurrentIndex doesn't emit activated, so the formats have to be loaded by a direct
        // call.
        if (match >= 0)
            chooseMachine(match);
    }
    chkUnload->setChecked(storedNumber(QStringLiteral("System"), QStringLiteral("UnloadCalc")).value_or(0) != 0);
    // Comes before the size is worked out, because the captions affect how much room the controls
    // ask for.
    applyCaptions(this);

    // The design size or what the fonts ask for, within the screen; a page taller than that scrolls.
    dialog::fitToScreen(this, windowTwips / twipsPerPixel);
    setFixedSize(size());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Screen and window size are turned into twips to match the stored position, and the result
    // goes back to pixels in move().
    const QPoint place = placeSpeedFeeds(storedNumber(QStringLiteral("Settings"), QStringLiteral("SpeedX")),
                                         storedNumber(QStringLiteral("Settings"), QStringLiteral("SpeedY")),
                                         screen.size() * twipsPerPixel, size() * twipsPerPixel);
    move(screen.topLeft() + place / twipsPerPixel);
    // Lets eventFilter see when the main window is minimised or restored.
    if (mainWindow_)
        mainWindow_->installEventFilter(this);
    programState().speedFeedsWindowOpen = true;
}

frmSpeedFeeds::~frmSpeedFeeds() {
    // closeEvent clears the flag too; this covers a window that is deleted without being closed,
    // for instance along with its parent.
    programState().speedFeedsWindowOpen = false;
}

// Collects the output options of all three tabs, not just the open one. A list without a choice
// gives -1.
AxisFormats frmSpeedFeeds::formats() const {
    AxisFormats f;
    for (int tab = 0; tab < 3; ++tab) {
        f.integerOutput[tab] = optInteger[tab]->isChecked();
        f.leading[tab] = cmbLeading[tab]->currentIndex();
        f.trailing[tab] = cmbTrailing[tab]->currentIndex();
    }
    f.trim = chkTrim->isChecked();
    f.scanMulti = chkScanMulti->isChecked();
    for (int i = 0; i < 26; ++i)
        f.letters[i] = List1->item(i)->checkState() == Qt::Checked;
    return f;
}

// The counterpart of formats(). Operator and amount are not part of the formats and stay as the
// operator left them.
void frmSpeedFeeds::setFormats(const AxisFormats& f) {
    for (int tab = 0; tab < 3; ++tab) {
        (f.integerOutput[tab] ? optInteger[tab] : optDecimal[tab])->setChecked(true);
        cmbLeading[tab]->setCurrentIndex(f.leading[tab]);
        cmbTrailing[tab]->setCurrentIndex(f.trailing[tab]);
    }
    chkTrim->setChecked(f.trim);
    chkScanMulti->setChecked(f.scanMulti);
    for (int i = 0; i < 26; ++i)
        List1->item(i)->setCheckState(f.letters[i] ? Qt::Checked : Qt::Unchecked);
}

// Takes operator, amount and output format from the open tab; the trim and scan boxes apply to all
// tabs.
AxisSettings frmSpeedFeeds::runSettings() const {
    const int tab = SSTab1->currentIndex();
    const AxisFormats f = formats();
    AxisSettings s;
    if (tab == 0) {
        s.letters = "F";
    } else if (tab == 1) {
        s.letters = "S";
    } else {
        // With X and Z ticked this gives "XZ", in alphabetical order. With no letter ticked it
        // stays empty.
        s.letters.clear();
        for (int i = 0; i < 26; ++i)
            if (f.letters[i])
                s.letters += char('A' + i);
    }
    // A list with no selection gives -1, which is raised to 0 and so counts as "+".
    s.op = AxisOperator(std::max(cmbOperator[tab]->currentIndex(), 0));
    s.amount = txtTransform[tab]->text();
    s.integerOutput = f.integerOutput[tab];
    s.leading = f.leading[tab];
    s.trailing = f.trailing[tab];
    s.trim = f.trim;
    s.multipleWords = f.scanMulti;
    return s;
}

void frmSpeedFeeds::chooseMachine(int index) {
    bool ok = false;
    const int number = cmbCNC->itemData(index).toInt(&ok);
    // An index that names no item has no number, and the former machine and its formats stay.
    if (!ok)
        return;
    machineSection_ = QStringLiteral("Machine%1").arg(number);
    // A machine never saved reads as decimal output with two leading and two trailing digits.
    static const QStringList twoDigits = {"dpbeforefeed", "dpafterfeed",  "dpbeforespeed",
                                          "dpafterspeed", "dpbeforeaxis", "dpafteraxis"};
    // Starts from what is on show, so a field that readAxisKeys leaves alone keeps its value.
    AxisFormats f = formats();
    readAxisKeys(f, [this](const QString& key) {
        return GetSettingX(machineSection_, key, twoDigits.contains(key) ? QStringLiteral("2") : QStringLiteral("0"));
    });
    setFormats(f);
}

void frmSpeedFeeds::tabChanged() {
    const int tab = SSTab1->currentIndex();
    // During a run the tabs are disabled, and a disabled list can't take the focus.
    if (cmbOperator[tab]->isEnabled())
        cmbOperator[tab]->setFocus();
    // Uses the tab text as shown, so a changed tab caption also appears on the button.
    Command1->setText(QStringLiteral("Transform ") + SSTab1->tabText(tab));
}

void frmSpeedFeeds::Command1_Click() {
    if (!links_.host)
        return;
    // The window hands itself over along with the settings, which are fixed at this point; later
    // changes to the controls don't affect the run.
    const AxisRunEnd end = runAxisTransform(*links_.host, *this, runSettings());
    // A failed run closes the window in every case, a run that replaced the text only when the
    // unload box is ticked. After any other end the window stays open for another try.
    if (end == AxisRunEnd::Failed || (end == AxisRunEnd::Replaced && chkUnload->isChecked())) {
        close();
        return;
    }
    canWeundo();
}

// Undo and Redo follow the current editor; with no editor both are disabled. Called after each
// step that may change the answer: a run that leaves the window open, an undo or redo, and showing
// the window.
void frmSpeedFeeds::canWeundo() {
    platform::EditControl* editor = links_.host ? links_.host->currentEditor() : nullptr;
    Command3[0]->setEnabled(editor && editor->CanUndo());
    Command3[1]->setEnabled(editor && editor->CanRedo());
}

void frmSpeedFeeds::undoRedo(bool redo) {
    platform::EditControl* editor = links_.host ? links_.host->currentEditor() : nullptr;
    // Remembered because undoing may scroll the text; the same lines are brought back into view
    // afterwards.
    const int firstVisible = editor ? editor->FirstVisibleLine() : 1;
    const std::function<void()>& step = redo ? links_.redo : links_.undo;
    if (step)
        step();
    canWeundo();
    // The step runs code from outside and may change the current editor, so the old pointer is
    // used again only if it is still the current one.
    if (editor && links_.host->currentEditor() == editor)
        editor->SetFirstVisibleLine(firstVisible);
    platform::yieldEventsNow();
}

// Saves to two places: first the section of the chosen machine, if there is one, then an axis file
// if the operator names one. Cancelling the file choice therefore doesn't undo the first save.
void frmSpeedFeeds::saveSettings() {
    const AxisFormats f = formats();
    if (!machineSection_.isEmpty()) {
        // Collects the keys and writes them with one commit, so there is one result to check and
        // at most one warning.
        SettingsBatch batch;
        for (const AxisKey& key : axisKeys(f))
            batch.SaveSettingX(machineSection_, key.key, key.value);
        if (!batch.commit())
            warnSettingsNotWritten();
    }
    // This window stays on top of others and would cover the file choice, so it is out of sight
    // until that is over.
    hide();
    const QString path = links_.openCNCFile ? links_.openCNCFile(QStringLiteral("AxisSave"),
                                                                 QStringLiteral("Choose Axis File Name To Save"))
                                            : QString();
    if (!path.isEmpty()) {
        QString error;
        if (!writeAxisFile(path, f, &error))
            platform::prompts().message(path + QStringLiteral("\n\n") + error, platform::Buttons::Ok,
                                        platform::Icon::Exclamation);
    }
    show();
}

// Reads the "Axis" section of the chosen file into the controls. The machine's own keys are not
// touched until the settings are saved.
void frmSpeedFeeds::loadSettings() {
    hide();
    const QString path = links_.openCNCFile ? links_.openCNCFile(QStringLiteral("AxisLoad"),
                                                                 QStringLiteral("Choose Axis File Name To Load"))
                                            : QString();
    if (!path.isEmpty()) {
        if (!QFileInfo(path).isFile()) {
            platform::prompts().message(QStringLiteral("Can't Find File"));
        } else {
            // As in chooseMachine(), the options on show are the starting point that the file's
            // values are read into.
            AxisFormats f = formats();
            readAxisKeys(f, [&](const QString& key) { return readIniFileValue(QStringLiteral("Axis"), key, path); });
            setFormats(f);
        }
    }
    show();
}

// Serves both the Quit button, which reads "Cancel" during a run, and Esc. During a run it just
// sets the flag and returns; the window stays.
void frmSpeedFeeds::quitOrCancel() {
    if (running_)
        programState().toolCancelled = true;
    else
        close();
}

void frmSpeedFeeds::setWindowShown(bool shown) {
    setVisible(shown);
}

void frmSpeedFeeds::setRunning(bool running) {
    running_ = running;
    // Disabling a direct child also disables everything inside it, so the tabs and their contents
    // need no loop of their own. Quit stays enabled as the way to cancel. Afterwards Undo and Redo
    // are enabled along with the rest, until Command1_Click corrects them through canWeundo().
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != Command2[1] && child != picture1)
            child->setEnabled(!running);
    Command2[1]->setText(running ? QStringLiteral("&Cancel") : QStringLiteral("&Quit"));
    picture1->setValue(0);
    picture1->setVisible(running);
    if (running)
        dialog::busyMousePointer();
    else
        dialog::restoreMousePointer();
}

void frmSpeedFeeds::showRunProgress(double percent) {
    // The bar runs from 0 to 100 and takes whole numbers; 42.9 shows as 42.
    picture1->setValue(int(percent));
}

bool frmSpeedFeeds::eventFilter(QObject* watched, QEvent* event) {
    // The event is not swallowed, so the main window still handles its own change of state.
    if (watched == mainWindow_ && event->type() == QEvent::WindowStateChange) {
        // Hidden with the minimised main window, back when it is restored.
        if (mainWindow_->isMinimized())
            hide();
        else
            show();
    }
    if (event->type() == QEvent::KeyPress) {
        // Only the three amount boxes are checked; key presses in other watched objects pass
        // through.
        for (QLineEdit* box : txtTransform) {
            if (watched != box)
                continue;
            const QString text = static_cast<QKeyEvent*>(event)->text();
            const int code = text.isEmpty() ? 0 : text[0].unicode();
            // Backspace (8) and printable characters count as typed. Tab, Enter and Esc don't, and
            // neither do keys without text, so they keep their usual work.
            const bool typed = code == 8 || (code >= 32 && code < 256);
            if (typed && !(static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier) &&
                !allowNumbersOnly(code))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmSpeedFeeds::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    // A plain QWidget doesn't close on Esc the way a dialog does, so the key is handled here.
    if (event->key() == Qt::Key_Escape) {
        quitOrCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmSpeedFeeds::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The editor or its undo history may have changed while the window was hidden.
    canWeundo();
}

void frmSpeedFeeds::closeEvent(QCloseEvent* event) {
    if (running_) {
        // A close during a run is a cancel; the window goes once the run is over.
        programState().toolCancelled = true;
        event->ignore();
        return;
    }
    // Stored in twips, as the constructor expects: an x of 100 pixels is saved as 1500.
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("SpeedX"), x() * twipsPerPixel);
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("SpeedY"), y() * twipsPerPixel);
    // Cleared here already, because the deletion that follows a close happens only later, from the
    // event loop.
    programState().speedFeedsWindowOpen = false;
    QWidget::closeEvent(event);
}

} // namespace lumvo::nctools
