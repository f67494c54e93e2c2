/*
 * Shows two files side by side in a window, marks their differences by colour, and can print the
 * comparison or overwrite the original with the modified file. openComparing() leaves the two
 * paths in the settings and a "~" in the program state; open() sees that mark and has
 * comparePending() hand the paths to the engine. The engine is built on the window itself, and its
 * one result feeds both grids, the move buttons and the printout. Long runs yield to the event
 * loop, so clicks are handled in the middle of them. The Quit button therefore doubles as Stop,
 * and its caption tells which of the two it is.
 */
#include "compare/ui/frmFileCompare.h"

#include "compare/ComparePrintout.h"
#include "compare/CompareUpdate.h"
#include "compare/ui/CompareGridModel.h"
#include "compare/ui/frmGetFilesToCompare.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/modLanguage.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"
#include "platform/ui/CommandIcon.h"
#include "platform/ui/EditControl.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace lumvo::compare {

namespace {

// The section name passed to each read and write of a setting in this window.
const QString settings = QStringLiteral("Settings");
// Sizes are kept in twips, 1440 to the inch, which makes 15 to a pixel at 96 dots per inch. A
// width of 600 pixels is stored as 9000.
constexpr int twipsPerPixel = 15;
// More than a text: cmdQuit_Click() compares the button's caption with it to learn that a run is
// going on, so setRunning() has to show exactly this string.
const QString stopCaption = QStringLiteral("&Stop");

// The lowest byte of a stored colour is red, then come green and blue: 255 gives #ff0000 and 65280
// gives #00ff00.
QString colourName(std::uint32_t stored) {
    return QColor(int(stored & 0xff), int((stored >> 8) & 0xff), int((stored >> 16) & 0xff)).name();
}

QPushButton* toolButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    // In a dialog a push button is an auto-default button unless told otherwise, and Enter could
    // then press it.
    button->setAutoDefault(false);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    // In pixels this is 70 by 57.
    button->setMinimumSize(1050 / twipsPerPixel, 855 / twipsPerPixel);
    return button;
}

// Where a finished printout went: the file a print to file wrote, or the printer's name.
QString printedWhere(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty())
        return QStringLiteral("Printed To ") + printer.outputFileName();
    return QStringLiteral("Printed On ") + printer.printerName();
}

QLabel* optionLabel(QWidget* parent, int index, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("Label1(%1)").arg(index));
    return label;
}

// A click on a label: the window's Label1_Click with the label's index.
class LabelClicks final : public QObject {
public:
    // The window is the parent, so it owns the filter and deletes it; nobody else has to keep the
    // pointer.
    LabelClicks(frmFileCompare* window, int index) : QObject(window), window_(window), index_(index) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease)
            window_->Label1_Click(index_);
        // The event is only watched: false lets the label handle it as well.
        return false;
    }

private:
    frmFileCompare* window_;
    int index_;
};

} // namespace

// The order of the steps matters. The grid models built in buildControls() take the engine's
// result, so engine_ exists before them; loadSettings() writes into controls and needs them made;
// applyLanguage() comes after it and may change the captions.
frmFileCompare::frmFileCompare(QWidget* parent) : QDialog(parent), engine_(*this) {
    setObjectName(QStringLiteral("frmFileCompare"));
    setWindowTitle(QStringLiteral("File Compare"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setSizeGripEnabled(true);
    setModal(true);
    buildControls();
    loadSettings();
    enableCaptionEditing(this, false, false);
    // The window connects this button itself, so that editCaptions() can take over a changed Quit
    // caption afterwards.
    connect(cmdLanguageSelect, &QPushButton::clicked, this, &frmFileCompare::editCaptions);
    applyLanguage(this);
}

frmFileCompare::~frmFileCompare() = default;

void frmFileCompare::buildControls() {
    // The order of the entries counts: further down the buttons are taken out of made by position,
    // with the four moves at 2 to 5, so a new entry in between shifts those numbers.
    const struct {
        const char* name;
        const char* caption;
        const char* tip;
        const char* icon; // freedesktop name
        QStyle::StandardPixmap fallback;
    } buttons[] = {
        {"cmdCompare", "&Compare", "Compare Files", "system-run", QStyle::SP_BrowserReload},
        {"cmdUpdate", "&Update", "Update Original File With Modified File", "document-save",
         QStyle::SP_DialogSaveButton},
        {"cmdMove(0)", "&First", "Goto First Change", "go-first", QStyle::SP_MediaSkipBackward},
        {"cmdMove(1)", "&Prev", "Goto Previous Change", "go-previous", QStyle::SP_ArrowLeft},
        {"cmdMove(2)", "&Next", "Goto Next Change", "go-next", QStyle::SP_ArrowRight},
        {"cmdMove(3)", "&Last", "Goto Last Change", "go-last", QStyle::SP_MediaSkipForward},
        {"cmdPrint", "&Print", "Print ", "document-print", QStyle::SP_FileDialogDetailedView},
        {"cmdQuit", "&Quit", "", "application-exit", QStyle::SP_DialogCloseButton},
    };
    QPushButton* made[8] = {};
    auto* strip = new QHBoxLayout;
    for (int i = 0; i < 8; ++i) {
        made[i] = toolButton(this, QString::fromLatin1(buttons[i].name), QString::fromLatin1(buttons[i].caption),
                             QString::fromLatin1(buttons[i].tip));
        made[i]->setIcon(platform::commandIcon(QLatin1String(buttons[i].icon), buttons[i].fallback));
        strip->addWidget(made[i]);
    }
    strip->addStretch(1);
    cmdCompare = made[0];
    cmdUpdate = made[1];
    for (int i = 0; i < 4; ++i)
        cmdMove[i] = made[2 + i];
    cmdPrint = made[6];
    cmdQuit = made[7];
    connect(cmdCompare, &QPushButton::clicked, this, &frmFileCompare::cmdCompare_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmFileCompare::cmdUpdate_Click);
    for (int i = 0; i < 4; ++i)
        connect(cmdMove[i], &QPushButton::clicked, this, [this, i] { cmdMove_Click(i); });
    connect(cmdQuit, &QPushButton::clicked, this, &frmFileCompare::cmdQuit_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmFileCompare::cmdPrint_Click);
    // Before the first compare there is nothing to update, step through or print.
    cmdUpdate->setEnabled(false);
    for (QPushButton* move : cmdMove)
        move->setEnabled(false);
    cmdPrint->setEnabled(false);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setProperty("Tag", QStringLiteral("Side By Side File Compare,File Compare Settings"));
    auto* sideBySide = new QWidget;
    auto* grids = new QHBoxLayout(sideBySide);
    grids->setSpacing(0);
    const QString headers[2] = {QStringLiteral("Original File"), QStringLiteral("Modified File")};
    for (int i = 0; i < 2; ++i) {
        flxFile[i] = new QTableView(sideBySide);
        flxFile[i]->setObjectName(QStringLiteral("flxFile(%1)").arg(i));
        // Both models read the same result of the engine and differ only in the side they show, 0
        // for the original and 1 for the modified file.
        models_[i] = new CompareGridModel(engine_.result(), i, headers[i], this);
        flxFile[i]->setModel(models_[i]);
        flxFile[i]->verticalHeader()->hide();
        // All rows get one fixed height, so the same scroll value puts the same row at the top of
        // both grids.
        flxFile[i]->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        flxFile[i]->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
        flxFile[i]->horizontalHeader()->setStretchLastSection(true);
        flxFile[i]->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Scrolling by item makes the scroll bar's value a row number. topRow(), setTopRow() and
        // the coupling of the two grids depend on that; with scrolling by pixel they would count
        // pixels.
        flxFile[i]->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        flxFile[i]->setSelectionMode(QAbstractItemView::NoSelection);
        flxFile[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        flxFile[i]->setWordWrap(false);
        flxFile[i]->setShowGrid(false);
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        flxFile[i]->setFont(fixed);
        grids->addWidget(flxFile[i], 1);
    }
    // A scroll of either grid moves the other to the same top row.
    for (int i = 0; i < 2; ++i) {
        QScrollBar* other = flxFile[1 - i]->verticalScrollBar();
        // The comparison ends the echo: when the second grid reports its move, the first already
        // has that value and nothing more is set.
        connect(flxFile[i]->verticalScrollBar(), &QScrollBar::valueChanged, other, [other](int value) {
            if (other->value() != value)
                other->setValue(value);
        });
    }
    SSTab1->addTab(sideBySide, QStringLiteral("Side By Side File Compare"));

    auto* options = new QWidget;
    auto* rows = new QGridLayout(options);
    // The numbers of the labels are what Label1_Click() receives: 0 for the line limit, 1 to 3 for
    // the colours, 4 and 5 for the print choice, 6 and 7 for the two check boxes.
    Label1[0] = optionLabel(options, 0, QStringLiteral("Maximum Lines In Compare Files"));
    cmbLines = new QComboBox(options);
    cmbLines->setObjectName(QStringLiteral("cmbLines"));
    rows->addWidget(cmbLines, 0, 0);
    rows->addWidget(Label1[0], 0, 1);
    const QString colourLabels[3] = {QStringLiteral("Blocks Unchanged Color"), QStringLiteral("Blocks Different Color"),
                                     QStringLiteral("Blocks Added Color")};
    for (int i = 0; i < 3; ++i) {
        cmdPick[i] = new QPushButton(options);
        cmdPick[i]->setObjectName(QStringLiteral("cmdPick(%1)").arg(i));
        cmdPick[i]->setAutoDefault(false);
        cmdPick[i]->setFixedSize(60, 22);
        connect(cmdPick[i], &QPushButton::clicked, this, [this, i] { cmdPick_Click(i); });
        Label1[1 + i] = optionLabel(options, 1 + i, colourLabels[i]);
        rows->addWidget(cmdPick[i], 1 + i, 0);
        rows->addWidget(Label1[1 + i], 1 + i, 1);
    }
    const QString printLabels[2] = {QStringLiteral("Print Entire Side By Side File"),
                                    QStringLiteral("Print Changes In File")};
    for (int i = 0; i < 2; ++i) {
        optPrint[i] = new QRadioButton(options);
        optPrint[i]->setObjectName(QStringLiteral("optPrint(%1)").arg(i));
        Label1[4 + i] = optionLabel(options, 4 + i, printLabels[i]);
        rows->addWidget(optPrint[i], 4 + i, 0, Qt::AlignRight);
        rows->addWidget(Label1[4 + i], 4 + i, 1);
    }
    chkStripN = new QCheckBox(options);
    chkStripN->setObjectName(QStringLiteral("chkStripN"));
    Label1[6] = optionLabel(options, 6, QStringLiteral("Ignore Block Numbers"));
    chkIgnoreWhite = new QCheckBox(options);
    chkIgnoreWhite->setObjectName(QStringLiteral("chkIgnoreWhite"));
    Label1[7] = optionLabel(options, 7, QStringLiteral("Ignore Spaces"));
    rows->addWidget(chkStripN, 6, 0, Qt::AlignRight);
    rows->addWidget(Label1[6], 6, 1);
    rows->addWidget(chkIgnoreWhite, 7, 0, Qt::AlignRight);
    rows->addWidget(Label1[7], 7, 1);
    txtResult = new QPlainTextEdit(options);
    txtResult->setObjectName(QStringLiteral("txtResult"));
    txtResult->hide();
    rows->setColumnStretch(2, 1);
    rows->setRowStretch(8, 1);
    for (int i = 0; i < 8; ++i)
        Label1[i]->installEventFilter(new LabelClicks(this, i));
    SSTab1->addTab(options, QStringLiteral("File Compare Settings"));
    // Connected after both tabs are in, because adding the first tab already changes the current
    // index, and picKey is only created further down.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) { picKey->setVisible(index == 0); });
    connect(SSTab1, &QTabWidget::tabBarClicked, this, [this] { cmdPrint->setEnabled(true); });

    picStatus = new QWidget(this);
    picStatus->setObjectName(QStringLiteral("picStatus"));
    picStatus->setMinimumHeight(375 / twipsPerPixel);
    auto* status = new QHBoxLayout(picStatus);
    status->setContentsMargins(2, 0, 2, 0);
    lblStat0 = new QLabel(QStringLiteral("Ready..."), picStatus);
    lblStat0->setObjectName(QStringLiteral("lblStat(0)"));
    status->addWidget(lblStat0, 1);
    picKey = new QWidget(picStatus);
    picKey->setObjectName(QStringLiteral("picKey"));
    auto* key = new QHBoxLayout(picKey);
    key->setContentsMargins(0, 0, 0, 0);
    // The progress bar takes the colour key's place while a run goes on.
    auto* keyOrProgress = new QStackedWidget(picKey);
    auto* lamps = new QWidget;
    auto* lampRow = new QHBoxLayout(lamps);
    lampRow->setContentsMargins(0, 0, 0, 0);
    lampRow->setSpacing(0);
    const QString keyCaptions[3] = {QStringLiteral("Identical"), QStringLiteral("Different"),
                                    QStringLiteral("Inserted")};
    for (int i = 0; i < 3; ++i) {
        LEDBreakout[i] = new QLabel(keyCaptions[i], lamps);
        LEDBreakout[i]->setObjectName(QStringLiteral("LEDBreakout(%1)").arg(i));
        LEDBreakout[i]->setAlignment(Qt::AlignCenter);
        LEDBreakout[i]->setMinimumWidth(70);
        lampRow->addWidget(LEDBreakout[i]);
    }
    // The colour key must be page 0 of the stack and the progress bar page 1, since showProgress()
    // switches by these numbers.
    keyOrProgress->addWidget(lamps);
    cmdLanguageSelect = new QPushButton(picKey);
    cmdLanguageSelect->setObjectName(QStringLiteral("cmdLanguageSelect"));
    cmdLanguageSelect->setToolTip(QStringLiteral("Edit the captions of this window"));
    cmdLanguageSelect->setFixedSize(14, 14);
    cmdLanguageSelect->setAutoDefault(false);
    cmdLanguageSelect->setFocusPolicy(Qt::NoFocus);
    cmdLanguageSelect->setStyleSheet(QStringLiteral("background-color: #1fa21f; border: 1px solid #136313;"));
    Picture2 = new QProgressBar;
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setRange(0, 100);
    Picture2->setTextVisible(false);
    keyOrProgress->addWidget(Picture2);
    key->addWidget(keyOrProgress);
    key->addWidget(cmdLanguageSelect);
    status->addWidget(picKey);
    Picture2->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addLayout(strip);
    layout->addWidget(SSTab1, 1);
    layout->addWidget(picStatus);
}

void frmFileCompare::loadSettings() {
    // cmdQuit_Click() recognises Quit by its caption, so the text kept here has to be the one the
    // button shows once applyLanguage() has run. That is the translated caption when language
    // support is on, and the built-in one otherwise.
    quitCaption_ = programState().useLanguageSupport > 0
                       ? GetLanguageX(QStringLiteral("Language-frmFileCompare"), QStringLiteral("cmdQuit"),
                                      QStringLiteral("&Quit"))
                       : QStringLiteral("&Quit");

    // Fallback in twips, 600 by 433 pixels. With a parent, the size of its window is the fallback
    // instead, multiplied by 15 here and divided again in resize(). A stored size goes before
    // either.
    QSize mainSize(9000, 6500);
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        mainSize = main->size() * twipsPerPixel;
    const auto twips = [](const QString& key, int fallback) {
        return wholeTextNumber(GetSettingX(settings, key, fallback)).value_or(fallback);
    };
    resize(int(twips(QStringLiteral("CFormW"), mainSize.width()) / twipsPerPixel),
           int(twips(QStringLiteral("CFormH"), mainSize.height()) / twipsPerPixel));

    txtResult->clear();
    cmbLines->addItems({QStringLiteral("250"), QStringLiteral("500"), QStringLiteral("1000"), QStringLiteral("2000"),
                        QStringLiteral("5000"), QStringLiteral("10000"), QStringLiteral("{Unlimited}")});
    // The setting holds the position in the list, not a number of lines, so the entries must keep
    // their order. Without a stored value it is 6, {Unlimited}. An unreadable or out-of-range
    // value leaves the box on its first entry, 250.
    const long long lines = wholeTextRounded(GetSettingX(settings, QStringLiteral("Lines"), 6)).value_or(-1);
    if (lines >= 0 && lines < cmbLines->count())
        cmbLines->setCurrentIndex(int(lines));
    const auto box = [](QCheckBox* check, const QString& key) {
        // A missing key means ticked; a stored value is taken as it is.
        const QString stored = GetSettingX(settings, key, QStringLiteral("True"));
        // A stored text that cannot be read as a truth value leaves the box as it was made,
        // unticked.
        if (const std::optional<bool> truth = wholeTextTruth(stored))
            check->setChecked(*truth);
    };
    box(chkStripN, QStringLiteral("StripN"));
    box(chkIgnoreWhite, QStringLiteral("StripWhite"));
    const long long printType = wholeTextRounded(GetSettingX(settings, QStringLiteral("PrintType"), 0)).value_or(-1);
    // Any other value ticks neither button. Printing and saving ask only for button 1, so that
    // state counts as printing the entire file.
    if (printType == 0 || printType == 1)
        optPrint[printType]->setChecked(true);
    // White, red and green, for unchanged, different and added blocks, with red in the lowest
    // byte.
    const std::uint32_t defaults[3] = {16777215u, 255u, 65280u};
    for (int i = 0; i < 3; ++i) {
        // The keys count from 1 and the colours from 0, so Block1 belongs to index 0. The mask
        // keeps the 24 colour bits of whatever number was stored.
        const QString stored = GetSettingX(settings, QStringLiteral("Block%1").arg(i + 1), defaults[i]);
        setBlockColour(i, std::uint32_t(leadingInteger(stored)) & 0xffffffu);
    }
    statusbar(QStringLiteral("Ready..."));
}

// The block colours are not among these values, because cmdPick_Click() stores a colour as soon as
// it is chosen. commit() has to follow the last value.
void frmFileCompare::saveSettings() {
    SettingsBatch batch;
    batch.SaveSettingX(settings, QStringLiteral("CFormW"), width() * twipsPerPixel);
    batch.SaveSettingX(settings, QStringLiteral("CFormH"), height() * twipsPerPixel);
    batch.SaveSettingX(settings, QStringLiteral("Lines"), cmbLines->currentIndex());
    batch.SaveSettingX(settings, QStringLiteral("StripN"), chkStripN->isChecked() ? 1 : 0);
    batch.SaveSettingX(settings, QStringLiteral("StripWhite"), chkIgnoreWhite->isChecked() ? 1 : 0);
    batch.SaveSettingX(settings, QStringLiteral("PrintType"), optPrint[1]->isChecked() ? 1 : 0);
    batch.commit();
}

// Keeps the stored colour, the button that picks it and the lamp in the colour key in step, so a
// colour should be changed through here and not in blockColours_ alone.
void frmFileCompare::setBlockColour(int index, std::uint32_t colour) {
    blockColours_[size_t(index)] = colour;
    const QString sheet = QStringLiteral("background-color: %1; color: black;").arg(colourName(colour));
    cmdPick[index]->setStyleSheet(sheet);
    LEDBreakout[index]->setStyleSheet(sheet);
}

void frmFileCompare::open(QWidget* parent, platform::EditControl* printControl) {
    frmFileCompare window(parent);
    window.setPrintControl(printControl);
    // Read before the window comes up, since comparePending() clears the mark.
    const bool compareNow = programState().dialogResult == QLatin1String("~");
    window.show();
    if (compareNow)
        window.comparePending();
    // The compare runs before exec() and the operator may quit during it. quitNow() has hidden the
    // window by then, and exec() would bring it up again.
    if (window.isVisible())
        window.exec();
}

void frmFileCompare::openComparing(QWidget* parent, const QString& original, const QString& modified,
                                   platform::EditControl* printControl) {
    // The paths travel through the settings, where comparePending() and the heading of a printout
    // read them, so they must be stored before open() is called.
    SaveSettingX(settings, QStringLiteral("FileCompare1"), original);
    SaveSettingX(settings, QStringLiteral("FileCompare2"), modified);
    programState().dialogResult = QStringLiteral("~");
    open(parent, printControl);
}

void frmFileCompare::comparePending() {
    // Lets the window paint itself before the work starts. Clicks are handled here too, which is
    // why quitting_ is looked at after each of the two yields.
    platform::yieldEventsNow();
    if (quitting_)
        return; // quit while it came up: nothing to compare for
    engine_.compareFiles[0] = GetSettingX(settings, QStringLiteral("FileCompare1"), QString());
    engine_.compareFiles[1] = GetSettingX(settings, QStringLiteral("FileCompare2"), QString());
    if (!FileExists(engine_.compareFiles[0]) || !FileExists(engine_.compareFiles[1])) {
        platform::prompts().message(QStringLiteral("Some Files Don't Exist!"), platform::Buttons::Ok,
                                    platform::Icon::Exclamation, platform::programTitle());
        return;
    }
    for (QString& file : engine_.compareFiles)
        file = getShortPath(file);
    // The mark is used up, so a later open() does not start a compare unless it is set again.
    programState().dialogResult.clear();
    platform::yieldEventsNow();
    if (!quitting_)
        engine_.runCompare();
}

void frmFileCompare::cmdCompare_Click() {
    engine_.cmdCompareClick();
}

// The picker answers through the program state and not through the result of exec(). Clearing the
// state first keeps a mark left from earlier from passing for a choice.
bool frmFileCompare::pickFiles() {
    programState().dialogResult.clear();
    frmGetFilesToCompare picker(this);
    picker.exec();
    return programState().dialogResult == QLatin1String("~");
}

void frmFileCompare::cmdUpdate_Click() {
    const QString original = engine_.compareFilePaths[0];
    const QString modified = engine_.compareFilePaths[1];
    const QString question = QStringLiteral("OK To Overwrite Original File '") + original + QStringLiteral("'\n\n") +
                             QStringLiteral("With The Modified File '") + modified + QStringLiteral("'");
    if (platform::prompts().message(question, platform::Buttons::YesNo, platform::Icon::Question,
                                    platform::programTitle()) != platform::Answer::Yes)
        return;
    if (!FileExists(original) || !FileExists(modified)) {
        platform::prompts().message(QStringLiteral("Some Files Don't Exist"), platform::Buttons::Ok,
                                    platform::Icon::Information, platform::programTitle());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const UpdateOutcome outcome = replaceOriginalByModified(original, modified);
    // Restored before the message comes up, so the operator does not answer it under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    platform::prompts().message(updateMessage(outcome), platform::Buttons::Ok, platform::Icon::Information,
                                platform::programTitle());
    cmdUpdate->setEnabled(outcome == UpdateOutcome::Succeeded);
}

void frmFileCompare::cmdPrint_Click() {
    // A Stop from an earlier run would otherwise end this one at its first check.
    printStopRequested_ = false;
    const CompareResult& result = engine_.result();
    // The button is enabled by a click on either tab, also before any compare.
    if (!hasComparison(result)) {
        statusbar(QStringLiteral("Nothing To Print: Compare Two Files First"));
        return;
    }
    const QString printFile = AddDirSep(platform::workFolder()) + QStringLiteral("~~tempprint~~.tmp");
    QFile::remove(printFile);
    // Turns Quit into Stop and locks the other controls, so that from here on a click can only
    // stop the run. The matching setRunning(false) further down is reached by all outcomes of the
    // writing.
    setRunning(true);
    setProgress(0);
    showProgress(true);
    platform::yieldEventsNow();

    PrintoutRequest request;
    request.wholeFile = !optPrint[1]->isChecked();
    request.title = platform::programTitle();
    request.original = GetSettingX(settings, QStringLiteral("FileCompare1"), QString());
    request.modified = GetSettingX(settings, QStringLiteral("FileCompare2"), QString());
    request.date = QLocale::system().toString(platform::clock().wallNow(), QLocale::ShortFormat);
    QString error;
    // The first callback is asked whether to stop. It yields before it answers, because a click on
    // Stop sets the flag only when events are handled. The second turns rows into percent: row 50
    // of 200 gives 25, and the lower limit of 1 avoids a division by zero for an empty result.
    const PrintFileOutcome outcome = writePrintFile(
        printFile, result, request,
        [this] {
            if (printStopRequested_)
                return true;
            platform::yieldEvents();
            return printStopRequested_;
        },
        [this](qsizetype row, qsizetype rows) { setProgress(int(row * 100 / std::max<qsizetype>(rows, 1))); }, &error);
    rememberTempFile(printFile);
    // Only a failure keeps the file from being printed. After a stop, the part written so far
    // still goes to the printer, and the status line says that it ends there.
    if (outcome == PrintFileOutcome::Failed) {
        // Nothing is printed from a print file that is not whole.
        statusbar(QStringLiteral("Cannot write the print file ") + printFile + QStringLiteral(": ") + error);
    } else if (printControl_) {
        // The columns line up only in a fixed-pitch face; "Courier New" is not on every system.
        QFont courier(QStringLiteral("Courier New"));
        const QString face = QFontInfo(courier).fixedPitch()
                                 ? QStringLiteral("Courier New")
                                 : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        printControl_->SetBackColor(16777215);
        printControl_->SetForeColor(0);
        printControl_->SetFontName(face);
        printControl_->SetFontSize(10);
        printControl_->SetAutoIndent(true);
        printControl_->LoadFromFile(printFile);
        platform::yieldEventsNow();
        printControl_->SetPrintJobName(platform::programTitle());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QString failure;
        // On failure the text may be left empty; the message then falls back to a general
        // sentence.
        const bool printed = printControl_->PrintText(&failure);
        QApplication::restoreOverrideCursor();
        // No printer, or a print file that cannot be written: the operator must not wait for paper.
        if (!printed)
            platform::prompts().message(failure.isEmpty() ? QStringLiteral("The print failed.") : failure,
                                        platform::Buttons::Ok, platform::Icon::Critical, platform::programTitle());
        else
            statusbar(printedWhere(printControl_->Printer()) +
                      (outcome == PrintFileOutcome::Stopped ? QStringLiteral(", Up To The Stop") : QString()));
    }
    setRunning(false);
    // setRunning(true) switched Update off and setRunning(false) does not switch it on again. A
    // comparison exists at this point, or the method would have returned at the top.
    cmdUpdate->setEnabled(true);
    showProgress(false);
    platform::yieldEventsNow();
}

// Steps through positions 0 to lastDifference and wraps at both ends. With lastDifference 4, Next
// goes from 4 to 0 and Prev from 0 to 4. The position is kept in the engine's result, so the next
// click goes on from there.
void frmFileCompare::cmdMove_Click(int index) {
    CompareResult& result = engine_.result();
    // The move buttons are enabled after a run even when it found no difference, so the empty list
    // has to be caught here.
    if (result.differences[0].isEmpty())
        return;
    switch (index) {
    case 0:
        result.currentDifference = 0;
        break;
    case 1:
        result.currentDifference = result.currentDifference <= 0 ? result.lastDifference : result.currentDifference - 1;
        break;
    case 2:
        result.currentDifference = result.currentDifference >= result.lastDifference ? 0 : result.currentDifference + 1;
        break;
    default:
        result.currentDifference = result.lastDifference;
        break;
    }
    click_lstDiff(result.currentDifference);
}

void frmFileCompare::click_lstDiff(int position) {
    const QStringList& list = engine_.result().differences[0];
    if (position < 0 || position >= list.size())
        return;
    const QString& entry = list[position];
    // An entry starts with a row number and a comma: one that begins with "37," brings row 37 to
    // the top. An entry without a comma is passed over.
    const qsizetype comma = entry.indexOf(QLatin1Char(','));
    if (comma < 0)
        return;
    // Only the left grid is moved; the coupled scroll bars take the right one along.
    setTopRow(0, int(leadingInteger(entry.left(comma))));
}

// Rows count from 1 here and the scroll bar from 0, so a bar at 36 means that row 37 is on top.
// setTopRow() converts the other way.
int frmFileCompare::topRow(int grid) const {
    return flxFile[grid]->verticalScrollBar()->value() + 1;
}

void frmFileCompare::setTopRow(int grid, int row) {
    // The scroll bar counts rows below the header from 0; a row past the end shows the last page. The view
    // lays its rows out late after a new result: it does so now, so the bar knows its range.
    flxFile[grid]->doItemsLayout();
    // Row 37 sets the bar to 36; 0 and negative rows are taken as row 1.
    flxFile[grid]->verticalScrollBar()->setValue(std::max(row, 1) - 1);
}

// The caption decides what a click does, so whatever changes the button's text has to keep
// quitCaption_ or stopCaption in step. With any other text the click has no effect.
void frmFileCompare::cmdQuit_Click() {
    if (cmdQuit->text() == quitCaption_) {
        quitNow();
    } else if (cmdQuit->text() == stopCaption) {
        // The button does not know whether a compare or a print is running, so both are told to
        // stop. Neither ends at once: each sees the request at its next check.
        engine_.requestStop();
        printStopRequested_ = true;
        // Quit is back right away, so a second click leaves the window without waiting for the run
        // to wind down.
        cmdQuit->setText(quitCaption_);
        cmdQuit->setIcon(platform::commandIcon(QStringLiteral("application-exit"), QStyle::SP_DialogCloseButton));
        platform::yieldEventsNow();
    }
}

// The window is hidden first, so it is gone from the screen while the settings are written.
// quitting_ has to be true before done(), because closeEvent() refuses any close event that
// arrives without it.
void frmFileCompare::quitNow() {
    hide();
    platform::yieldEventsNow();
    saveSettings();
    quitting_ = true;
    done(QDialog::Rejected);
}

// Esc does what the button does at that moment: it stops a run, or quits when none is going on.
// The base class is left out, as it would close the window in the middle of a run.
void frmFileCompare::reject() {
    cmdQuit_Click();
}

void frmFileCompare::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed once its layout has given it its final size.
    if (!event->spontaneous())
        platform::centreOnOwner(this, parentWidget());
}

void frmFileCompare::closeEvent(QCloseEvent* event) {
    // Only Quit closes the window; a close from outside goes the same way.
    if (quitting_) {
        event->accept();
        return;
    }
    // During a run the click only stops it and the window stays open. Otherwise quitNow() ends the
    // dialog.
    event->ignore();
    cmdQuit_Click();
}

void frmFileCompare::cmdPick_Click(int index) {
    const std::optional<std::uint32_t> chosen = platform::prompts().chooseColour(blockColours_[size_t(index)], {});
    // No value means that the choice was cancelled; the colour and its setting stay as they were.
    if (!chosen)
        return;
    setBlockColour(index, *chosen & 0xffffffu);
    SaveSettingX(settings, QStringLiteral("Block%1").arg(index + 1), qint64(*chosen & 0xffffffu));
}

// Gives the option labels the effect of clicking their button or box, which were made without a
// caption of their own. The labels of the line limit and the colours do nothing.
void frmFileCompare::Label1_Click(int index) {
    if (index == 4 || index == 5)
        optPrint[index - 4]->setChecked(true);
    else if (index == 6)
        chkStripN->setChecked(!chkStripN->isChecked());
    else if (index == 7)
        chkIgnoreWhite->setChecked(!chkIgnoreWhite->isChecked());
}

void frmFileCompare::statusbar(const QString& text) {
    lblStat0->setText(QLatin1Char(' ') + text);
    // Lets the new text appear during a long run. It also means that other handlers can run inside
    // this call, so a caller must not count on unchanged state afterwards.
    platform::yieldEvents();
}

void frmFileCompare::editCaptions() {
    editFormCaptions(this);
    // Without this, a renamed Quit button would no longer be recognised by cmdQuit_Click(), and
    // setRunning(false) would put the old caption back.
    quitCaption_ = cmdQuit->text();
}

std::array<std::uint32_t, 3> frmFileCompare::compareColours() {
    return blockColours_;
}

bool frmFileCompare::stripBlockNumbers() {
    return chkStripN->isChecked();
}

bool frmFileCompare::ignoreSpaces() {
    return chkIgnoreWhite->isChecked();
}

// This is the position in the list, 0 for 250 up to 6 for {Unlimited}, and not a number of lines.
int frmFileCompare::linesEntry() {
    return cmbLines->currentIndex();
}

// Used by printing as well as for a compare. Quit is the one button of the strip that stays
// enabled throughout, as Stop. Whether Update is allowed after a run is left to the caller, so the
// end of a run does not enable it.
void frmFileCompare::setRunning(bool running) {
    cmdQuit->setText(running ? stopCaption : quitCaption_);
    cmdQuit->setIcon(running ? platform::commandIcon(QStringLiteral("process-stop"), QStyle::SP_BrowserStop)
                             : platform::commandIcon(QStringLiteral("application-exit"), QStyle::SP_DialogCloseButton));
    cmdCompare->setEnabled(!running);
    if (running)
        cmdUpdate->setEnabled(false);
    cmdPrint->setEnabled(!running);
    for (QPushButton* move : cmdMove)
        move->setEnabled(!running);
    // Keeps the options and the current tab from changing under a run; the progress bar lies in
    // picKey, which is shown only with the first tab.
    SSTab1->setEnabled(!running);
}

void frmFileCompare::setUpdateEnabled(bool enabled) {
    cmdUpdate->setEnabled(enabled);
}

void frmFileCompare::showProgress(bool shown) {
    // Adding the bar to the stack made the stack its parent, and the cast relies on that. Putting
    // the bar into another container would break it.
    auto* stack = static_cast<QStackedWidget*>(Picture2->parentWidget());
    stack->setCurrentIndex(shown ? 1 : 0);
    Picture2->setVisible(shown);
}

void frmFileCompare::setProgress(int percent) {
    Picture2->setValue(std::clamp(percent, 0, 100));
}

void frmFileCompare::setGridsDrawing(bool on) {
    for (int i = 0; i < 2; ++i) {
        // The model is switched before the layout is done, so that the grid lays out the rows the
        // model now shows.
        models_[i]->setShowing(on);
        if (on)
            flxFile[i]->doItemsLayout();
    }
}

void frmFileCompare::resultReady(const QString& original, const QString& modified) {
    flxFile[0]->setToolTip(original);
    flxFile[1]->setToolTip(modified);
    // The first difference is shown at once, as when the list's first entry is selected.
    click_lstDiff(0);
}

void frmFileCompare::keyPressEvent(QKeyEvent* event) {
    // The help key is forwarded first; the base class then still gets the event and turns Esc into
    // reject().
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

void frmFileCompare::mouseDoubleClickEvent(QMouseEvent* event) {
    editCaptions();
    QDialog::mouseDoubleClickEvent(event);
}

} // namespace lumvo::compare
