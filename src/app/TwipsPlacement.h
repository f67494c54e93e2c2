#pragma once
// Widgets placed in twips, as the main window lays itself out: the place a widget was given is kept with it,
// so that reading it back gives the twips exactly, not the rounded pixels.

#include "app/TerminalLayout.h"

class QWidget;

namespace lumvo::layout {

void setTwips(QWidget* widget, int left, int top, int width, int height);
// A rectangle of negative size (a window smaller than its margins) leaves the widget where it is.
void setTwipsRect(QWidget* widget, const Rect& r);
// The place last given in twips, else the widget's geometry converted.
Rect placeOf(const QWidget* widget);

} // namespace lumvo::layout
