#pragma once
// Drives modal dialogs from a test: while the code under test sits in a dialog's exec(), the steps queued here
// run one by one on the dialog that is modal at that moment (each step waits, on a generous bound, for a
// modal dialog to appear). A modal dialog that finds no step left fails the test and is closed, so that a
// test never hangs.

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace lumvo::test {

class ModalDriver {
public:
    using Step = std::function<void(QWidget* dialog)>;

    ModalDriver();
    ~ModalDriver();

    void then(Step step) { steps_.push_back(std::move(step)); }
    int dialogsSeen() const { return seen_; }
    bool allStepsDone() const { return steps_.empty(); }

private:
    void poll();

    QTimer timer_;
    std::deque<Step> steps_;
    QPointer<QWidget> lastDialog_;
    int seen_ = 0;
};

// Types text into a box the way the keyboard would (key presses to the focused child of the dialog).
void typeKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});

} // namespace lumvo::test
