/*
 * Edits six pairs of file extension and description for the current machine, under keys built from
 * the prefix given by the opener. The constructor builds the boxes and ends with load(), which
 * fills them from the settings; Command1_Click tidies the pairs and writes them back. eventFilter
 * sits in front of all twelve boxes and drops characters that allowExtensionCharsOnly refuses.
 * Cancelling writes nothing.
 */
#include "machines/ui/frmExtensions.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/modText.h"
#include "foundation/ui/DialogKeys.h"
#include "machines/MachineProfile.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/DialogButtons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

namespace {

// With the prefix "SendExtension", slot 1 gives "SendExtension1" for the extension and, with the
// middle part "Type", "SendExtensionType1" for its description. Slots count from 1 while the box
// arrays count from 0.
QString slotKey(const QString& prefix, const char* middle, int slot) {
    return prefix + QLatin1String(middle) + QString::number(slot);
}

} // namespace

// The prefix is copied at once because dialogResult is shared with other dialogs and may hold
// something else by the time Ok is pressed.
frmExtensions::frmExtensions(QWidget* parent) : QDialog(parent), prefix_(programState().dialogResult) {
    setObjectName(QStringLiteral("frmExtensions"));
    setWindowTitle(QStringLiteral("File Extensions"));
    useFixedDialogFrame(this);
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("Enter File Extension And File Description"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(Frame1);
    const char* heads[2] = {"Ext.", "File Description"};
    for (int i = 0; i < 2; ++i) {
        Label1[i] = new QLabel(QString::fromLatin1(heads[i]), Frame1);
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        grid->addWidget(Label1[i], 0, i);
        editCaptionOn(Label1[i], CaptionTrigger::Click);
    }
    for (int i = 0; i < 6; ++i) {
        txtExtension[i] = new QLineEdit(Frame1);
        txtExtension[i]->setObjectName(QStringLiteral("txtExtension(%1)").arg(i));
        txtExtension[i]->setMaxLength(3);
        txtExtension[i]->setFixedWidth(56);
        txtFileType[i] = new QLineEdit(Frame1);
        txtFileType[i]->setObjectName(QStringLiteral("txtFileType(%1)").arg(i));
        txtFileType[i]->setMaxLength(20);
        txtFileType[i]->setMinimumWidth(200);
        txtExtension[i]->installEventFilter(this);
        txtFileType[i]->installEventFilter(this);
        grid->addWidget(txtExtension[i], i + 1, 0);
        grid->addWidget(txtFileType[i], i + 1, 1);
    }
    editCaptionOn(Frame1, CaptionTrigger::DoubleClick);

    makeCommand1(this, Command1, QStringLiteral("&Ok"), QStringLiteral("&Cancel"),
                 [this](int i) { Command1_Click(i); });
    Command1[0]->setDefault(true);
    cmdLanguageSelect = languageSelectButton(this);

    auto* buttons = bottomButtonRow(cmdLanguageSelect, {Command1[0], Command1[1]});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    load();
}

// Only slot 1 has defaults, "TXT" and "CNC File"; the other five start empty when nothing is
// stored.
void frmExtensions::load() {
    const MachineSettings machine = MachineSettings::current();
    for (int i = 0; i < 6; ++i) {
        const int slot = i + 1;
        txtExtension[i]->setText(
            machine.text(slotKey(prefix_, "", slot), slot == 1 ? QStringLiteral("TXT") : QString()));
        txtFileType[i]->setText(
            machine.text(slotKey(prefix_, "Type", slot), slot == 1 ? QStringLiteral("CNC File") : QString()));
    }
    applyCaptions(this);
}

void frmExtensions::Command1_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    const MachineSettings machine = MachineSettings::current();
    for (int i = 0; i < 6; ++i) {
        // A description never outlives its extension. Typing "nc" with no description stores "NC"
        // and "NC File", whereas a description beside an empty extension is stored as empty text.
        const QString ext = txtExtension[i]->text().toUpper();
        QString description = txtFileType[i]->text();
        if (ext.isEmpty())
            description.clear();
        else if (description.isEmpty())
            description = ext + QStringLiteral(" File");
        // Empty slots are written too; skipping them would leave an extension that the operator
        // has just cleared in the settings.
        machine.setText(slotKey(prefix_, "", i + 1), ext);
        machine.setText(slotKey(prefix_, "Type", i + 1), description);
    }
    accept();
}

// Returning true swallows the key press before the box sees it. An arrow key has no printable
// text, so its code stays 0 and it passes unchecked; Backspace is put to the check as code 8.
bool frmExtensions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only keys that type a character are checked; moving the caret and deleting stay free.
        int code = 0;
        if (key->key() == Qt::Key_Backspace)
            code = 8;
        else if (!key->text().isEmpty() && key->text()[0].isPrint())
            code = key->text()[0].unicode();
        if (code && !allowExtensionCharsOnly(code))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lumvo
