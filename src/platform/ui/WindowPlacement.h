#pragma once
// Where a window that restores a stored size or place may stand: a size stored at another font size or on a
// larger screen must not push the window's title bar, menu or buttons off the screen.

#include <QMargins>
#include <QRect>

class QWidget;

namespace lumvo::platform {

// The frame (window plus the window manager's decoration) made no larger than area and moved by the least
// amount that brings all of it inside area. A frame that already lies inside comes back as it is.
QRect fitInside(const QRect& frame, const QRect& area);

// Applies fitInside to a top-level window on the available area of its screen (the area without panels);
// the decoration is kept, so the client area shrinks by what the frame has to lose.
void keepOnScreen(QWidget* window);

// Places a window that is about to be shown with its middle on its owner's window (on the middle of the screen
// when the owner is not shown, as at the first start), then keeps it inside the screen as keepOnScreen does.
void centreOnOwner(QWidget* window, const QWidget* owner);

} // namespace lumvo::platform
