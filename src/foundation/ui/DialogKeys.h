#pragma once
// Small pieces the program's dialogs share: F1 handed to the main window's help handler, password boxes that
// show each character as "*", and a window frame without a close box.

#include <QString>

class QDialog;
class QKeyEvent;
class QLineEdit;

namespace lumvo {

// Hands a key press to the main window's help handler as the window's KeyDown would: the key code as on
// Windows (112 = F1) and the shift mask 1 Shift, 2 Ctrl, 4 Alt. Keys without a Windows code are not handed on.
void forwardHelpKey(const QString& windowName, const QKeyEvent& event);

// Shows each typed character as "*".
void showAsStars(QLineEdit* box);

// A fixed dialog frame: title bar without close, minimise or maximise buttons, not in the task bar.
void useFixedDialogFrame(QDialog* dialog);

} // namespace lumvo
