#pragma once
// How the machine dialogs hand their captions to the caption layer: translation at load, the small green
// button and the double-click on the window that edit all captions, and the clicks on single controls that
// edit one caption.

class QPushButton;
class QWidget;

namespace lumvo {

enum class CaptionTrigger { Click, DoubleClick };

// Translates the window's captions.
void applyCaptions(QWidget* window);

// The small green button `cmdLanguageSelect` that edits the window's captions; the window's own double-click
// does the same.
QPushButton* languageSelectButton(QWidget* window);

// The given click on the control edits its caption.
void editCaptionOn(QWidget* control, CaptionTrigger trigger);

} // namespace lumvo
