#pragma once
// The key, shift and button codes that the editing control's events report, in the numbering that key
// handlers compare against: Windows virtual-key codes (V 86, Insert 45, Delete 46, F1 112, "/?" 191, ...),
// a shift mask of 1 Shift, 2 Ctrl, 4 Alt, and a button mask of 1 left, 2 right, 4 middle.
#include <QtCore/qnamespace.h>

namespace lumvo::platform {

// The virtual-key code of a Qt key; 0 for keys without one. Shifted digits report their digit key.
int virtualKeyCode(int qtKey);

// The same for a key of the numeric keypad, which has codes of its own for its digits and operators.
int keypadKeyCode(int qtKey);

int shiftMask(Qt::KeyboardModifiers modifiers);
int buttonMask(Qt::MouseButton button);

} // namespace lumvo::platform
