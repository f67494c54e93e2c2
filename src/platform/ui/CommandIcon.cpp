/*
 * Tries the themed icon first and turns to a style's standard picture only when the themed one is
 * null.
 */
#include "platform/ui/CommandIcon.h"

#include <QApplication>
#include <QWidget>

namespace lumvo::platform {

QIcon commandIcon(const QString& name, QStyle::StandardPixmap fallback, const QWidget* widget) {
    const QIcon themed = commandIcon(name);
    if (!themed.isNull())
        return themed;
    return (widget ? widget->style() : QApplication::style())->standardIcon(fallback);
}

} // namespace lumvo::platform
