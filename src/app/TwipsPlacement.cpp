/*
 * Keeps a widget's twips in its twipsRect property beside the pixel geometry, so reading a place
 * back adds no rounding.
 */
#include "app/TwipsPlacement.h"

#include <QRect>
#include <QVariant>
#include <QWidget>

namespace lumvo::layout {

void setTwips(QWidget* widget, int left, int top, int width, int height) {
    widget->setProperty("twipsRect", QRect(left, top, width, height));
    widget->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

void setTwipsRect(QWidget* widget, const Rect& r) {
    // Zero sizes pass; a negative one leaves both the property and the geometry untouched.
    if (r.width < 0 || r.height < 0)
        return;
    setTwips(widget, r.left, r.top, r.width, r.height);
}

Rect placeOf(const QWidget* widget) {
    const QVariant stored = widget->property("twipsRect");
    // The stored place wins even if the widget's geometry was since changed by other means.
    if (stored.isValid()) {
        const QRect r = stored.toRect();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    const QRect g = widget->geometry();
    return {toTwips(g.x()), toTwips(g.y()), toTwips(g.width()), toTwips(g.height())};
}

} // namespace lumvo::layout
