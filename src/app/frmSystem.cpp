// The global settings dialog: its load, Ok (applyColours), the font and colour choosers, the label clicks
// and the Backup page. The controls are built in frmSystemPages.cpp.
#include "app/frmSystem.h"

#include "app/LineLamps.h"
#include "app/SettingsBackup.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/modText.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/DialogParts.h"
#include "foundation/ui/modLanguage.h"
#include "foundation/ui/modRegStuff.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/frmDefaultDir.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/ui/EditControl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <array>

namespace lumvo {

using namespace dialog;

namespace {

const QString section = QStringLiteral("Settings");

// Binds the dialog's reads to the section that applyColours writes, so load and Ok use the same
// place.
QString setting(const QString& key, const QString& defaultValue) {
    return GetSettingX(section, key, defaultValue);
}

// A stored number read as a whole (the load skips a step whose value does not read).
std::optional<long long> number(const QString& text) {
    return wholeTextRounded(text);
}

// Text that does not read as a number, or an index past the last button, leaves the group as it
// was. With three buttons, "2" checks the third and "3" checks none. The array is taken by
// reference so that N comes from its declaration.
template <size_t N> void selectOption(QRadioButton* (&options)[N], const QString& stored) {
    const auto index = number(stored);
    if (index && *index >= 0 && *index < static_cast<long long>(N))
        options[*index]->setChecked(true);
}

// An empty result means no button is checked. applyColours then leaves both the stored value and
// the program state for that group alone.
template <size_t N> std::optional<int> selectedOption(QRadioButton* (&options)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (options[i]->isChecked())
            return int(i);
    return std::nullopt;
}

// Both ends are included. For 0 to 10 the position equals the number, but for 1 to 500 it is one
// less, which the header and trailer code has to allow for.
void fillNumbers(QComboBox* list, int first, int last) {
    for (int i = first; i <= last; ++i)
        list->addItem(QString::number(i));
}

// An unreadable or out-of-range index clears the selection, so the list shows blank instead of a
// value that was not stored.
void selectIndex(QComboBox* list, std::optional<long long> index) {
    if (index && *index >= 0 && *index < list->count())
        list->setCurrentIndex(int(*index));
    else
        list->setCurrentIndex(-1);
}

// The lowest byte is red, then green, then blue. The value 65280 is 0x00FF00, giving red 0, green
// 255, blue 0.
QColor shownColour(int value) {
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

} // namespace

frmSystem::frmSystem(SystemDialogLinks links, QWidget* parent) : QDialog(parent), links_(std::move(links)) {
    setObjectName(QStringLiteral("frmSystem"));
    setWindowTitle(QStringLiteral("Global Program Settings"));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // A caller may supply its own width function. Filling in a default here lets applyColours call
    // it without testing for an empty one, which would throw.
    if (!links_.screenWidth)
        links_.screenWidth = [] {
            QScreen* screen = QGuiApplication::primaryScreen();
            return screen ? screen->geometry().width() : 1024;
        };
    // The order matters: the controls must exist before signals are connected, and Form_Load
    // relies on the margin list's handler being connected when it selects the stored margin.
    buildControls();
    wireHandlers();
    wireCaptionEditing();
    Form_Load();
    // As large as the pages ask, within the screen; a page taller than that scrolls.
    dialog::fitToScreen(this);
}

frmSystem::~frmSystem() = default;

void frmSystem::wireHandlers() {
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // The index is captured by value, so each button keeps its own number after the loop has moved
    // on.
    for (int i = 0; i < 6; ++i)
        connect(cmdColorPicker1[i], &QPushButton::clicked, this, [this, i] { cmdColorPicker1_Click(i); });
    for (int i = 0; i < 26; ++i)
        connect(cmdpickColourBlock[i], &QPushButton::clicked, this, [this, i] { cmdpickColourBlock_Click(i); });
    // clicked is emitted for a user's click or click(), not for setChecked(). Form_Load therefore
    // calls these two handlers itself after setting the boxes.
    connect(chkColourize, &QCheckBox::clicked, this, [this] { chkColourize_Click(); });
    connect(chkLanguage, &QCheckBox::clicked, this, [this] { chkLanguage_Click(); });
    connect(cmbLeftMargin, &QComboBox::currentIndexChanged, this, [this] { cmbLeftMargin_Click(); });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 0)
            Command2->setFocus();
    });
    // Qt reports -1 for a double click on the bar beside the tabs, where there is no caption to
    // edit.
    connect(SSTab1, &QTabWidget::tabBarDoubleClicked, this, [this](int tab) {
        if (tab >= 0)
            editTabCaption(this, SSTab1, tab);
    });
    for (int i = 0; i < 2; ++i)
        connect(cmdBackup[i], &QPushButton::clicked, this, [this, i] { cmdBackup_Click(i); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    File1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(File1, &QListWidget::customContextMenuRequested, this, [this] { File1_RightClick(); });

    // A QLabel has no clicked signal, so eventFilter watches for the mouse release. The loop below
    // reaches these labels again, but Qt then just moves the filter to the front, so a click is
    // not handled twice.
    for (QLabel* l : Label1)
        l->installEventFilter(this);
    // Every key reaches the window first: F1 opens its help.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void frmSystem::wireCaptionEditing() {
    for (QGroupBox* f : {Frame2, Frame3, Frame4, Frame5, Frame6, Frame7, Frame8[0], Frame8[1], Frame9, Frame10, Frame11,
                         Frame12, Frame13, Frame15, Frame16})
        editCaptionOn(f, CaptionTrigger::DoubleClick);
    for (QLabel* l : Label1)
        editCaptionOn(l, CaptionTrigger::DoubleClick);
    editCaptionOn(Label5, CaptionTrigger::DoubleClick);
    // Some places in Label2 may be null, unlike Label1, which is used without a test.
    for (QLabel* l : Label2)
        if (l)
            editCaptionOn(l, CaptionTrigger::Click);
    for (QRadioButton* o : optDNC)
        editCaptionOn(o, CaptionTrigger::DoubleClick);
    for (QRadioButton* o : optMinimizeSend)
        editCaptionOn(o, CaptionTrigger::DoubleClick);
    for (QRadioButton* o : optBrowse)
        editCaptionOn(o, CaptionTrigger::DoubleClick);
}

bool frmSystem::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        restoreMousePointer();
    return QDialog::event(e);
}

bool frmSystem::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        // A key the focused control does not take travels on to its parents: the window sees it once.
        if (!keyInFlight_) {
            keyInFlight_ = true;
            QTimer::singleShot(0, this, [this] { keyInFlight_ = false; });
            forwardHelpKey(objectName(), *static_cast<QKeyEvent*>(e));
        }
        // Returning false lets the key go on to the control; the filter merely looks at it.
        return false;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        // The position in Label1 is what ties a caption to its control, through the table in
        // Label1_Click. The release is passed on too, so other handling of the label still takes
        // place.
        for (int i = 0; i < 22; ++i)
            if (watched == Label1[i]) {
                Label1_Click(i);
                return false;
            }
    }
    return QDialog::eventFilter(watched, e);
}

// ---- load ----

void frmSystem::Form_Load() {
    ProgramState& st = programState();

    // The picture of backup names; characters a file name cannot hold are named once each and replaced.
    QStringList bad;
    // The cleaned format is kept in the dialog before setBackupTip is called. Characters that had
    // to be replaced come back in the list and are reported one message at a time.
    backupFormat_ = cleanBackupFormat(setting(QStringLiteral("BackupFormat"), defaultBackupFormat), &bad);
    for (const QString& c : bad)
        platform::prompts().message(c + QStringLiteral(" is invalid filename character - can't use any of these ") +
                                        invalidBackupCharacters,
                                    platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
    setBackupTip();

    // The order must match cmdColorPicker1 and the globals array in applyColours; swapping two
    // entries in one place would save a colour under another role.
    const QString colours[] = {st.buttonBackColor, st.buttonRollColor,   st.editorBackColor,
                               st.editorForeColor, st.terminalBackColor, st.terminalForeColor};
    // Text that is not a number leaves the button without a colour, and Ok then keeps the existing
    // global value.
    for (int i = 0; i < 6; ++i)
        if (const auto c = number(colours[i]))
            setColour(cmdColorPicker1[i], int(*c));

    Text1[0]->setText(setting(QStringLiteral("FontName"), QString()));
    Text1[1]->setText(setting(QStringLiteral("FontSize"), QString()));
    chkBold->setChecked(wholeTextTruth(setting(QStringLiteral("FontBold"), QString())).value_or(false));

    // Keys count from 1 and buttons from 0, so Colour1 belongs to button 0 and Colour26 to button
    // 25. A missing key shows 65280, pure green.
    for (int i = 1; i <= 26; ++i)
        if (const auto c = number(setting(QStringLiteral("Colour%1").arg(i), QStringLiteral("65280"))))
            setColour(cmdpickColourBlock[i - 1], int(*c));

    fillNumbers(cmbLeftMargin, 0, 10);
    const QString margin = setting(QStringLiteral("PadLeftMargin"), QStringLiteral("0"));
    // Numbers start at 0 in this list, so the stored margin is also its position: "3" selects the
    // entry 3. The program state takes the stored text as it stands, even when it selects nothing.
    selectIndex(cmbLeftMargin, number(margin));
    st.padLeftMargin = margin;

    chkColourize->setChecked(st.colourizeBlocks);
    // Setting the box emitted no click, so the handler is run here to bring the frame and swatches
    // into line with it.
    chkColourize_Click();

    selectOption(optDNC, st.dncStatusStyle);
    // A missing key counts as 1. Text that does not read is handed on as -1, so setCheckValue is
    // still called and the step is not skipped.
    setCheckValue(chkStatusBar[0], number(setting(QStringLiteral("ShowCNCStatus"), QStringLiteral("1"))).value_or(-1));
    setCheckValue(chkStatusBar[1],
                  number(setting(QStringLiteral("ShowBreakoutLights"), QStringLiteral("1"))).value_or(-1));
    selectOption(optMinimizeSend, setting(QStringLiteral("MinimizeOnSend"), QStringLiteral("0")));
    selectOption(optBrowse, QString::number(st.folderBrowserType));

    setCheckValue(chkLanguage, number(setting(QStringLiteral("UseLanguageSupport"), QStringLiteral("0"))).value_or(-1));

    cmbDNCScroll->addItems({QStringLiteral("Before"), QStringLiteral("After")});
    selectIndex(cmbDNCScroll, number(setting(QStringLiteral("DNCScroll"), QStringLiteral("0"))));

    setCheckValue(chkPrintHeader, number(setting(QStringLiteral("PrintHeader"), QStringLiteral("0"))).value_or(-1));
    setCheckValue(chkWarnNulls, number(setting(QStringLiteral("WarnNulls"), QStringLiteral("0"))).value_or(-1));

    // Read with the main window's default, so the list shows what transfers do: no key means files are locked.
    Combo1->addItems({QStringLiteral("{Lock Files}"), QStringLiteral("{Don't Lock Files}")});
    selectIndex(Combo1, number(setting(QStringLiteral("LockFiles"), QStringLiteral("0"))));
    // A missing key gives position 0, which locks files. A stored value outside the two entries,
    // such as 7, leaves the list blank and ends here as "{Don't Lock Files}".
    if (Combo1->currentIndex() != 0 && Combo1->currentIndex() != 1)
        Combo1->setCurrentIndex(1);

    seedFileList();
    applyCaptions(this);
    // The caption button follows the box, whatever the program-wide switch says.
    chkLanguage_Click();

    for (int i = 0; i < 2; ++i) {
        fillNumbers(cmbHdFt[i], 1, 500);
        // The program state holds the number itself, one more than its position: 10 selects
        // position 9. A value of 0 becomes -1 and shows as no selection, which Ok turns back into
        // 0.
        selectIndex(cmbHdFt[i], st.pageHeaderFooter[i] - 1);
    }
    SSTab1->setCurrentIndex(0);
}

// ---- Ok ----

void frmSystem::applyColours() {
    // Carries out the whole of Ok, not just the colours: the program state and open windows are
    // updated along the way, while stored values are gathered in one batch and committed at the
    // end.
    ProgramState& st = programState();
    // These pointers stand in the same order as the colours array in Form_Load, so the button with
    // index i updates the value it was loaded from.
    QString* globals[] = {&st.buttonBackColor, &st.buttonRollColor,   &st.editorBackColor,
                          &st.editorForeColor, &st.terminalBackColor, &st.terminalForeColor};
    for (int i = 0; i < 6; ++i)
        if (const auto c = colourOf(cmdColorPicker1[i]))
            *globals[i] = QString::number(*c);

    // The editor controls of open windows only: a closed slot has no window to repaint.
    QList<platform::EditControl*> open;
    if (links_.terminal) {
        // Without an editor collection there is one slot to look at, index 0 of the terminal's
        // editor controls.
        const int count = links_.editors ? int(links_.editors->editorSlots().size()) : 1;
        for (int i = 0; i < count; ++i) {
            if (links_.editors && links_.editors->editorSlots().at(i).closed)
                continue;
            // value() returns null for a slot without a control, so the list called open holds
            // usable pointers only.
            if (platform::EditControl* editor = links_.terminal->controls().txtTerm.value(i))
                open << editor;
        }
    }
    const auto back = number(st.editorBackColor);
    const auto fore = number(st.editorForeColor);
    // The two colours are applied independently: one that does not read as a number leaves that
    // colour of the editors unchanged.
    for (platform::EditControl* editor : open) {
        if (back)
            editor->SetBackColor(int(*back));
        if (fore)
            editor->SetForeColor(int(*fore));
    }
    QPlainTextEdit* debugBox = links_.terminal ? links_.terminal->controls().textboxTerm : nullptr;
    if (debugBox) {
        // The current palette is copied, altered and set back, so its other colour roles keep
        // their values.
        QPalette palette = debugBox->palette();
        if (const auto c = number(st.terminalBackColor))
            palette.setColor(QPalette::Base, shownColour(int(*c)));
        if (const auto c = number(st.terminalForeColor))
            palette.setColor(QPalette::Text, shownColour(int(*c)));
        debugBox->setPalette(palette);
    }

    // Later stored values must be added before commit() at the end. A new setting saved after that
    // point would miss the batch and its failure warning.
    SettingsBatch batch;
    const QString fontName = Text1[0]->text();
    // The field may hold a fractional size put there by the font chooser. The size applied to the
    // windows below is a whole number of points.
    const QString fontSize = integerPart(Text1[1]->text());
    const bool bold = chkBold->isChecked();
    batch.SaveSettingX(section, QStringLiteral("FontName"), fontName);
    batch.SaveSettingX(section, QStringLiteral("FontSize"), fontSize);
    batch.SaveSettingX(section, QStringLiteral("FontBold"), bold);
    // A size that is not a number leaves the size as it was.
    const auto size = number(fontSize);
    for (platform::EditControl* editor : open) {
        editor->SetFontName(fontName);
        // Zero and negative sizes are passed over as well, since a font needs a point size above
        // zero.
        if (size && *size > 0)
            editor->SetFontSize(int(*size));
        editor->SetFontBold(bold);
    }
    if (debugBox) {
        QFont font = debugBox->font();
        font.setFamily(fontName);
        if (size && *size > 0)
            font.setPointSize(int(*size));
        font.setBold(bold);
        debugBox->setFont(font);
    }

    for (int i = 1; i <= 26; ++i) {
        const auto c = colourOf(cmdpickColourBlock[i - 1]);
        // A swatch without a colour keeps both its stored value and its place in blockColours.
        if (!c)
            continue;
        batch.SaveSettingX(section, QStringLiteral("Colour%1").arg(i), *c);
        // Blocks are indexed 1 to 26, so 27 places are needed and this loop leaves place 0 alone.
        // With an empty list the first coloured block triggers the resize, and later ones find it
        // large enough.
        if (st.blockColours.size() <= i)
            st.blockColours.resize(27);
        st.blockColours[i] = *c;
    }
    const bool colourize = chkColourize->isChecked();
    batch.SaveSettingX(section, QStringLiteral("ColourizeBlocks"), colourize);
    st.colourizeBlocks = colourize;
    batch.SaveSettingX(section, QStringLiteral("PadLeftMargin"), cmbLeftMargin->currentIndex());
    st.padLeftMargin = QString::number(cmbLeftMargin->currentIndex());
    // The style is kept as text in the program state because Form_Load passes it to selectOption,
    // which parses it.
    if (const auto style = selectedOption(optDNC)) {
        batch.SaveSettingX(section, QStringLiteral("DNCStatus"), *style);
        st.dncStatusStyle = QString::number(*style);
    }
    batch.SaveSettingX(section, QStringLiteral("ShowCNCStatus"), checkValue(chkStatusBar[0]));
    batch.SaveSettingX(section, QStringLiteral("ShowBreakoutLights"), checkValue(chkStatusBar[1]));
    st.showCncStatus = QString::number(checkValue(chkStatusBar[0]));
    st.showBreakoutLights = QString::number(checkValue(chkStatusBar[1]));
    // A narrow screen has no room for the lamps: they stay as they are.
    if (links_.terminal && links_.terminal->controls().lamps && links_.screenWidth() > 640)
        for (int i = 0; i < 8; ++i)
            links_.terminal->controls().lamps->lamp(i)->setVisible(checkValue(chkStatusBar[1]) > 0);
    // The lamps above change for screens wider than 640 pixels; 640 itself counts as narrow. The
    // choice handled here goes to the store alone, with no copy updated in the program state.
    if (const auto minimize = selectedOption(optMinimizeSend))
        batch.SaveSettingX(section, QStringLiteral("MinimizeOnSend"), *minimize);
    // The stored key is named differently from the folderBrowserType field it feeds, so a search
    // for one does not find the other.
    if (const auto browse = selectedOption(optBrowse)) {
        batch.SaveSettingX(section, QStringLiteral("shellDialogType"), *browse);
        st.folderBrowserType = *browse;
    }
    batch.SaveSettingX(section, QStringLiteral("UseLanguageSupport"), checkValue(chkLanguage));
    st.useLanguageSupport = checkValue(chkLanguage);
    // The menu entry follows the box at once, without a restart. Its lookup gives null when no
    // such entry is registered, which is then passed over.
    if (links_.terminal)
        if (QAction* item = links_.terminal->controls().menuItems.value(QStringLiteral("mnuLanguage")))
            item->setEnabled(st.useLanguageSupport > 0);
    // As with MinimizeOnSend, the program state gets no copy of DNCScroll, PrintHeader or
    // WarnNulls here; code that needs the new value has to read it from the store.
    batch.SaveSettingX(section, QStringLiteral("DNCScroll"), cmbDNCScroll->currentIndex());
    batch.SaveSettingX(section, QStringLiteral("PrintHeader"), checkValue(chkPrintHeader));
    // The clamp turns a blank list, position -1, into 0, which means lock.
    const int lock = std::clamp(Combo1->currentIndex(), 0, 1);
    batch.SaveSettingX(section, QStringLiteral("LockFiles"), lock);
    batch.SaveSettingX(section, QStringLiteral("WarnNulls"), checkValue(chkWarnNulls));
    // The stored value and the program state run opposite ways: locking is 0 in the store but -1
    // here, and not locking is 1 in the store but 0 here. Code must not copy one to the other
    // directly.
    st.lockFiles = lock == 0 ? -1 : 0;
    // The store gets the position and the program state the number shown. Choosing 10 saves 9 and
    // sets 10, so anything reading these keys has to add 1.
    batch.SaveSettingX(section, QStringLiteral("PadHeader"), cmbHdFt[0]->currentIndex());
    batch.SaveSettingX(section, QStringLiteral("PadTrailer"), cmbHdFt[1]->currentIndex());
    st.pageHeaderFooter[0] = cmbHdFt[0]->currentIndex() + 1;
    st.pageHeaderFooter[1] = cmbHdFt[1]->currentIndex() + 1;
    if (!batch.commit())
        warnSettingsNotWritten(); // the choices still apply until the program ends
}

void frmSystem::Command1_Click(int index) {
    // Settings are applied before accept(), so a caller that sees the dialog accepted already
    // finds the new values in the program state.
    if (index == 0) {
        applyColours();
        accept();
    } else {
        reject();
    }
}

// ---- choosers ----

void frmSystem::Command2_Click() {
    platform::EditControl* current = nullptr;
    // The current editor window is used when there is an editor collection, otherwise slot 0. A
    // null result is allowed and limits the change to the dialog's own fields.
    if (links_.terminal)
        current = links_.terminal->controls().txtTerm.value(links_.editors ? links_.editors->currentWindow() : 0);
    platform::FontChoice preset{Text1[0]->text(), wholeTextNumber(Text1[1]->text()).value_or(0), chkBold->isChecked()};
    // The window's real font takes precedence over the fields, so typed but unapplied values in
    // them are replaced after the chooser closes.
    if (current)
        preset = {current->FontName(), current->FontSizeF(), current->FontBold()};
    // A cancelled chooser leaves its preset: the fields then show the current window's font.
    const platform::FontChoice chosen = platform::prompts().chooseFont(preset).value_or(preset);
    Text1[0]->setText(chosen.name);
    Text1[1]->setText(QString::number(chosen.size));
    chkBold->setChecked(chosen.bold);
    if (current) {
        // The font takes effect in the current window straight away, before Ok; the other open
        // windows follow in applyColours. Italic is switched off because the dialog has no field
        // for it and stores none.
        current->SetFontItalic(false);
        current->SetFontName(chosen.name);
        current->SetFontBold(chosen.bold);
        current->SetFontSizeF(chosen.size);
        if (links_.terminal)
            if (QWidget* list = links_.terminal->findChild<QWidget*>(QStringLiteral("lstIntellisense"))) {
                // The completion list takes the size read back from the editor, so the two stay in
                // step, while its own font family is kept.
                QFont font = list->font();
                font.setPointSizeF(current->FontSizeF());
                list->setFont(font);
            }
    }
    activateWindow();
    Command2->setFocus();
}

void frmSystem::cmdColorPicker1_Click(int index) {
    // An empty answer leaves the swatch as it was. A chosen colour is held on the button until Ok
    // copies it to the program state.
    if (const auto c = platform::prompts().chooseColour(0))
        setColour(cmdColorPicker1[index], int(*c));
}

void frmSystem::cmdpickColourBlock_Click(int index) {
    if (const auto c = platform::prompts().chooseColour(0))
        setColour(cmdpickColourBlock[index], int(*c));
}

void frmSystem::setColour(QPushButton* button, std::optional<int> colour) {
    if (!colour) {
        // Setting an invalid QVariant removes the dynamic property, and colourOf then reports that
        // the button has no colour.
        button->setProperty("colour", QVariant());
        button->setStyleSheet(QString());
        return;
    }
    // The property is the value that Ok saves; the style sheet below is display only. Changing the
    // style sheet alone would show a colour that is never stored.
    button->setProperty("colour", *colour);
    // A swatch that cannot be chosen shows its colour faded behind a light border, as other disabled controls do.
    const QColor shown = shownColour(*colour);
    // One part of the colour is mixed with two parts of 224. Green (0, 255, 0) becomes (149, 234,
    // 149): (0 + 448) / 3 is 149 and (255 + 448) / 3 is 234, both rounded down.
    const QColor faded((shown.red() + 2 * 224) / 3, (shown.green() + 2 * 224) / 3, (shown.blue() + 2 * 224) / 3);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #404040; }"
                                         "QPushButton:disabled { background-color: %2; border: 1px dashed #a0a0a0; }")
                              .arg(shown.name(), faded.name()));
}

std::optional<int> frmSystem::colourOf(const QPushButton* button) const {
    const QVariant v = button->property("colour");
    // An absent property is different from colour 0, which is black and a valid choice, so the
    // test is for validity and not for zero.
    if (!v.isValid())
        return std::nullopt;
    return v.toInt();
}

// ---- small handlers ----

void frmSystem::chkColourize_Click() {
    Frame5->setEnabled(chkColourize->isChecked());
    // isEnabled() also takes the frame's parents into account, so the swatches are disabled as
    // well when something around the frame is.
    for (QPushButton* b : cmdpickColourBlock)
        b->setEnabled(Frame5->isEnabled());
}

void frmSystem::chkLanguage_Click() {
    // This shows or hides the button in the dialog alone; the program-wide switch and the menu
    // entry change on Ok.
    cmdLanguageSelect->setVisible(chkLanguage->isChecked());
}

void frmSystem::cmbLeftMargin_Click() {
    // With nothing selected the caption keeps its earlier text. Choosing 3 gives "Pad Left Margin
    // With 3 Space(s)".
    if (cmbLeftMargin->currentIndex() >= 0)
        Label1[2]->setText(QStringLiteral("Pad Left Margin With ") + cmbLeftMargin->currentText() +
                           QStringLiteral(" Space(s)"));
}

void frmSystem::Label1_Click(int index) {
    // Places are positions in Label1, and a null means that label has no check box. A label moved
    // or added there needs this table and the ranges below adjusted to match.
    QCheckBox* toggles[22] = {};
    toggles[3] = chkWarnNulls;
    toggles[5] = chkBold;
    toggles[6] = chkStatusBar[0];
    toggles[7] = chkStatusBar[1];
    toggles[8] = chkColourize;
    toggles[19] = chkLanguage;
    toggles[21] = chkPrintHeader;
    if (index >= 0 && index < 22 && toggles[index]) {
        // The box's own click handler runs, as for a click on the box.
        toggleCheckBox(toggles[index]);
        // Of the boxes in the table, these two are the ones wireHandlers gives a click handler, so
        // they alone need a call here.
        if (toggles[index] == chkColourize)
            chkColourize_Click();
        else if (toggles[index] == chkLanguage)
            chkLanguage_Click();
    } else if (index >= 9 && index <= 12) {
        // Label 9 belongs to the first button and label 12 to the fourth, so label 11 presses
        // optDNC[2]. click() acts like the user's own press and does nothing on a disabled button.
        optDNC[index - 9]->click();
    } else if (index >= 13 && index <= 15) {
        optMinimizeSend[index - 13]->click();
    } else if (index == 16 || index == 17) {
        optBrowse[index - 16]->click();
    }
    // Reached for labels without a control as well, since none of the branches above returns.
    platform::sleepWithEvents(25);
}

} // namespace lumvo
