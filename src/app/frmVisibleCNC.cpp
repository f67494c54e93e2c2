/*
 * Lets the user tick which machines are shown, and carries that choice into the main window, the
 * optional chooser and the stored settings. The constructor fills the list from the full machine
 * combo box, so list row k and combo index k mean the same machine, and OK relies on that order
 * staying unchanged. Nothing is applied until OK, which refuses an empty selection, updates the
 * combo flags and settings together, then rebuilds the chooser and the visible list. Quit discards
 * the ticks.
 */
#include "app/frmVisibleCNC.h"
#include "app/TerminalMachineLists.h"

#include "platform/ui/WindowPlacement.h"

#include "app/frmSelectCNC.h"
#include "app/frmTerminal.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/modPassword.h"
#include "foundation/ui/modRegStuff.h"
#include "machines/MachineProfile.h"
#include "machines/ui/CaptionEditing.h"
#include "platform/Prompts.h"
#include "platform/ui/WindowPlacement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

namespace lumvo {

frmVisibleCNC::frmVisibleCNC(frmTerminal* terminal, frmSelectCNC* chooser)
    : QDialog(terminal, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), terminal_(terminal),
      chooser_(chooser) {
    setObjectName(QStringLiteral("frmVisibleCNC"));
    setWindowTitle(QStringLiteral("Hide or Select Your CNC 1-64"));
    setModal(true);

    instruction_ = new QLabel(this);
    instruction_->setObjectName(QStringLiteral("lblInstruction"));
    instruction_->setWordWrap(true);
    // Stays hidden until setInstruction supplies some text.
    instruction_->setVisible(false);
    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    List1_->setToolTip(QStringLiteral("Check the CNC machines you wish to see in your SELECT CNC LIST..."));
    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    ok_->setObjectName(QStringLiteral("Command1"));
    ok_->setDefault(true);
    quit_ = new QPushButton(QStringLiteral("&Quit"), this);
    quit_->setObjectName(QStringLiteral("Command2"));
    selectAll_ = new QPushButton(QStringLiteral("Select All"), this);
    selectAll_->setObjectName(QStringLiteral("Command3(0)"));
    deselectAll_ = new QPushButton(QStringLiteral("Deselect All"), this);
    deselectAll_->setObjectName(QStringLiteral("Command3(1)"));
    cmdLanguageSelect_ = languageSelectButton(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(instruction_, 0, 0, 1, 4);
    grid->addWidget(List1_, 1, 0, 1, 4);
    grid->addWidget(ok_, 2, 0);
    grid->addWidget(quit_, 2, 1);
    grid->addWidget(selectAll_, 3, 0);
    grid->addWidget(deselectAll_, 3, 1);
    grid->addWidget(cmdLanguageSelect_, 3, 3, Qt::AlignRight | Qt::AlignBottom);
    setMinimumSize(320, 420);

    connect(ok_, &QPushButton::clicked, this, &frmVisibleCNC::clickOk);
    // Calls the base reject directly, since a click can only come from an enabled button and needs
    // no second check.
    connect(quit_, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(selectAll_, &QPushButton::clicked, this, &frmVisibleCNC::selectAll);
    connect(deselectAll_, &QPushButton::clicked, this, &frmVisibleCNC::deselectAll);

    QComboBox* full = terminal_->controls().cmbCNC;
    for (int k = 0; k < full->count(); ++k) {
        auto* item = new QListWidgetItem(full->itemText(k), List1_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The combo's item data holds the visibility flag: -1 means shown. An item without data
        // converts to 0 and so starts unticked.
        item->setCheckState(full->itemData(k).toInt() == -1 ? Qt::Checked : Qt::Unchecked);
    }
    if (full->currentIndex() >= 0)
        List1_->setCurrentRow(full->currentIndex());
    applyCaptions(this);
}

void frmVisibleCNC::openBehindPassword(frmTerminal* terminal, frmSelectCNC* chooser) {
    // A failed password check returns before any dialog is built, so nothing changes.
    if (!checkPassword())
        return;
    auto* dialog = new frmVisibleCNC(terminal, chooser);
    dialog->exec();
    // Deleted once control is back in the main loop, never inside a nested one.
    dialog->deleteLater();
}

void frmVisibleCNC::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Centring is skipped for them so that the dialog stays where the user moved it.
    QDialog::showEvent(event);
    // At the first start the main window is not shown yet: the middle of the screen then.
    if (!event->spontaneous())
        platform::centreOnOwner(this, parentWidget());
}

void frmVisibleCNC::setInstruction(const QString& text) {
    // The text serves as window title too, so an empty string hides the label and also blanks the
    // title.
    setWindowTitle(text);
    instruction_->setText(text);
    instruction_->setVisible(!text.isEmpty());
}

void frmVisibleCNC::reject() {
    // Esc and the window's close act as Quit, and only while Quit is offered.
    if (quit_->isEnabled())
        QDialog::reject();
}

void frmVisibleCNC::selectAll() {
    for (int row = 0; row < List1_->count(); ++row)
        List1_->item(row)->setCheckState(Qt::Checked);
}

void frmVisibleCNC::deselectAll() {
    for (int row = 0; row < List1_->count(); ++row)
        List1_->item(row)->setCheckState(Qt::Unchecked);
    // The first machine stays ticked because clickOk does not accept an empty selection.
    if (List1_->count() > 0)
        List1_->item(0)->setCheckState(Qt::Checked);
}

void frmVisibleCNC::clickOk() {
    int checked = 0;
    for (int row = 0; row < List1_->count(); ++row)
        checked += List1_->item(row)->checkState() == Qt::Checked ? 1 : 0;
    if (checked == 0) {
        platform::prompts().message(QStringLiteral("You Have To Have At Least 1 CNC Setting!"), platform::Buttons::Ok,
                                    platform::Icon::Exclamation);
        // The first row is ticked for the user and the dialog stays open, so pressing OK again
        // succeeds with that machine alone.
        if (List1_->count() > 0)
            List1_->item(0)->setCheckState(Qt::Checked);
        return;
    }

    // The chooser is optional; without one, the flags, settings and main window are still updated.
    QListWidget* chooserList = chooser_ ? chooser_->List1() : nullptr;
    if (chooserList)
        chooserList->clear();
    QComboBox* full = terminal_->controls().cmbCNC;
    int firstChecked = -1;
    SettingsHold settingsWrites; // the choices of all machines in one replace of the settings file
    // Rows count from 0 but stored machines from 1, so row 0 is written to machine 1. Both counts
    // bound the loop, so neither list is read past its end.
    for (int k = 0; k < List1_->count() && k < full->count(); ++k) {
        const bool shown = List1_->item(k)->checkState() == Qt::Checked;
        full->setItemData(k, shown ? -1 : 0);
        // Every machine's choice is stored now, hidden ones too, so that a crash cannot bring them back.
        MachineSettings::machine(k + 1).setFlag(QStringLiteral("Visible"), shown);
        if (!shown)
            continue;
        if (firstChecked < 0)
            firstChecked = k;
        if (chooserList) {
            auto* item = new QListWidgetItem(full->itemText(k), chooserList);
            // The chooser lists only shown machines, so its row numbers differ from the combo's
            // and the original index is kept with each item. With rows 0 and 2 ticked, chooser
            // rows 0 and 1 carry 0 and 2.
            item->setData(Qt::UserRole, k);
        }
    }
    // Committed only after the loop, when every machine's flag has been set; a failure warns but
    // does not stop the window from being updated.
    if (!settingsWrites.commit())
        warnSettingsNotWritten(); // the choices still apply until the program ends
    if (chooserList && chooserList->count() > 0)
        chooserList->setCurrentRow(0);
    // Selects the first shown machine, so a machine that was just hidden does not remain current.
    // With rows 2 and 5 ticked, index 2 becomes current.
    if (firstChecked >= 0)
        full->setCurrentIndex(firstChecked);
    seedVisibleCNC(terminal_->controls());
    terminal_->controls().cmbCNCVisible->setCurrentIndex(0);
    // Applied once more, for the case where the first shown machine was already current.
    terminal_->clickCNC_COMBO();
    accept();
}

} // namespace lumvo
