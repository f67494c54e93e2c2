#pragma once
// Building blocks of the program's dialogs: controls made with their object names, framed groups with a grid
// of label and control rows, pages that keep their frames at the top, and the check box values as the
// settings store them. Dialogs use Qt layouts; sizes given here are minimums, so Linux fonts never cut a
// caption.

#include <QSize>
#include <QString>

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace lumvo::dialog {

QLineEdit* lineEdit(const QString& name, QWidget* parent, int maxLength = 0); // 0: no limit
QComboBox* dropDown(const QString& name, QWidget* parent);
QCheckBox* checkBox(const QString& name, QWidget* parent);
QLabel* label(const QString& name, const QString& caption);
// A button that never becomes the default by taking the focus; tip is its tool tip.
QPushButton* button(const QString& name, const QString& text, QWidget* parent, const QString& tip = {});
// The narrow "..." button beside a box.
QPushButton* dotsButton(const QString& name, QWidget* parent, const QString& tip = {});
QGroupBox* frame(const QString& name, const QString& caption, QWidget* parent);
// The grid of a frame's rows, with the dialogs' spacing.
QGridLayout* grid(QWidget* owner);
// A row of a grid: the label (may be null) at the left, the control and an optional button at the right.
void addRow(QGridLayout* grid, QLabel* label, QWidget* control, QWidget* extra = nullptr);
// A tab page that keeps its frames at the top; the label columns of their grids line up.
QWidget* page(std::initializer_list<QWidget*> frames);
// Frames stacked in one column whose grids read as one table: each grid's label column is as wide as the widest
// label among them, and stays so when a caption or the font changes.
void alignLabelColumns(std::initializer_list<QWidget*> frames);

// Every page of the tab control (and of the tab controls on its pages) scrolls when the screen has less room
// than the page asks for. Where there is room the page shows whole, without scroll bars, as before; a dialog
// sized by fitToScreen then never grows past the screen. Call it once the pages are added.
void scrollPages(QTabWidget* tabs);

// Sizes a window to what its contents ask for (and at least atLeast), no taller than the available area of its
// screen.
void fitToScreen(QWidget* window, QSize atLeast = {});

// A check box's value as stored: 0 unticked, 1 ticked, 2 grey.
int checkValue(const QCheckBox* box);
// Sets the box from a stored value; any value other than 0, 1 or 2 leaves it as it is.
void setCheckValue(QCheckBox* box, long long value);

// The busy mouse pointer while a dialog opens, and back to normal (every busy pointer set is taken off).
void busyMousePointer();
void restoreMousePointer();

} // namespace lumvo::dialog
