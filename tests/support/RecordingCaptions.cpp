/*
 * Sends a left-button press and release straight to a widget, near its top left corner, and
 * returns once both are handled.
 */
#include "support/RecordingCaptions.h"

#include <QApplication>
#include <QMouseEvent>

namespace lumvo::test {

void mouseClick(QWidget* widget, bool doubleClick) {
    const QPointF at(2, 2);
    // A double-click is sent as the double-click event alone, without the ordinary click that
    // precedes it on a desktop.
    QMouseEvent press(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at, widget->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace lumvo::test
