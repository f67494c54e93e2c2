/*
 * Asks how the program in the current editor is to be cut into files and where they go, then runs
 * the cut. mnuSplitFile is the entry: it fills Text1, runs the dialog modally and reads the chosen
 * folder from programState().dialogResult, which both the OK and the cancel path write. The
 * options take another road: load() reads them from the settings of the current machine and OK
 * writes them back under the same keys. OK leaves the mouse pointer busy, and mnuSplitFile
 * restores it after the split.
 */
#include "nctools/ui/frmFanucSplitFiles.h"

#include "foundation/EditorWindowsLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/DialogParts.h"
#include "foundation/ui/modLanguage.h"
#include "machines/MachineProfile.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/DialogButtons.h"
#include "machines/ui/frmDefaultDir.h"
#include "platform/ProgramText.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "seriallink/ui/frmShowFanuc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

namespace lumvo {

namespace {

QFrame* separator(const QString& name, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Selects the stored list position; a value outside the list selects the first item.
void selectStored(QComboBox* list, const QString& stored) {
    bool ok = false;
    const int position = stored.trimmed().toInt(&ok);
    // toInt reports failure for empty or non-numeric text, and that leads to 0 as well. In a list
    // of three items a stored "2" selects the third, while "3", "-1" and "" select the first. The
    // check uses count(), so the items must be in the list before this is called.
    list->setCurrentIndex(ok && position >= 0 && position < list->count() ? position : 0);
}

} // namespace

frmFanucSplitFiles::frmFanucSplitFiles(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("frmFanucSplitFiles"));
    setWindowTitle(QStringLiteral("Split File"));
    useFixedDialogFrame(this);
    setModal(true);

    Frame16 = dialog::frame(QStringLiteral("Frame16"), QStringLiteral("Parameters"), this);
    lblCaption21 = dialog::label(QStringLiteral("lblCaption(21)"), QStringLiteral("Before Program # Type :"));
    cmbWordBefore = dialog::dropDown(QStringLiteral("cmbWordBefore"), Frame16);
    lblCaption20 = dialog::label(QStringLiteral("lblCaption(20)"), QStringLiteral("After Program # Type :"));
    cmbWordAfter = dialog::dropDown(QStringLiteral("cmbWordAfter"), Frame16);
    Label7_0 = dialog::label(QStringLiteral("Label7(0)"), QStringLiteral("Use Comment As Program # :"));
    chkProgramNumberType = dialog::checkBox(QStringLiteral("chkProgramNumberType"), Frame16);
    Label7_10 = dialog::label(QStringLiteral("Label7(10)"), QStringLiteral("Strip Out Master Program % Symbols :"));
    chkStripPercent = dialog::checkBox(QStringLiteral("chkStripPercent"), Frame16);
    Label7_1 =
        dialog::label(QStringLiteral("Label7(1)"), QStringLiteral("Put Program % Symbols Into Each Split File :"));
    chkPutBackPercentsFanuc = dialog::checkBox(QStringLiteral("chkPutBackPercentsFanuc"), Frame16);
    Label7_11 = dialog::label(QStringLiteral("Label7(11)"), QStringLiteral("Strip Out Blank Lines :"));
    chkStripBlankLines = dialog::checkBox(QStringLiteral("chkStripBlankLines"), Frame16);
    Label7_24 = dialog::label(QStringLiteral("Label7(24)"), QStringLiteral("Prefix Filename With O :"));
    chkPrefixO = dialog::checkBox(QStringLiteral("chkPrefixO"), Frame16);
    lblCaption22 = dialog::label(QStringLiteral("lblCaption(22)"), QStringLiteral("After Splitting Files :"));
    cmbOpenFanuc = dialog::dropDown(QStringLiteral("cmbOpenFanuc"), Frame16);
    lblCaption0 = dialog::label(QStringLiteral("lblCaption(0)"), QStringLiteral("Split Files Folder :"));
    Text1 = dialog::lineEdit(QStringLiteral("Text1"), Frame16);
    Text1->setMinimumWidth(300);
    Command1 = dialog::button(QStringLiteral("Command1"), QStringLiteral("Folder"), Frame16);
    makeCommand1(this, Command2, QStringLiteral("&OK"), QStringLiteral("&Cancel"),
                 [this](int i) { Command2_Click(i); });
    // The helper's buttons carry Command1 in their object names, which here belongs to the Folder
    // button, so they are renamed to match the array that holds them.
    for (QPushButton* b : Command2)
        b->setObjectName(b->objectName().replace(QStringLiteral("Command1"), QStringLiteral("Command2")));
    Command2[0]->setDefault(true);
    cmdLanguageSelect = languageSelectButton(this);
    for (int i = 0; i < 3; ++i)
        Frame20[i] = separator(QStringLiteral("Frame20(%1)").arg(i), Frame16);
    connect(Command1, &QPushButton::clicked, this, &frmFanucSplitFiles::Command1_Click);

    QGridLayout* rows = dialog::grid(Frame16);
    dialog::addRow(rows, lblCaption21, cmbWordBefore);
    dialog::addRow(rows, lblCaption20, cmbWordAfter);
    // rowCount() is one past the last row in use, so each separator starts a new row. The column
    // span of -1 runs to the right edge of the grid, however many columns the rows have.
    rows->addWidget(Frame20[0], rows->rowCount(), 0, 1, -1);
    dialog::addRow(rows, Label7_0, chkProgramNumberType);
    dialog::addRow(rows, Label7_10, chkStripPercent);
    dialog::addRow(rows, Label7_1, chkPutBackPercentsFanuc);
    dialog::addRow(rows, Label7_11, chkStripBlankLines);
    dialog::addRow(rows, Label7_24, chkPrefixO);
    rows->addWidget(Frame20[1], rows->rowCount(), 0, 1, -1);
    dialog::addRow(rows, lblCaption22, cmbOpenFanuc);
    rows->addWidget(Frame20[2], rows->rowCount(), 0, 1, -1);
    dialog::addRow(rows, lblCaption0, Text1, Command1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame16);
    layout->addLayout(bottomButtonRow(cmdLanguageSelect, {Command2[0], Command2[1]}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QLabel* l : {Label7_0, Label7_10, Label7_1, Label7_11, Label7_24})
        l->installEventFilter(this);
    for (QLabel* l :
         {Label7_0, Label7_10, Label7_1, Label7_11, Label7_24, lblCaption21, lblCaption20, lblCaption22, lblCaption0})
        editCaptionOn(l, CaptionTrigger::DoubleClick);
    editCaptionOn(Frame16, CaptionTrigger::Click);
    load();
}

// Each addItems comes before its selectStored, which checks the stored position against the number
// of items. The three list names must be known to machineKeyList, as its result is used without a
// test.
void frmFanucSplitFiles::load() {
    const MachineSettings machine(programState().machineSection, MachineReader::Other);
    cmbWordBefore->addItems(machineKeyList(QStringLiteral("FanucBefore"))->items);
    selectStored(cmbWordBefore, machine.text(QStringLiteral("FanucBefore")));
    cmbWordAfter->addItems(machineKeyList(QStringLiteral("FanucAfter"))->items);
    selectStored(cmbWordAfter, machine.text(QStringLiteral("FanucAfter")));
    // Pairs each box with the key it is stored under; Command2_Click writes the same five keys, so
    // a change in one place needs the other.
    const std::pair<QCheckBox*, const char*> boxes[] = {{chkStripPercent, "FanucStripPercent"},
                                                        {chkStripBlankLines, "FanucStripBlankLines"},
                                                        {chkProgramNumberType, "FanucUseComment"},
                                                        {chkPutBackPercentsFanuc, "FanucPutBackPercent"},
                                                        {chkPrefixO, "PrefixO"}};
    for (const auto& [box, key] : boxes) {
        // A stored value that is no number leaves the box as it is.
        if (const auto value = wholeTextRounded(machine.text(QLatin1String(key))))
            dialog::setCheckValue(box, *value);
    }
    cmbOpenFanuc->addItems(machineKeyList(QStringLiteral("FanucLaunch"))->items);
    selectStored(cmbOpenFanuc, machine.text(QStringLiteral("FanucLaunch")));
    applyCaptions(this);
}

// dialogResult carries the folder both ways: it goes in with the present text and is read again
// after exec(). An empty result leaves Text1 alone. The value left there is temporary, as OK and
// cancel both overwrite it.
void frmFanucSplitFiles::Command1_Click() {
    programState().dialogResult = Text1->text();
    frmDefaultDir folders(this);
    folders.exec();
    if (!programState().dialogResult.isEmpty())
        Text1->setText(programState().dialogResult);
}

// Index 0 stores and accepts, anything else cancels through reject(). The list choices are stored
// as positions, not as words, so reordering the items of a machine key list changes what a stored
// value means.
void frmFanucSplitFiles::Command2_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    const MachineSettings machine(programState().machineSection, MachineReader::Other);
    machine.setIndex(QStringLiteral("FanucBefore"), cmbWordBefore->currentIndex());
    machine.setIndex(QStringLiteral("FanucAfter"), cmbWordAfter->currentIndex());
    machine.setText(QStringLiteral("FanucStripPercent"), QString::number(dialog::checkValue(chkStripPercent)));
    machine.setText(QStringLiteral("FanucPutBackPercent"),
                    QString::number(dialog::checkValue(chkPutBackPercentsFanuc)));
    machine.setText(QStringLiteral("FanucStripBlankLines"), QString::number(dialog::checkValue(chkStripBlankLines)));
    machine.setIndex(QStringLiteral("FanucLaunch"), cmbOpenFanuc->currentIndex());
    machine.setText(QStringLiteral("FanucUseComment"), QString::number(dialog::checkValue(chkProgramNumberType)));
    machine.setText(QStringLiteral("PrefixO"), QString::number(dialog::checkValue(chkPrefixO)));
    programState().dialogResult = Text1->text();
    dialog::busyMousePointer();
    accept();
}

// Cancel, Esc and the window's close button all end here. Clearing dialogResult is what tells
// mnuSplitFile to stop, and it is needed because Command1_Click may have left a folder in it.
void frmFanucSplitFiles::reject() {
    programState().dialogResult.clear();
    QDialog::reject();
}

// Acts on the release of any mouse button, matching the label by its address. The event is then
// passed on rather than consumed, so the label's other handling still gets it.
bool frmFanucSplitFiles::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const std::pair<QLabel*, QCheckBox*> toggles[] = {{Label7_0, chkProgramNumberType},
                                                          {Label7_10, chkStripPercent},
                                                          {Label7_1, chkPutBackPercentsFanuc},
                                                          {Label7_11, chkStripBlankLines},
                                                          {Label7_24, chkPrefixO}};
        for (const auto& [label, box] : toggles)
            if (watched == label)
                toggleCheckBox(box);
    }
    return QDialog::eventFilter(watched, event);
}

// The event goes on to QDialog after the help check in either case; that is where Esc becomes
// reject() and Enter presses the default OK button.
void frmFanucSplitFiles::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

void mnuSplitFile(EditorWindowsLink& editors, const SplitResultLinks& links, QWidget* parent) {
    const QString path = editors.currentFilePath();
    platform::ProgramText* text = editors.currentEditor();
    if (!text || text->TextLength() == 0 || path.contains(QLatin1String("Untitled")))
        return;
    programState().dialogResult.clear();
    {
        frmFanucSplitFiles window(parent);
        window.Text1->setText(getFolderPart(path));
        window.exec();
    }
    // Copied, because dialogResult is shared with other dialogs and may change before the folder
    // is used.
    const QString folder = programState().dialogResult;
    if (folder.isEmpty())
        return;
    if (!QFileInfo(folder).isDir()) {
        const platform::Answer create =
            platform::prompts().message(folder + QStringLiteral(" Folder Does Not Exist\nCreate It ?"),
                                        platform::Buttons::YesNo, platform::Icon::Question, platform::programTitle());
        if (create != platform::Answer::Yes) {
            dialog::restoreMousePointer();
            return;
        }
        // One level: the parent must exist.
        if (!QDir().mkdir(folder)) {
            // errno is copied first, as later library calls may change it. A value of 0 is shown
            // with the text for ENOENT instead of one that reports no error.
            const int code = errno;
            platform::prompts().message(QString::fromLocal8Bit(std::strerror(code ? code : ENOENT)),
                                        platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
            dialog::restoreMousePointer();
            return;
        }
    }
    // The earlier mode is put back instead of plain false, so a caller that was already in split
    // mode stays in it. The flag is changed only around splitFileUp.
    const bool wasSplitting = programState().fanucSplitMode;
    programState().fanucSplitMode = true;
    splitFileUp(path, text, folder, links);
    programState().fanucSplitMode = wasSplitting;
    dialog::restoreMousePointer();
}

void showSplitList(const QString& caption, const QString& heading, const QStringList& parts, QWidget* parent) {
    frmShowFanuc list(parent);
    list.setWindowTitle(caption);
    list.Label1->setText(heading);
    list.List1->addItems(parts);
    // OK in the split dialog made the pointer busy; it is restored before exec() so that the list
    // is not shown under a busy pointer.
    dialog::restoreMousePointer();
    list.exec();
}

} // namespace lumvo
