// The global settings dialog's controls, page by page in their control order.
#include "app/frmSystem.h"

#include "foundation/ui/DialogParts.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumvo {

using namespace dialog;

namespace {

// Builds the object name of one control in an array: "Label1" and 3 give "Label1(3)".
QString indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// A box or option button followed by its own label, as one row.
QHBoxLayout* withLabel(QWidget* box, QLabel* label) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(box);
    // The stretch of 1 gives spare width to the label, which keeps the box and its caption close
    // together.
    row->addWidget(label, 1);
    return row;
}

// The button has no text of its own; withLabel() sets the caption beside it. Qt makes option
// buttons with the same parent exclude each other, so the parent must be the frame of just one
// group.
QRadioButton* option(const QString& name, QWidget* parent) {
    auto* o = new QRadioButton(parent);
    o->setObjectName(name);
    return o;
}

// Made without a caption, as the button stands for a colour; the minimum size keeps it visible
// although it has no text to give it a width.
QPushButton* colourButton(const QString& name, QWidget* parent) {
    auto* b = button(name, QString(), parent);
    b->setMinimumSize(48, 24);
    return b;
}

} // namespace

// Creates the shared parts first, then the five pages, then the outer layout. The Label1 array has
// to be filled before a page builder runs, because the builders set texts on those labels without
// a null check.
void frmSystem::buildControls() {
    cmdLanguageSelect = languageSelectButton(this);
    // Both buttons report to Command1_Click with their index: 0 is Ok, 1 is Cancel.
    makeCommand1(this, Command1, QStringLiteral("&Ok"), QStringLiteral("&Cancel"),
                 [this](int i) { Command1_Click(i); });
    // As the default button, Ok also answers the Enter key in the dialog.
    Command1[0]->setDefault(true);

    // The captions start empty, and the page builders fill in the 22 of them between them. Their
    // numbers do not follow the page order, so a new caption needs an index that no builder
    // already uses.
    for (int i = 0; i < 22; ++i)
        Label1[i] = label(indexed("Label1", i), QString());

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The tag lists the page names in tab order, separately from the tab captions; the third page
    // is worded differently in the two.
    SSTab1->setProperty("Tag", QStringLiteral("Preferences,Color Scheme,Colorized Block Display,Backup,More"));
    SSTab1->addTab(buildPreferences(), QStringLiteral("Preferences"));
    SSTab1->addTab(buildColourScheme(), QStringLiteral("Color Scheme"));
    SSTab1->addTab(buildBlocks(), QStringLiteral(" Colorized Blocks"));
    SSTab1->addTab(buildBackup(), QStringLiteral("Backup"));
    SSTab1->addTab(buildMore(), QStringLiteral("More"));
    SSTab1->setCurrentIndex(0);
    // Called after the last addTab, so that all five pages are in place when it runs.
    dialog::scrollPages(SSTab1);

    // The toolbar button colours ride through the dialog unchanged, on buttons nobody sees.
    Frame1 = frame(QStringLiteral("Frame1"), QStringLiteral("&Buttons"), this);
    auto* buttons = grid(Frame1);
    Label2[0] = label(indexed("Label2", 0), QStringLiteral("Back Color"));
    Label2[1] = label(indexed("Label2", 1), QStringLiteral("Rollover Color"));
    // These are colour buttons 0 and 1; buildColourScheme() makes 2 to 5. Together they fill the
    // array, so code that walks all six finds no null pointer.
    for (int i = 0; i < 2; ++i) {
        cmdColorPicker1[i] = colourButton(indexed("cmdColorPicker1", i), Frame1);
        addRow(buttons, Label2[i], cmdColorPicker1[i]);
    }
    // A hidden widget takes no room in a Qt layout, so Frame1 leaves no gap between the tabs and
    // the bottom row, while its buttons still exist to hold their colours.
    Frame1->hide();

    auto* whole = new QVBoxLayout(this);
    whole->addWidget(SSTab1);
    whole->addWidget(Frame1);
    whole->addLayout(bottomButtonRow(cmdLanguageSelect, {Command1[0], Command1[1]}));
}

// Only builds and places the controls; no setting is read here. The page is returned without a
// parent, and addTab() then takes ownership of it.
QWidget* frmSystem::buildPreferences() {
    Frame4 = frame(QStringLiteral("Frame4"), QStringLiteral("&Display Settings"), this);
    auto* display = grid(Frame4);
    Label1[0]->setText(QStringLiteral("Font"));
    Text1[0] = lineEdit(indexed("Text1", 0), Frame4);
    // Font name and size cannot be typed in; the fields only display them.
    Text1[0]->setReadOnly(true);
    Text1[0]->setMinimumWidth(180);
    Label1[1]->setText(QStringLiteral("Size"));
    Text1[1] = lineEdit(indexed("Text1", 1), Frame4);
    Text1[1]->setReadOnly(true);
    Text1[1]->setMaximumWidth(70);
    chkBold = checkBox(QStringLiteral("chkBold"), Frame4);
    Label1[5]->setText(QStringLiteral("Bold"));
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("Change Fonts"), Frame4);
    display->addWidget(Label1[0], 0, 0);
    display->addWidget(Label1[1], 0, 1);
    display->addWidget(Text1[0], 1, 0);
    display->addWidget(Text1[1], 1, 1);
    // Row 1 holds the two fields, the Bold box and the button side by side; only the fields have a
    // caption above them in row 0.
    display->addLayout(withLabel(chkBold, Label1[5]), 1, 2);
    display->addWidget(Command2, 1, 3);

    Frame9 = frame(QStringLiteral("Frame9"), QStringLiteral("&Status Bar"), this);
    auto* status = new QVBoxLayout(Frame9);
    Label1[6]->setText(QStringLiteral("Show CNC Settings Info"));
    Label1[7]->setText(QStringLiteral("Show Breakout Lights"));
    // Box i takes caption 6 + i, so the two texts set above must stay at Label1[6] and Label1[7].
    for (int i = 0; i < 2; ++i) {
        chkStatusBar[i] = checkBox(indexed("chkStatusBar", i), Frame9);
        status->addLayout(withLabel(chkStatusBar[i], Label1[6 + i]));
    }

    Frame8[0] = frame(indexed("Frame8", 0), QStringLiteral("DNC &File Transfer Status"), this);
    auto* style = new QVBoxLayout(Frame8[0]);
    const char* styles[] = {"Show All", "Small %", "Large %", "None"};
    // Captions 9 to 12 belong to options 0 to 3: option 2, "Large %", uses Label1[11]. The order
    // of the texts fixes what each index means to the operator.
    for (int i = 0; i < 4; ++i) {
        optDNC[i] = option(indexed("optDNC", i), Frame8[0]);
        Label1[9 + i]->setText(QString::fromLatin1(styles[i]));
        style->addLayout(withLabel(optDNC[i], Label1[9 + i]));
    }

    Frame8[1] = frame(indexed("Frame8", 1), QStringLiteral("Main Window Behaviour During DNC &File Transfer"), this);
    auto* behaviour = new QVBoxLayout(Frame8[1]);
    const char* behaviours[] = {"Normal ", "Minimize Then Restore", "Leave Minimized"};
    // Captions 13 to 15 go with options 0 to 2. These buttons sit in Frame8[1], so a choice here
    // does not clear the one made among optDNC in Frame8[0].
    for (int i = 0; i < 3; ++i) {
        optMinimizeSend[i] = option(indexed("optMinimizeSend", i), Frame8[1]);
        Label1[13 + i]->setText(QString::fromLatin1(behaviours[i]));
        behaviour->addLayout(withLabel(optMinimizeSend[i], Label1[13 + i]));
    }

    Frame10 = frame(QStringLiteral("Frame10"), QStringLiteral("Lock File When Sending To CNC"), this);
    auto* lock = new QVBoxLayout(Frame10);
    // No entries are added here, so the list has to be filled before a value can be selected in
    // it.
    Combo1 = dropDown(QStringLiteral("Combo1"), Frame10);
    lock->addWidget(Combo1);

    Frame7 = frame(QStringLiteral("Frame7"), QStringLiteral("Warn Messages"), this);
    auto* warn = new QVBoxLayout(Frame7);
    chkWarnNulls = checkBox(QStringLiteral("chkWarnNulls"), Frame7);
    Label1[3]->setText(QStringLiteral("Warn If File Contains Nulls"));
    warn->addLayout(withLabel(chkWarnNulls, Label1[3]));

    // Two columns: display and status bar at the left, the transfer frames at the right.
    auto* w = new QWidget;
    // Adding the frames to this layout moves them from the dialog, their first parent, onto the
    // page.
    auto* columns = new QGridLayout(w);
    // Display Settings spans both columns, because its four cells side by side need the full
    // width.
    columns->addWidget(Frame4, 0, 0, 1, 2);
    columns->addWidget(Frame9, 1, 0);
    columns->addWidget(Frame8[0], 1, 1);
    columns->addWidget(Frame8[1], 2, 0);
    // The two low frames are stacked in one cell, beside the taller frame of the three behaviour
    // options.
    auto* right = new QVBoxLayout;
    right->addWidget(Frame10);
    right->addWidget(Frame7);
    columns->addLayout(right, 2, 1);
    // Row 3 is empty and takes the spare height, which keeps the frames packed at the top of a
    // tall page.
    columns->setRowStretch(3, 1);
    return w;
}

// Holds colour buttons 2 to 5, two for the editor and two for the terminal.
QWidget* frmSystem::buildColourScheme() {
    Frame2 = frame(QStringLiteral("Frame2"), QStringLiteral("&Editor"), this);
    auto* editor = grid(Frame2);
    Label2[2] = label(indexed("Label2", 2), QStringLiteral("Screen Color"));
    Label2[3] = label(indexed("Label2", 3), QStringLiteral("Non-Colorized Font Color"));
    // In this frame label and button share an index, so one loop serves both.
    for (int i = 2; i <= 3; ++i) {
        cmdColorPicker1[i] = colourButton(indexed("cmdColorPicker1", i), Frame2);
        addRow(editor, Label2[i], cmdColorPicker1[i]);
    }
    Frame3 = frame(QStringLiteral("Frame3"), QStringLiteral("&Terminal"), this);
    auto* terminal = grid(Frame3);
    Label2[4] = label(indexed("Label2", 4), QStringLiteral("Screen Color"));
    // From here label and button numbers part: Label2[6] is the caption of cmdColorPicker1[5].
    // Nothing here fills Label2[5], so a loop over Label2 must expect a null pointer there.
    Label2[6] = label(indexed("Label2", 6), QStringLiteral("Font Color"));
    cmdColorPicker1[4] = colourButton(indexed("cmdColorPicker1", 4), Frame3);
    addRow(terminal, Label2[4], cmdColorPicker1[4]);
    cmdColorPicker1[5] = colourButton(indexed("cmdColorPicker1", 5), Frame3);
    addRow(terminal, Label2[6], cmdColorPicker1[5]);
    return page({Frame2, Frame3});
}

QWidget* frmSystem::buildBlocks() {
    // The box stands outside Frame5, so disabling that frame would not disable the switch as well.
    chkColourize = checkBox(QStringLiteral("chkColourize"), this);
    Label1[8]->setText(QStringLiteral("Colori&ze Blocks"));
    Label1[8]->setBuddy(chkColourize); // its access key moves to the box
    Frame5 = frame(QStringLiteral("Frame5"), QStringLiteral("Blo&ck Colors"), this);
    auto* letters = new QGridLayout(Frame5);
    letters->setHorizontalSpacing(6);
    // The array index is the letter's distance from A: 0 is A, 25 is Z.
    for (int i = 0; i < 26; ++i) {
        // Three rows: A to I, J to R, S to Z; each letter above its button.
        const int row = i / 9;
        // For i = 12, the letter M, row is 1 and column is 3, which puts the label in grid row 2
        // and the button below it in grid row 3.
        const int column = i % 9;
        Label3[i] = label(indexed("Label3", i), QString(QChar('A' + i)));
        Label3[i]->setAlignment(Qt::AlignHCenter);
        cmdpickColourBlock[i] = colourButton(indexed("cmdpickColourBlock", i), Frame5);
        // Overrides the 48 pixels set by colourButton(): nine columns at 32 need 288 pixels plus
        // the gaps, instead of 432.
        cmdpickColourBlock[i]->setMinimumSize(32, 24);
        letters->addWidget(Label3[i], row * 2, column);
        letters->addWidget(cmdpickColourBlock[i], row * 2 + 1, column);
    }
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->addLayout(withLabel(chkColourize, Label1[8]));
    v->addWidget(Frame5);
    v->addStretch(1);
    return w;
}

QWidget* frmSystem::buildBackup() {
    Frame6 = frame(QStringLiteral("Frame6"), QStringLiteral("&Backup"), this);
    auto* backup = new QVBoxLayout(Frame6);
    Label4 = label(QStringLiteral("Label4"), QString());
    // The text that setBackupTip() puts here is several sentences long; without wrapping it would
    // force the dialog to the width of one line.
    Label4->setWordWrap(true);
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("Current Backup Folder Location..."));
    Text2 = lineEdit(QStringLiteral("Text2"), Frame6);
    // The folder cannot be typed in; it changes through Command3, which stores the choice.
    Text2->setReadOnly(true);
    Text2->setToolTip(QStringLiteral("Backup Folder Location"));
    // Backup and Restore are elements 0 and 1 of one array although they stand in different
    // frames, because cmdBackup_Click tells them apart by index.
    cmdBackup[0] = button(indexed("cmdBackup", 0), QStringLiteral("Backup System"), Frame6);
    Command3 = button(QStringLiteral("Command3"), QStringLiteral("Change Backup Folder Location"), Frame6);
    backup->addWidget(Label4);
    backup->addWidget(Label5);
    backup->addWidget(Text2);
    auto* row = new QHBoxLayout;
    row->addWidget(cmdBackup[0]);
    row->addWidget(Command3);
    row->addStretch(1);
    backup->addLayout(row);

    Frame12 = frame(QStringLiteral("Frame12"), QStringLiteral("&Restore"), this);
    auto* restore = new QVBoxLayout(Frame12);
    cmdBackup[1] = button(indexed("cmdBackup", 1), QStringLiteral("Restore System"), Frame12);
    File1 = new QListWidget(Frame12);
    File1->setObjectName(QStringLiteral("File1"));
    // Keeps several names in view even when the page is squeezed.
    File1->setMinimumHeight(90);
    auto* restoreRow = new QHBoxLayout;
    restoreRow->addWidget(cmdBackup[1]);
    restoreRow->addStretch(1);
    restore->addLayout(restoreRow);
    restore->addWidget(File1);
    return page({Frame6, Frame12});
}

QWidget* frmSystem::buildMore() {
    Frame16 = frame(QStringLiteral("Frame16"), QStringLiteral("Printing"), this);
    auto* printing = grid(Frame16);
    chkPrintHeader = checkBox(QStringLiteral("chkPrintHeader"), Frame16);
    Label1[21]->setText(QStringLiteral("Print Page Header"));
    // The box brings its own caption, so it spans both grid columns; the rows below put the
    // caption in one column and the list in the other.
    printing->addLayout(withLabel(chkPrintHeader, Label1[21]), 0, 0, 1, 2);
    cmbLeftMargin = dropDown(QStringLiteral("cmbLeftMargin"), Frame16);
    Label1[2]->setText(QStringLiteral("Pad Left Margin With This Number Of Spaces"));
    addRow(printing, Label1[2], cmbLeftMargin);
    Label1[4]->setText(QStringLiteral("Adjust Header Height"));
    Label1[18]->setText(QStringLiteral("Adjust Footer Height"));
    // The header uses Label1[4] and the footer Label1[18]; as these are not neighbours, the
    // caption is picked by a condition instead of an offset.
    for (int i = 0; i < 2; ++i) {
        cmbHdFt[i] = dropDown(indexed("cmbHdFt", i), Frame16);
        addRow(printing, i == 0 ? Label1[4] : Label1[18], cmbHdFt[i]);
    }

    Frame15 = frame(QStringLiteral("Frame15"), QStringLiteral("DNC Block Scrolling"), this);
    auto* scrolling = grid(Frame15);
    cmbDNCScroll = dropDown(QStringLiteral("cmbDNCScroll"), Frame15);
    Label1[20]->setText(QStringLiteral("Show Block Before Or After Sending To Buffer"));
    addRow(scrolling, Label1[20], cmbDNCScroll);

    Frame13 = frame(QStringLiteral("Frame13"), QStringLiteral("Use Language Support"), this);
    auto* language = new QVBoxLayout(Frame13);
    chkLanguage = checkBox(QStringLiteral("chkLanguage"), Frame13);
    Label1[19]->setText(QStringLiteral("Turn On Language Support"));
    language->addLayout(withLabel(chkLanguage, Label1[19]));

    Frame11 = frame(QStringLiteral("Frame11"), QStringLiteral("Browse Folder Dialog Type"), this);
    auto* browse = new QVBoxLayout(Frame11);
    Label1[16]->setText(QStringLiteral("Browse Standard Dialog"));
    Label1[17]->setText(QStringLiteral("Browse Extended Shell Folders And Networks"));
    // Captions 16 and 17 go with options 0 and 1. Frame11 as their common parent makes the two
    // exclude each other.
    for (int i = 0; i < 2; ++i) {
        optBrowse[i] = option(indexed("optBrowse", i), Frame11);
        browse->addLayout(withLabel(optBrowse[i], Label1[16 + i]));
    }
    return page({Frame16, Frame15, Frame13, Frame11});
}

} // namespace lumvo
