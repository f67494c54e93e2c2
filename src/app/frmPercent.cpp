/*
 * Shows a wait cursor while its window is in use and turns a press of Cancel into the shared
 * toolCancelled flag, which the running work has to look at itself. Qt stacks override cursors, so
 * busyCursor_ records whether this window has one in place, and hiding or destroying the window
 * takes it off.
 */
#include "app/frmPercent.h"

#include "foundation/ProgramState.h"
#include "foundation/ui/ProgressBox.h"
#include "platform/EventYield.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumvo {

frmPercent::frmPercent(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmPercent"));
    picture1_ = new ProgressBox(this);
    picture1_->setObjectName(QStringLiteral("picture1"));
    picture1_->setMinimumSize(256, 26);
    Command1_ = new QPushButton(QStringLiteral("Cancel"), this);
    Command1_->setObjectName(QStringLiteral("Command1"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(picture1_);
    column->addWidget(Command1_, 0, Qt::AlignHCenter);
    setMinimumWidth(420);
    connect(Command1_, &QPushButton::clicked, this, &frmPercent::clickCancel);
}

frmPercent::~frmPercent() {
    restoreCursor();
}

void frmPercent::restoreCursor() {
    if (busyCursor_) {
        QApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
}

bool frmPercent::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::WindowActivate:
        raise();
        // The window can be activated many times while shown; one cursor is set, to match the one
        // restore.
        if (!busyCursor_) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            busyCursor_ = true;
        }
        break;
    case QEvent::WindowDeactivate:
        // Back to the front whenever another window takes the focus.
        if (isVisible())
            QTimer::singleShot(0, this, [this] {
                // Asked again because the window may have been hidden before the delayed call
                // runs.
                if (isVisible())
                    raise();
            });
        break;
    case QEvent::Hide:
        restoreCursor();
        break;
    default:
        break;
    }
    return QDialog::event(e);
}

void frmPercent::reject() {
    // Esc presses Cancel, and only while Cancel is offered.
    if (Command1_->isEnabled())
        clickCancel();
}

void frmPercent::clickCancel() {
    if (!Command1_->isEnabled())
        return;
    // Set before events are let through, so code that runs during the yield already sees the
    // cancellation.
    programState().toolCancelled = true;
    platform::yieldEventsNow();
    // Closed, not deleted: the window belongs to its user.
    hide();
    // Does nothing if the hide event has already restored the cursor.
    restoreCursor();
}

} // namespace lumvo
