#pragma once
// The small green button of the translated dialogs that lets the operator edit the window's captions. It is
// offered only while the caption layer is installed; a click hands the whole window to it.

class QPushButton;
class QWidget;

namespace lumvo {

// A new button "cmdLanguageSelect" on the window; the caller places it in its layout.
QPushButton* makeLanguageSelectButton(QWidget* window);

} // namespace lumvo
