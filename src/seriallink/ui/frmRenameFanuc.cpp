/*
 * Lets the operator confirm or change a detected path before a file is saved under it. The
 * constructor puts that path in both boxes and in the shared dialogResult; the upper box can be
 * edited, the lower one keeps the original for Revert. OK copies the upper box to dialogResult and
 * closes the dialog only when fanucNameProblem finds nothing. A refused name is stored there too,
 * so dialogResult is settled only once the dialog has been accepted.
 */
#include "seriallink/ui/frmRenameFanuc.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/ui/DialogKeys.h"
#include "machines/ui/CaptionEditing.h"
#include "platform/Prompts.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lumvo {

QString fanucNameProblem(const QString& path) {
    const QFileInfo file(path);
    const QString name = file.fileName();
    // The character test takes the last part of the path only, as separators are legal in the
    // rest. A path such as C:/nc/ has an empty file name and is refused here.
    if (path.isEmpty() || name.isEmpty() || removeInvalidFileCharacters(name) != name || file.isDir())
        return QStringLiteral("Invalid FileName");
    // A bare name such as O1234 resolves against the current directory, so that is the folder
    // tested.
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return QStringLiteral("Invalid FileName");
    return {};
}

frmRenameFanuc::frmRenameFanuc(const QString& detectedPath, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmRenameFanuc"));
    setWindowTitle(QStringLiteral("Rename File"));
    useFixedDialogFrame(this);
    setModal(true);

    Label2 = new QLabel(QStringLiteral("Filename Detected To Be Saved As..."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Text1[0] = new QLineEdit(detectedPath, this);
    Text1[0]->setObjectName(QStringLiteral("Text1(0)"));
    Text1[0]->setMinimumWidth(380);
    Command1 = new QPushButton(QStringLiteral("<< Rename"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Label1 = new QLabel(QStringLiteral("Original Detected Filename"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1[1] = new QLineEdit(detectedPath, this);
    Text1[1]->setObjectName(QStringLiteral("Text1(1)"));
    Text1[1]->setReadOnly(true);
    Command3 = new QPushButton(QStringLiteral("<< Revert"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command2 = new QPushButton(QStringLiteral("OK"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setDefault(true);
    // Set before any click, because Command1_Click falls back on it when no file is chosen.
    programState().dialogResult = detectedPath;

    connect(Command1, &QPushButton::clicked, this, &frmRenameFanuc::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &frmRenameFanuc::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &frmRenameFanuc::Command2_Click);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label2, 0, 0, 1, 2);
    layout->addWidget(Text1[0], 1, 0);
    layout->addWidget(Command1, 1, 1);
    layout->addWidget(Label1, 2, 0, 1, 2);
    layout->addWidget(Text1[1], 3, 0);
    layout->addWidget(Command3, 3, 1);
    layout->addWidget(Command2, 4, 1);
    layout->setColumnStretch(0, 1);
    applyCaptions(this);
}

void frmRenameFanuc::Command1_Click() {
    MainWindowLink* link = mainWindowLink();
    const QString chosen =
        link ? link->OpenCNCFile(QStringLiteral("ReceiveFanuc"), QStringLiteral("Name The Received Fanuc CNC File"),
                                 FileDialogUse::FanucName)
             : QString();
    // No choice, or no main window, puts back what dialogResult holds, not what was typed since.
    Text1[0]->setText(chosen.isEmpty() ? programState().dialogResult : chosen);
}

void frmRenameFanuc::Command3_Click() {
    Text1[0]->setText(Text1[1]->text());
}

void frmRenameFanuc::Command2_Click() {
    programState().dialogResult = Text1[0]->text();
    if (const QString problem = fanucNameProblem(Text1[0]->text()); !problem.isEmpty()) {
        platform::prompts().message(problem, platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
        return;
    }
    accept();
}

// QDialog sends both Esc and a close request here; as the dialog stays visible, the close is
// ignored and accept() in Command2_Click remains the way to end it.
void frmRenameFanuc::reject() {}

} // namespace lumvo
