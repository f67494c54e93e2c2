#pragma once
// Caption translation: the captions of most dialogs, and of the main window's toolbars and menus, can be
// replaced by texts kept in the language file, and edited in place by the operator.
//
// Layout of the language file:
//   [Language-<window name>]  <window name>=window caption; <control key>=caption of a label, frame, button,
//                             check box or option button; <Tag item of a tab control>=caption of that tab
//   [Language-Buttons]        btnToolBar-<i>, btnToolBar2-<i> = captions of the main window's toolbar buttons
//   [Language-Menus]          <menu key> = caption of a main-window menu item
// A control's key is its objectName; an element of a control array, named "name(i)", is keyed "name-i".
// A tab control carries a "Tag" property, a comma list with one item per tab; the item is the tab's key, so
// two tab controls whose items coincide share one stored caption.
//
// A window's controls are walked in its control order: its child widgets depth first, in the order they
// stand among their parent's children. Controls that have no caption (text boxes, lists, picture labels)
// are passed over.

#include <QList>
#include <QString>

#include <optional>

class QAbstractButton;
class QAction;
class QCheckBox;
class QTabWidget;
class QWidget;

namespace lumvo {

class CaptionLink;
// The language layer as the windows' CaptionLink (installed by default, see captionLink()).
CaptionLink* installedLanguageCaptions();

// "lblCaption(22)" -> "lblCaption-22"; any other name stays as it is.
QString controlKey(const QString& objectName);
// "Language-" + the window's name.
QString languageSection(const QWidget* window);

// The window's controls in control order (child windows and their controls are not part of it).
QList<QWidget*> controlsInOrder(QWidget* window);
// The caption of a control, or nullopt when it has none.
std::optional<QString> controlCaption(const QWidget* control);
// Sets the caption of a control that has one; false when it has none.
bool setControlCaption(QWidget* control, const QString& caption);
// The command button of the window whose key is key, or null.
QAbstractButton* buttonByKey(QWidget* window, const QString& key);

// At a translated dialog's load: shows its language button only when language support is above 0, and,
// unless support is 0, gives each control, each tab and the window its stored caption.
void applyLanguage(QWidget* window);
// The operator edits one control's caption (after the password gate); the new caption is shown and stored.
void editControlCaption(QWidget* window, QWidget* control);
// The same for tab index of a tab control.
void editTabCaption(QWidget* window, QTabWidget* tabs, int index);
// The operator edits the window caption and up to twelve command-button captions.
void editFormCaptions(QWidget* window);

// The main window's toolbars (and receiveButtonCaption) and menus from the language file.
void applyButtonLanguage();
void applyMenuLanguage();

// The Click of a label that carries a check box's text: a set or grayed box is cleared, a clear one set.
void toggleCheckBox(QCheckBox* box);

// Wires a translated dialog's edit entries: its cmdLanguageSelect and its own double-click edit the window's
// captions (withWindowEntries), a double-click on a label, frame or option button edits that caption, and a
// double-click on a tab edits the tab. Call after the controls exist.
void enableCaptionEditing(QWidget* window, bool withLanguageButton = true, bool withWindowDoubleClick = true);

// The key of a main-window menu item ("mnuTools(0)" -> "mnuTools-0") and whether the item belongs to one of
// the three recent-file lists (then the list's name, else empty).
QString recentFileList(const QAction* item);
// A menu item's caption as the language file holds it: "-" for a separator.
QString menuCaption(const QAction* item);

} // namespace lumvo
