/*
 * Offers the list files found in the program folder when the dialog is built, together with the
 * trigger key code. Buttons and Esc all go through Command1_Click(): Update puts the file name in
 * the program state and the key code in the settings, Edit opens the selected file in an editor
 * window, and Cancel just closes. An empty selectedName() means there is nothing to choose or
 * open. Keys released in the code box pass through eventFilter() first.
 */
#include "editor/ui/frmIntelli.h"

#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogKeys.h"
#include "machines/ui/CaptionEditing.h"
#include "platform/KeyCodes.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

frmIntelli::frmIntelli(EditorWindows& editors, QWidget* parent) : QDialog(parent), editors_(editors) {
    setObjectName(QStringLiteral("frmIntelli"));
    setWindowTitle(QStringLiteral("intelliCode Files"));
    useFixedDialogFrame(this);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("List Of intelliCode files"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    editCaptionOn(Label1, CaptionTrigger::DoubleClick);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    Label2 = new QLabel(QStringLiteral("Type In ?"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    editCaptionOn(Label2, CaptionTrigger::DoubleClick);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->installEventFilter(this);
    const char* const captions[3] = {"&Update", "&Cancel", "&Edit"};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        Command1[i]->setAutoDefault(false);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    Command1[0]->setDefault(true);
    cmdLanguageSelect = languageSelectButton(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(List1);
    auto* trap = new QHBoxLayout;
    trap->addWidget(Label2);
    trap->addWidget(Text1, 1);
    layout->addLayout(trap);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdLanguageSelect, 0, Qt::AlignBottom);
    buttons->addStretch(1);
    for (QPushButton* button : Command1)
        buttons->addWidget(button);
    layout->addLayout(buttons);
    List1->setMinimumSize(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22, fontMetrics().height() * 7);

    // The list files of the program folder, in name order; ".itc" in any case.
    QDir folder(platform::programFolder());
    const QStringList names = folder.entryList({QStringLiteral("*.itc")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    List1->addItems(names);
    // With no file to choose, Update and Edit are switched off; reject() looks at the Edit button,
    // so Esc then cancels.
    if (names.isEmpty()) {
        setWindowTitle(QStringLiteral("No intelliCode Files Found"));
        Command1[0]->setEnabled(false);
        Command1[2]->setEnabled(false);
    } else {
        const QString current = programState().intelliCodeFileName;
        int found = -1;
        for (int i = 0; i < names.size() && found < 0; ++i) {
            if (names[i].compare(current, Qt::CaseInsensitive) == 0)
                found = i;
        }
        // When the current name is not in the list the first row is selected, and Update would
        // store that one. The title names a file only on a match.
        List1->setCurrentRow(found < 0 ? 0 : found);
        if (found >= 0)
            setWindowTitle(QStringLiteral("Current intelliCode File [") + names[found] + QStringLiteral("]"));
    }
    Text1->setText(GetSettingX(QStringLiteral("Settings"), QStringLiteral("intelliTrap"), QStringLiteral("191")));
    applyCaptions(this);
}

QString frmIntelli::selectedName() const {
    const QListWidgetItem* item = List1->currentItem();
    return item ? item->text() : QString();
}

void frmIntelli::Command1_Click(int index) {
    if (index == 0) {
        // Without a selection the stored name stays, while the key code is saved in either case.
        if (!selectedName().isEmpty())
            programState().intelliCodeFileName = selectedName();
        SaveSettingX(QStringLiteral("Settings"), QStringLiteral("intelliTrap"), Text1->text());
        accept();
        return;
    }
    if (index == 2 && !selectedName().isEmpty()) {
        const QString path = platform::programFolder() + QLatin1Char('/') + selectedName();
        // The list was read when the dialog was built, so the file may be gone by now.
        if (FileExists(path))
            editors_.fileAlreadyOpen(path);
        else
            platform::prompts().message(QStringLiteral("Cant Find intelliCode File"), platform::Buttons::Ok,
                                        platform::Icon::Critical, platform::programTitle());
    }
    // The base class is named because this class's own reject() calls Command1_Click() and would
    // recurse without end. Edit leaves this way too, so it does not change the chosen list.
    QDialog::reject();
}

void frmIntelli::reject() {
    // Esc is the Edit button's key, as long as Edit can be pressed.
    Command1_Click(Command1[2]->isEnabled() ? 2 : 1);
}

// Acts on the release, after the press has typed its character; setText() then replaces the whole
// content with the code. If Shift is let go first, the typed character stays.
bool frmIntelli::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A code of 0 and the release of Shift itself are passed over, so neither overwrites the
        // box.
        const int code = platform::virtualKeyCode(key->key());
        // With Shift held the box takes the released key's code (Shift and "/?" give 191).
        if ((platform::shiftMask(key->modifiers()) & 1) && code != 0 && key->key() != Qt::Key_Shift)
            Text1->setText(QString::number(code));
    }
    return QDialog::eventFilter(watched, event);
}

// The base class gets the key afterwards, for that is where Esc becomes reject() and Enter presses
// Update.
void frmIntelli::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

} // namespace lumvo
