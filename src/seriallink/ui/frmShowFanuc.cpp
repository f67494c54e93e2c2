/*
 * Builds a modal window with a label, a list that starts empty and a Close button; the widgets are
 * public members, so the caller fills them between construction and showing.
 */
#include "seriallink/ui/frmShowFanuc.h"

#include "foundation/ui/DialogKeys.h"
#include "machines/ui/CaptionEditing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

frmShowFanuc::frmShowFanuc(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("frmShowFanuc"));
    setWindowTitle(QStringLiteral("Files Saved From CNC"));
    useFixedDialogFrame(this);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Files Saved Off Line From CNC-Save-All"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setMinimumSize(420, 200);
    Command1 = new QPushButton(QStringLiteral("Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    // Closing only hides the dialog, so the list can still be read until its owner destroys it.
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    // Made without a parent: addLayout below hands it to the main layout, which then owns it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(List1);
    layout->addLayout(buttons);
    applyCaptions(this);
}

} // namespace lumvo
