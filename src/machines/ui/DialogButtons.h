#pragma once
// The buttons the machine dialogs share: the two-element button array `Command1` and the bottom row with the
// caption button at the left and the command buttons at the right.

#include <QString>

#include <functional>
#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace lumvo {

// Makes `Command1(0)` and `Command1(1)`; neither is a default button until the window makes one so. A click
// calls onClick with the element's index.
void makeCommand1(QWidget* window, QPushButton* (&Command1)[2], const QString& first, const QString& second,
                  const std::function<void(int)>& onClick);

// The caption button (may be null) at the left, the buttons at the right.
QHBoxLayout* bottomButtonRow(QPushButton* languageButton, std::initializer_list<QPushButton*> buttons);

// The Run (0), Store (1) and Cancel (2) buttons of a dialog that keeps its choices in the machine's section:
// Store stores them and stays, Cancel rejects; Run offers to store unsaved changes, then hides the dialog and
// returns true, the dialog's work to do.
bool runStoreCancel(QDialog& dialog, int index, bool changed, const std::function<void()>& store);

} // namespace lumvo
