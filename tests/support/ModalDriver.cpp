/*
 * A repeating timer keeps ticking inside the nested event loop of a dialog's exec(). Each tick
 * takes one step off the front of the queue and runs it on the active modal widget; with the queue
 * empty, it fails the test and closes that widget instead.
 */
#include "support/ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace lumvo::test {

ModalDriver::ModalDriver() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

ModalDriver::~ModalDriver() {
    timer_.stop();
}

void ModalDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    // A dialog that stays open over several ticks counts once. The QPointer turns null when its
    // widget is destroyed, so a new dialog at the same address still counts.
    if (modal != lastDialog_) {
        lastDialog_ = modal;
        ++seen_;
    }
    if (steps_.empty()) {
        ADD_FAILURE() << "unexpected modal dialog " << qPrintable(modal->objectName());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        return;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(modal);
}

void typeKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

} // namespace lumvo::test
