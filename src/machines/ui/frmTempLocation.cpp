/*
 * Lets the operator choose which of two folders receives temporary files, and can prove that the
 * chosen one is usable. cmdTest_Click creates, writes, reads back and deletes a small file there,
 * and stops with a message at the first step that fails. cmdOK_Click stores the choice for the
 * current machine and prepares a fresh file name in programState().receiveTempFile. The test is
 * optional: OK does not depend on its outcome. Cancelling changes neither the setting nor the
 * name.
 */
#include "machines/ui/frmTempLocation.h"

#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/ui/DialogKeys.h"
#include "machines/MachineProfile.h"
#include "machines/ui/DialogButtons.h"
#include "platform/Prompts.h"

#include <algorithm>

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace lumvo {

namespace {

// The mark added to the system's error text tells which step failed: -2 for creating or writing,
// -3 for reading back, -4 for deleting.
void failure(const QString& why, const char* mark) {
    platform::prompts().message(why + QLatin1String(mark), platform::Buttons::Ok, platform::Icon::None);
}

} // namespace

frmTempLocation::frmTempLocation(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTempLocation"));
    setWindowTitle(QStringLiteral("Temporary File Location"));
    useFixedDialogFrame(this);
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("Where Do You Want To Create Receive Temporaray Files?"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setStyleSheet(QStringLiteral("QGroupBox { color: #000080; }"));
    Option1[0] = new QRadioButton(QStringLiteral("Lumvo Application Folder (Default Option)"), Frame1);
    Option1[1] = new QRadioButton(QStringLiteral("Your Defined Receive Folder Location"), Frame1);
    for (int i = 0; i < 2; ++i)
        Option1[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
    cmdTest = new QPushButton(QStringLiteral("Test Access"), Frame1);
    cmdTest->setObjectName(QStringLiteral("cmdTest"));
    cmdTest->setAutoDefault(false);
    Label1 = new QLabel(
        QStringLiteral("Tip : You need to be able to create temporary files in the selected folder, these files store "
                       "data from your CNC and are renamed after a successful receipt of the CNC file. If you "
                       "experience problems receiving and storing received files, you may need to ask your IT "
                       "adminstrator for sufficient access rights in this folder."),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto* options = new QVBoxLayout;
    options->addWidget(Option1[0]);
    options->addWidget(Option1[1]);
    auto* frameLayout = new QHBoxLayout(Frame1);
    frameLayout->addLayout(options, 1);
    frameLayout->addWidget(cmdTest, 0, Qt::AlignVCenter);
    auto* buttons = bottomButtonRow(nullptr, {cmdOK, cmdCancel});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    // The design width is a floor only: a minimum set by hand replaces the layout's own, which keeps the options
    // and the frame's title whole.
    setMinimumWidth(std::max(460, layout->totalMinimumSize().width()));

    connect(cmdTest, &QPushButton::clicked, this, &frmTempLocation::cmdTest_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmTempLocation::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTempLocation::cmdCancel_Click);

    // The first option stands for "1", the same mapping cmdOK_Click uses when it writes "1" or
    // "0".
    const bool local = MachineSettings::current().text(QStringLiteral("UseLocalTemp")) == QLatin1String("1");
    Option1[local ? 0 : 1]->setChecked(true);
}

// Height only ever grows here: if the window is 300 high and the wrapped tip needs 340 at the
// current width, it becomes 340; if 280 is enough, it stays at 300.
void frmTempLocation::showEvent(QShowEvent* event) {
    // The window may be narrower than the tip would like (a small screen, a large font): the tip then wraps to
    // more lines, and the window grows to them instead of squeezing the options.
    resize(width(), std::max(height(), layout()->totalHeightForWidth(width())));
    QDialog::showEvent(event);
}

void frmTempLocation::cmdOK_Click() {
    const bool local = Option1[0]->isChecked();
    MachineSettings::current().setText(QStringLiteral("UseLocalTemp"),
                                       local ? QStringLiteral("1") : QStringLiteral("0"));
    // Only the name is kept for the next reception, which makes the file itself.
    const QString name = GetTempName(QStringLiteral("dnc")).trimmed();
    // If a file already exists under the name, it is removed so that only the name remains. An
    // empty name skips the removal but is still stored below.
    if (!name.isEmpty() && QFile::exists(name))
        QFile::remove(name);
    programState().receiveTempFile = name;
    accept();
}

void frmTempLocation::cmdCancel_Click() {
    reject();
}

void frmTempLocation::cmdTest_Click() {
    // The two folder paths are carried by the tool tips of the options, so these have to be set
    // before a test is started.
    QString folder = Option1[0]->isChecked() ? Option1[0]->toolTip() : Option1[1]->toolTip();
    AddDirSep(folder);
    // A file of our own, made exclusively under a fresh name, so that no file of the operator's is touched.
    QTemporaryFile test(folder + QStringLiteral("lumvo-access-XXXXXX.tmp"));
    // Deleting is one of the steps being tested, so the file must not vanish by itself. In return,
    // each failure after creation has to remove the file before it returns.
    test.setAutoRemove(false);
    if (!test.open())
        return failure(test.errorString(), " -2");
    const QString path = test.fileName();
    const QByteArray line = "Hello World\n";
    // A short write counts as a failure, and the flush pushes the buffered bytes out now, so that
    // an error such as a full disk shows up here.
    const bool written = test.write(line) == line.size() && test.flush();
    // The text is taken before close(), which resets the error of a Qt device.
    const QString writeError = test.errorString();
    test.close();
    if (!written) {
        QFile::remove(path);
        return failure(writeError, " -2");
    }
    QFile reader(path);
    QByteArray readBack;
    // If the file cannot be opened, readBack stays empty and fails the comparison below, so an
    // unreadable file and wrong content end in the same -3 message.
    if (reader.open(QIODevice::ReadOnly))
        readBack = reader.readLine();
    reader.close();
    // The line ending is stripped before comparing: "Hello World\n" becomes "Hello World". The
    // second check does the same for a carriage return.
    if (readBack.endsWith('\n'))
        readBack.chop(1);
    if (readBack.endsWith('\r'))
        readBack.chop(1);
    if (readBack != "Hello World") {
        const QString why = reader.errorString();
        QFile::remove(path);
        return failure(why, " -3");
    }
    // The deletion uses a QFile object rather than the static call, because only the object can
    // supply the error text.
    QFile remover(path);
    if (!remover.remove())
        return failure(remover.errorString(), " -4");
    platform::prompts().message(QStringLiteral("File Created, Read & Deleted OK In This Folder - ") + folder,
                                platform::Buttons::Ok, platform::Icon::Information);
}

} // namespace lumvo
