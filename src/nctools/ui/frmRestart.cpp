/*
 * Lets the operator choose the line a program restarts at and edit the code sent ahead of it, then
 * builds the file to send. chooseRestart loads the program and the machine's safe-start code, runs
 * the dialog modally and returns choice_, which loadProgram and btnToolBar_Click fill on the way.
 * The caret line in txtTerm is the restart block, and setMyBookMark keeps the mark and the title
 * in step with it. The tags of the two edit controls hold their file paths, which the later saving
 * steps read back. An empty restartFile in the result means that there is nothing to send.
 */
#include "nctools/ui/frmRestart.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/DialogParts.h"
#include "machines/MachineProfile.h"
#include "machines/ui/CaptionEditing.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"
#include "platform/Services.h"
#include "platform/ui/EditControl.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWidget>

namespace lumvo {

namespace {

constexpr int yellow = 65535;

void inform(const QString& text, platform::Icon icon) {
    platform::prompts().message(text, platform::Buttons::Ok, icon, platform::programTitle());
}

// The section is read from the program state at each call, so the path follows the current
// machine. With section "Machine3" the safe-start file is "Machine3-ToolBreak.brk" in the program
// folder.
QString machineFile(const QString& suffix) {
    return AddDirSep(platform::programFolder()) + programState().machineSection + suffix;
}

// The program dialog may answer with several files (folder, then names, NUL-separated): the first is taken.
QString firstChosenFile(const QString& answer) {
    // An answer of folder, "a.nc" and "b.nc" gives the folder joined with "a.nc". An answer
    // without a NUL is a single part and is already the full path.
    const QStringList parts = answer.split(QChar(0));
    if (parts.size() < 2)
        return answer;
    return AddDirSep(QString(parts[0])) + parts[1];
}

// QSaveFile collects the bytes in a temporary file, so a failure before the commit leaves an
// existing file at the path as it was. The count returned by write is compared too, so a short
// write is a failure. The error text is set only when false is returned.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && platform::commitWhole(file))
        return true;
    *error = file.errorString();
    return false;
}

// The safe-start code stored, or its file deleted when the code is empty; failures are the operator's to see
// at the next send, not here.
void storeSafeStart(const QString& path, const QByteArray& code) {
    if (code.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QString ignored;
    writeWhole(path, code, &ignored);
}

} // namespace

QString frmRestart::safeStartFile() {
    return machineFile(QStringLiteral("-ToolBreak.brk"));
}

QString frmRestart::restartSendFile() {
    return machineFile(QStringLiteral("-ToolBreak.$$$"));
}

// Builds the controls, then the layouts, then the connections. Both references to the outside have
// to outlive their use: txtSendWindow_ is kept by reference, and machineAlias_ is called anew for
// each title and file prompt.
frmRestart::frmRestart(platform::EditControl& txtSendWindow, std::function<QString()> machineAlias, QWidget* parent)
    : QDialog(parent), txtSendWindow_(txtSendWindow), machineAlias_(std::move(machineAlias)) {
    setObjectName(QStringLiteral("frmRestart"));
    setWindowTitle(QStringLiteral("Tool Restart"));
    useFixedDialogFrame(this);
    setModal(true);

    Frame1[1] =
        dialog::frame(QStringLiteral("Frame1(1)"), QStringLiteral("Select The Block You Want To Start At"), this);
    txtTerm = new platform::EditControl(Frame1[1]);
    txtTerm->widget()->setObjectName(QStringLiteral("txtTerm"));
    txtTerm->widget()->setMinimumSize(320, 300);
    cmdLoadFile = dialog::button(QStringLiteral("cmdLoadFile"), QStringLiteral("Load Another File"), Frame1[1]);
    Frame1[0] = dialog::frame(QStringLiteral("Frame1(0)"), QStringLiteral("Enter Your Safe Start Code"), this);
    txtSafeStart = new platform::EditControl(Frame1[0]);
    txtSafeStart->widget()->setObjectName(QStringLiteral("txtSafeStart"));
    txtSafeStart->widget()->setMinimumSize(240, 300);
    Command3 = dialog::button(QStringLiteral("Command3"), QStringLiteral("Save Safe Start Code"), Frame1[0]);
    Command2 = dialog::button(QStringLiteral("Command2"), QStringLiteral("Find Text"), this);
    txtFind = dialog::lineEdit(QStringLiteral("txtFind"), this);
    txtFind->setMinimumWidth(160);
    Command1 = dialog::button(QStringLiteral("Command1"), QStringLiteral("Find Last Block"), this,
                              QStringLiteral("Click to Get The Last Known Block Sent..."));
    const char* const directions[3] = {"Search Up", "Search Down", "Search All"};
    for (int i = 0; i < 3; ++i) {
        optDir[i] = new QRadioButton(this);
        optDir[i]->setObjectName(QStringLiteral("optDir(%1)").arg(i));
        Label1[i] = dialog::label(QStringLiteral("Label1(%1)").arg(i), QString::fromLatin1(directions[i]));
        Label1[i]->setBuddy(optDir[i]);
        editCaptionOn(Label1[i], CaptionTrigger::DoubleClick);
        editCaptionOn(optDir[i], CaptionTrigger::DoubleClick);
    }
    // Searching down is the choice until the operator picks another; Command2_Click reads these
    // buttons.
    optDir[1]->setChecked(true);
    btnToolBar[0] = dialog::button(QStringLiteral("btnToolBar(0)"), QStringLiteral("Send To CNC"), this,
                                   QStringLiteral("Send To CNC..."));
    btnToolBar[1] = dialog::button(QStringLiteral("btnToolBar(1)"), QStringLiteral("Cancel Send"), this,
                                   QStringLiteral("Cancel Send"));
    // Frames 2 and 3 hold nothing: at a height of 2 pixels they serve as the lines above and below
    // the search row.
    for (int i = 2; i < 4; ++i) {
        Frame1[i] = new QGroupBox(this);
        Frame1[i]->setObjectName(QStringLiteral("Frame1(%1)").arg(i));
        Frame1[i]->setFixedHeight(2);
    }
    cmdLanguageSelect = languageSelectButton(this);
    for (QGroupBox* frame : Frame1)
        editCaptionOn(frame, CaptionTrigger::DoubleClick);

    auto* program = new QVBoxLayout(Frame1[1]);
    program->addWidget(txtTerm->widget(), 1);
    program->addWidget(cmdLoadFile);
    auto* safe = new QVBoxLayout(Frame1[0]);
    safe->addWidget(txtSafeStart->widget(), 1);
    safe->addWidget(Command3);
    auto* halves = new QHBoxLayout;
    halves->addWidget(Frame1[1], 3);
    halves->addWidget(Frame1[0], 2);

    auto* search = new QHBoxLayout;
    search->addWidget(Command2);
    search->addWidget(txtFind, 1);
    search->addWidget(Command1);
    for (int i = 0; i < 3; ++i) {
        search->addWidget(optDir[i]);
        search->addWidget(Label1[i]);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdLanguageSelect);
    buttons->addStretch(1);
    buttons->addWidget(btnToolBar[0]);
    buttons->addWidget(btnToolBar[1]);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(halves, 1);
    layout->addWidget(Frame1[2]);
    layout->addLayout(search);
    layout->addWidget(Frame1[3]);
    layout->addLayout(buttons);

    connect(btnToolBar[0], &QPushButton::clicked, this, [this] { btnToolBar_Click(0); });
    connect(btnToolBar[1], &QPushButton::clicked, this, [this] { btnToolBar_Click(1); });
    connect(Command1, &QPushButton::clicked, this, &frmRestart::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmRestart::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmRestart::Command3_Click);
    connect(cmdLoadFile, &QPushButton::clicked, this, &frmRestart::cmdLoadFile_Click);
    // The caret can move by mouse or by key, so both events renew the mark and the block number in
    // the title.
    connect(txtTerm, &platform::EditControl::MouseUp, this, [this](int, int, int, int) { setMyBookMark(); });
    connect(txtTerm, &platform::EditControl::KeyUp, this, [this](int&, int) { setMyBookMark(); });
    applyCaptions(this);
}

// On failure the tag, the tool tip and choice_ keep their former values, so they still belong
// together. On success loadedProgram keeps the text as loaded, before the operator edits it or the
// send step cuts it.
bool frmRestart::loadProgram(const QString& path) {
    QString why;
    if (!txtTerm->LoadFromFile(path, &why)) {
        inform(why, platform::Icon::Exclamation);
        return false;
    }
    txtTerm->SetTag(path);
    txtTerm->widget()->setToolTip(path);
    choice_.programPath = path;
    choice_.loadedProgram = txtTerm->Text();
    return true;
}

// choice_ is cleared first, so nothing from an earlier use of the dialog gets into this result. If
// the program can't be loaded, the empty choice is returned and the dialog doesn't appear. The
// bookmark is set before exec(), which blocks until one of the bottom buttons ends the dialog.
RestartChoice frmRestart::chooseRestart(const QString& programPath, bool findLastBlock) {
    choice_ = RestartChoice{};
    setWindowTitle(QStringLiteral("Tool Restart - ") + machineAlias_());
    Command1->setEnabled(findLastBlock);
    if (!loadProgram(programPath))
        return choice_;
    loadRestartTextInfo();
    setMyBookMark();
    exec();
    return choice_;
}

void frmRestart::loadRestartTextInfo() {
    const QString path = safeStartFile();
    // The tag is set even when there is no file yet, because Command3_Click and btnToolBar_Click
    // take their save path from it.
    txtSafeStart->SetTag(path);
    if (!FileExists(path) || !txtSafeStart->LoadFromFile(path))
        txtSafeStart->SetText(QByteArray());
}

void frmRestart::setMyBookMark() {
    txtTerm->SetBookmarkBackColor(yellow);
    // The old mark goes first, so just the caret line is marked.
    txtTerm->ClearBookmarks();
    const int line = txtTerm->CaretLine();
    txtTerm->SetBookmark(line);
    setWindowTitle(QStringLiteral("Tool Restart - Block %1 of %2").arg(line).arg(txtTerm->LineCount()));
}

void frmRestart::btnToolBar_Click(int index) {
    ProgramState& state = programState();
    // Cancel Send: an empty restart file in both places reports that nothing is to be sent. The
    // base class is called by name because this class's own reject() does nothing.
    if (index != 0) {
        state.dialogResult.clear();
        choice_.restartFile.clear();
        QDialog::reject();
        return;
    }
    dialog::busyMousePointer();
    const QByteArray safeStart = txtSafeStart->Text();
    // Sending also stores the safe-start code as it stands in the box, so it needs no separate
    // save before.
    storeSafeStart(txtSafeStart->Tag(), safeStart);
    const MachineSettings machine(state.machineSection, MachineReader::Other);
    machine.setText(QStringLiteral("lastfilesent"), txtTerm->Tag());
    txtSendWindow_.SetText(safeStart);

    const QString restartFile = restartSendFile();
    // writeWhole leaves an existing file in place when it fails, so the restart file of an earlier
    // send is removed before the new one is written.
    QFile::remove(restartFile);
    const int block = txtTerm->CaretLine();
    machine.setText(QStringLiteral("startLine"), QString::number(block));
    state.restartBlock = block;
    choice_.restartBlock = block;
    // Has to be read before ReplaceWholeText below, so that it tells of the operator's edits and
    // not of the cut made here.
    choice_.programEdited = txtTerm->Modified();

    // The program from the start of the chosen line on; the lines above it leave the dialog's copy too.
    txtTerm->widget()->setFocus();
    const QByteArray all = txtTerm->Text();
    // Each pass skips one line together with its end, which may be CR LF, a single CR or a single
    // LF. For "N1", "N2", "N3" joined by CR LF and block 3, start goes from 0 to 4 to 8, and the
    // rest is "N3". Block 1 skips nothing. If the text runs out, start can end one past its size,
    // for which mid() gives an empty array.
    qsizetype start = 0;
    for (int line = 1; line < block && start < all.size(); ++line) {
        while (start < all.size() && all[start] != '\r' && all[start] != '\n')
            ++start;
        if (start < all.size() && all[start] == '\r' && start + 1 < all.size() && all[start + 1] == '\n')
            ++start;
        ++start;
    }
    const QByteArray rest = all.mid(start);
    if (start > 0)
        txtTerm->ReplaceWholeText(rest);

    QByteArray bytes = safeStart;
    // The line end keeps the first program block off the last line of the safe-start code. A code
    // that already ends in a line break is thus followed by an empty line.
    if (!safeStart.isEmpty())
        bytes += "\r\n";
    bytes += rest;
    QString why;
    if (writeWhole(restartFile, bytes, &why)) {
        state.dialogResult = restartFile;
        choice_.restartFile = restartFile;
    } else {
        // An older restart file must not go out in its place.
        state.dialogResult.clear();
        choice_.restartFile.clear();
        dialog::restoreMousePointer();
        inform(QStringLiteral("The Restart File Could Not Be Written - Nothing Was Sent\n") + restartFile +
                   QStringLiteral(": ") + why,
               platform::Icon::Exclamation);
    }
    dialog::restoreMousePointer();
    accept();
}

void frmRestart::Command2_Click() {
    // The control takes 0 for up, 1 for down and 2 for all, the order of the option buttons. A
    // result other than 0 from Find counts as found, and the mark then moves to the new caret
    // line.
    txtTerm->SetSearchDirection(optDir[1]->isChecked() ? 1 : optDir[0]->isChecked() ? 0 : 2);
    txtTerm->SetSearchFindString(txtFind->text());
    if (txtTerm->Find() != 0)
        setMyBookMark();
    else
        inform(QStringLiteral("Can't Find That Text..."), platform::Icon::Information);
}

// Puts the machine's stored "lastline" text into the search box and searches for it as
// Command2_Click does, in the direction chosen there. Without a stored text the box is left empty
// and no search runs.
void frmRestart::Command1_Click() {
    txtFind->setText(
        MachineSettings(programState().machineSection, MachineReader::Other).text(QStringLiteral("lastline"), {}));
    if (!txtFind->text().isEmpty())
        Command2_Click();
}

// With no main window there is nobody to ask, which counts the same as a cancelled file choice:
// everything stays as it was. After a successful load the safe-start box is filled again from its
// file, and the mark is set for the new text.
void frmRestart::cmdLoadFile_Click() {
    MainWindowLink* main = mainWindowLink();
    const QString answer =
        main ? main->OpenCNCFile(QStringLiteral("SendDirectory"), QStringLiteral("Send CNC File To ") + machineAlias_())
             : QString();
    if (answer.isEmpty())
        return;
    dialog::busyMousePointer();
    setWindowTitle(QStringLiteral("Tool Restart - ") + machineAlias_());
    if (loadProgram(firstChosenFile(answer))) {
        loadRestartTextInfo();
        setMyBookMark();
    }
    dialog::restoreMousePointer();
}

// Saves under the path in the tag; with an empty box storeSafeStart deletes the file instead.
void frmRestart::Command3_Click() {
    storeSafeStart(txtSafeStart->Tag(), txtSafeStart->Text());
}

void frmRestart::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    if (event->key() == Qt::Key_Escape)
        return; // no way out but the two bottom buttons
    QDialog::keyPressEvent(event);
}

// QDialog sends the close box of the window here as well, so doing nothing keeps the dialog open.
// Cancel Send gets past this by calling QDialog::reject() itself.
void frmRestart::reject() {}

} // namespace lumvo
