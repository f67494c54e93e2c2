/*
 * Lets the operator pick the current machine from a modal list of those shown. The list is a
 * filtered copy of the main window's full combo box, and each row carries its index there, so a
 * choice can be applied to both the visible and the full combo box. Ok and Cancel leave "True" or
 * "False" in the program state besides closing the dialog, and callers can read the outcome there.
 * The list must be filled before the current machine is looked up in it.
 */
#include "app/frmSelectCNC.h"

#include "app/frmTerminal.h"
#include "app/frmVisibleCNC.h"
#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/modPassword.h"
#include "machines/ui/CaptionEditing.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

frmSelectCNC::frmSelectCNC(frmTerminal* terminal)
    : QDialog(terminal, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), terminal_(terminal) {
    setObjectName(QStringLiteral("frmSelectCNC"));
    setWindowTitle(QStringLiteral("Select CNC Machine"));
    setModal(true);

    Label1_ = new QLabel(QStringLiteral("&Select CNC Machine"), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    Label1_->setBuddy(List1_);
    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    ok_->setObjectName(QStringLiteral("Command1(0)"));
    ok_->setToolTip(QStringLiteral("Accept This As The Current CNC Profile..."));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Command1(1)"));
    cancel_->setToolTip(QStringLiteral("Quit"));
    hide_ = new QPushButton(QStringLiteral("Hide"), this);
    hide_->setObjectName(QStringLiteral("Command3"));
    hide_->setToolTip(
        QStringLiteral("Hide or Reveal CNC machines.  Then you can add/delete CNC machines from your list..."));
    cmdLanguageSelect_ = languageSelectButton(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(hide_);
    buttons->addStretch();
    buttons->addWidget(cmdLanguageSelect_, 0, Qt::AlignBottom);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Label1_);
    column->addWidget(List1_);
    column->addLayout(buttons);
    setMinimumSize(300, 260);

    connect(ok_, &QPushButton::clicked, this, &frmSelectCNC::clickOk);
    connect(cancel_, &QPushButton::clicked, this, &frmSelectCNC::clickCancel);
    connect(hide_, &QPushButton::clicked, this, &frmSelectCNC::clickHide);
    connect(List1_, &QListWidget::itemDoubleClicked, this, &frmSelectCNC::clickOk);

    if (programState().findWindowShown)
        if (MainWindowLink* link = mainWindowLink())
            link->hideFindWindow();
    fillList();
    // The current machine is found by its place in the full list: two machines may share one name.
    const int current = terminal_->controls().cmbCNC->currentIndex();
    // When the current machine is hidden, or there is none, no row matches and no row is selected
    // here. Ok then closes without changing the machine unless the operator picks one.
    for (int row = 0; row < List1_->count(); ++row) {
        if (List1_->item(row)->data(Qt::UserRole).toInt() == current) {
            List1_->setCurrentRow(row);
            break;
        }
    }
    if (List1_->count() == 0)
        platform::prompts().message(QStringLiteral("You Dont Have Any CNC Machines Visible!!!"), platform::Buttons::Ok,
                                    platform::Icon::Exclamation);
    applyCaptions(this);
    editCaptionOn(Label1_, CaptionTrigger::DoubleClick);
}

void frmSelectCNC::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1)
        forwardHelpKey(objectName(), *e);
    // The base class still gets the key: Esc reaches reject(), and Enter presses the default
    // button, which is Ok.
    QDialog::keyPressEvent(e);
}

void frmSelectCNC::fillList() {
    List1_->clear();
    QComboBox* full = terminal_->controls().cmbCNC;
    for (int k = 0; k < full->count(); ++k) {
        // Item data of -1 marks a shown machine. With data -1, 0, -1 the list gets two rows,
        // carrying the full positions 0 and 2.
        if (full->itemData(k).toInt() != -1)
            continue;
        // Passing List1_ as the parent appends the item and gives the list ownership of it, so
        // clear() deletes it on the next fill.
        auto* item = new QListWidgetItem(full->itemText(k), List1_);
        item->setData(Qt::UserRole, k);
    }
}

bool frmSelectCNC::event(QEvent* e) {
    // The openers set the busy pointer; the chooser puts it back once it is up.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && !pointerRestored_) {
        // Show and WindowActivate both arrive on opening, and whichever is first does the work. Qt
        // keeps override cursors as a stack, so a second restore on a later activation could
        // remove a pointer that another operation had set.
        pointerRestored_ = true;
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    return QDialog::event(e);
}

void frmSelectCNC::clickOk() {
    const int row = List1_->currentRow();
    // A list widget that receives the focus can have a current row that is not selected, so the
    // selection is tested as well as the row.
    if (row >= 0 && List1_->currentItem() && List1_->currentItem()->isSelected()) {
        // The row number serves directly as the index in cmbCNCVisible. This relies on that box
        // holding the same shown machines in the same order as fillList puts them.
        terminal_->controls().cmbCNCVisible->setCurrentIndex(row);
        // The visible list may already stand on that entry while another machine was made current.
        const int fullIndex = List1_->currentItem()->data(Qt::UserRole).toInt();
        if (terminal_->controls().cmbCNC->currentIndex() != fullIndex)
            terminal_->controls().cmbCNC->setCurrentIndex(fullIndex);
    }
    // Set even when no row was selected: "True" means the dialog was confirmed, not that the
    // machine changed.
    programState().dialogResult = QStringLiteral("True");
    accept();
}

void frmSelectCNC::clickCancel() {
    programState().dialogResult = QStringLiteral("False");
    // The base version is named explicitly because this class's reject() calls clickCancel; a
    // plain reject() would recurse without end.
    QDialog::reject();
}

void frmSelectCNC::reject() {
    // Esc and the window's close box arrive here, so they too leave "False" in the program state.
    clickCancel();
}

void frmSelectCNC::clickHide() {
    frmVisibleCNC::openBehindPassword(terminal_, this);
}

} // namespace lumvo
