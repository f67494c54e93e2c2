/*
 * Works out where a window may stand and moves or shrinks it to fit. fitInside is the pure
 * geometry; keepOnScreen applies it to a window's frame, and centreOnOwner picks a place first and
 * then hands over to keepOnScreen.
 */
#include "platform/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace lumvo::platform {

QRect fitInside(const QRect& frame, const QRect& area) {
    if (area.isEmpty())
        return frame;
    // Shrinking comes first: it keeps the upper bound of both clamps from falling below the lower
    // one, which std::clamp requires.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    // QRect::right() is left + width - 1, hence the + 1. In an area from 0 to 1919 a frame 400
    // wide may start at 1520 at most.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

void keepOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QRect fitted = fitInside(frame, screen->availableGeometry());
    if (fitted == frame)
        return;
    // resize takes the client size but move the frame's corner, so the decoration is measured on
    // each side and taken off the size only.
    const QMargins decoration(window->geometry().left() - frame.left(), window->geometry().top() - frame.top(),
                              frame.right() - window->geometry().right(), frame.bottom() - window->geometry().bottom());
    // A window whose minimum size is larger than the screen cannot shrink further; its top left stays on it.
    const QSize client = (fitted - decoration).size().expandedTo(window->minimumSize());
    window->resize(client);
    window->move(fitted.topLeft());
}

void centreOnOwner(QWidget* window, const QWidget* owner) {
    const QWidget* ownerWindow = owner ? owner->window() : nullptr;
    const bool ownerShown = ownerWindow && ownerWindow->isVisible();
    QScreen* screen = ownerShown && ownerWindow->screen() ? ownerWindow->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), window->frameGeometry().size());
    frame.moveCenter(ownerShown ? ownerWindow->frameGeometry().center() : area.center());
    // Only the position is used here; a frame too large for the area is shrunk by keepOnScreen.
    window->move(fitInside(frame, area).topLeft());
    keepOnScreen(window);
}

} // namespace lumvo::platform
