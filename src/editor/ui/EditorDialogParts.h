#pragma once
// Small pieces the editor's tool dialogs share: the label beside a check box or option button that works the
// box when clicked (and edits its own caption on a double-click), and Latin-1 text of a line edit as program
// bytes.

#include <QByteArray>
#include <QString>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;

namespace lumvo::editor {

// Makes a left click on label toggle a check box or select an option button, as a click on the box's own caption
// does.
void clickWorksBox(QLabel* label, QAbstractButton* box);

// A label named `name` whose click toggles a check box or selects an option button.
QLabel* boxLabel(const QString& name, const QString& caption, QAbstractButton* box, QWidget* parent);

// A text box's text as the bytes it stands for in a program (one character one byte).
QByteArray programBytes(const QLineEdit* box);

} // namespace lumvo::editor
