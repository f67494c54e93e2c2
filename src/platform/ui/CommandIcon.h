#pragma once
// A command's icon on a window's button.

#include "platform/Desktop.h"

#include <QStyle>

class QWidget;

namespace lumvo::platform {

// A command's icon from the freedesktop theme (commandIcon above), else the style's own picture: the style of
// `widget`, or the application's when there is none.
QIcon commandIcon(const QString& name, QStyle::StandardPixmap fallback, const QWidget* widget = nullptr);

} // namespace lumvo::platform
