/*
 * Replaces the captions of windows, tabs, toolbars and menus with texts from the language file and
 * lets the operator edit them in place. At load, a window's controls are listed in control order
 * and each key is looked up in the window's section, with the present caption passed along as the
 * default. Edits run the other way: a double-click or the language button leads through the
 * password check to the editor, whose answer comes back in programState().dialogResult. Both
 * directions build section and key with the same helpers, so a saved caption is found again at the
 * next load. A support value of 0 turns off lookup and editing.
 */
#include "foundation/ui/modLanguage.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/modText.h"
#include "foundation/ui/CaptionLink.h"
#include "foundation/ui/MainWindowCaptions.h"
#include "foundation/ui/frmLanguage.h"
#include "foundation/ui/modPassword.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace lumvo {

namespace {

constexpr int offeredButtonBoxes = 12;
const QString buttonsSection = QStringLiteral("Language-Buttons");
const QString menusSection = QStringLiteral("Language-Menus");

// The callers tell three cases apart: 0 leaves the captions alone, any other value applies the
// stored ones, and only a value above 0 also shows the language button. With -1 a dialog is
// translated but its button stays hidden.
int languageSupport() {
    return programState().useLanguageSupport;
}

// The items of a tab control's Tag, the keys of its tabs. An INI key name cannot begin or end with a blank
// (the file format drops them), so a blank after a comma is dropped here too: " Special" is keyed "Special".
QStringList tagItems(const QTabWidget* tabs) {
    const QString tag = tabs->property("Tag").toString();
    const int count = splitIntoList(tag, QStringLiteral(","));
    // The split leaves its result in the shared splitList, which is read from index 1 on. The
    // items are copied out at once, so a later split cannot change them under the caller.
    QStringList items = programState().splitList.mid(1, count);
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

// Lists a parent before its own children, so a frame comes ahead of the controls inside it. A
// child that is a window is left out together with everything below it.
void addChildrenInOrder(QWidget* parent, QList<QWidget*>& out) {
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        out << widget;
        // A tab control's pages are reached through its internal stack; walking on finds their controls.
        addChildrenInOrder(widget, out);
    }
}

bool skippedAtLoad(const QWidget* window, const QString& key) {
    // The machine settings dialog sets these two from its strip options itself.
    return window->objectName() == QLatin1String("frmProperties") &&
           (key == QLatin1String("lblCaption-2") || key == QLatin1String("lblCaption-3"));
}

// The floating axis-transformation window would cover the modal caption editor; it steps aside meanwhile.
int showEditor(frmLanguage& editor) {
    // The QPointer turns null if the floating window is destroyed while the editor runs its own
    // event loop, so the later show() cannot reach a deleted widget.
    QPointer<QWidget> floating;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmSpeedFeeds") && w->isVisible())
            floating = w;
    if (floating)
        floating->hide();
    const int result = editor.exec();
    if (floating)
        floating->show();
    return result;
}

// The real caption layer, installed as the windows' CaptionLink.
class LanguageCaptions final : public CaptionLink {
public:
    void applyLanguage(QWidget* window) override { lumvo::applyLanguage(window); }
    void editFormCaptions(QWidget* window) override { lumvo::editFormCaptions(window); }
    void editControlCaption(QWidget* control) override { lumvo::editControlCaption(control->window(), control); }
};

// One filter object serves a window and the controls in it that enableCaptionEditing chose. It is
// a child of the window and is deleted with it, so window_ needs no null check.
class CaptionEditEntries final : public QObject {
public:
    CaptionEditEntries(QWidget* window, bool windowDoubleClick)
        : QObject(window), window_(window), windowDoubleClick_(windowDoubleClick) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        // A double-click on the window itself is passed on even after the editor ran; those on a
        // tab or a captioned control are consumed, so they do not reach the widget as well.
        if (watched == window_) {
            if (windowDoubleClick_)
                editFormCaptions(window_);
            return false;
        }
        if (auto* bar = qobject_cast<QTabBar*>(watched)) {
            auto* tabs = qobject_cast<QTabWidget*>(bar->parentWidget());
            // tabAt gives -1 for the empty stretch beside the tabs; such a double-click falls
            // through to normal handling.
            const int index = bar->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (tabs && index >= 0) {
                // The tab must be in front before the edit starts, because editTabCaption takes
                // its default text from the current tab, not from the index it is given.
                tabs->setCurrentIndex(index);
                editTabCaption(window_, tabs, index);
                return true;
            }
            return false;
        }
        // The cast holds because enableCaptionEditing installs this filter on widgets only. A new
        // kind of watched object needs its own branch above.
        editControlCaption(window_, static_cast<QWidget*>(watched));
        return true;
    }

private:
    QWidget* window_;
    bool windowDoubleClick_;
};

} // namespace

CaptionLink* installedLanguageCaptions() {
    // Built at the first call and kept until the program ends. Callers get a pointer to this one
    // object and must not delete it.
    static LanguageCaptions captions;
    return &captions;
}

QString controlKey(const QString& objectName) {
    // The first group is greedy, so only the last bracketed number is rewritten: "opt(1)(2)"
    // becomes "opt(1)-2". A name such as "lbl(x)" has no digits in its brackets and comes back
    // unchanged.
    static const QRegularExpression element(QStringLiteral("^(.*)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = element.match(objectName);
    if (!m.hasMatch())
        return objectName;
    return m.captured(1) + QLatin1Char('-') + m.captured(2);
}

QString languageSection(const QWidget* window) {
    return QStringLiteral("Language-") + window->objectName();
}

QList<QWidget*> controlsInOrder(QWidget* window) {
    QList<QWidget*> controls;
    addChildrenInOrder(window, controls);
    return controls;
}

// An empty string and nullopt mean different things here: a label with blank text has a caption
// and can be translated, while a text box has none and is passed over.
std::optional<QString> controlCaption(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (!label->pixmap().isNull() || label->movie())
            return std::nullopt; // a picture
        return label->text();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(control))
        return frame->title();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        if (qobject_cast<const QTabBar*>(control->parentWidget()))
            return std::nullopt; // the scroll arrows of a tab bar
        return button->text();
    }
    return std::nullopt;
}

bool setControlCaption(QWidget* control, const QString& caption) {
    // Asking controlCaption first keeps reading and writing in step: a picture label would
    // otherwise lose its picture to setText.
    if (!controlCaption(control))
        return false;
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(caption);
    else if (auto* frame = qobject_cast<QGroupBox*>(control))
        frame->setTitle(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(caption);
    return true;
}

QAbstractButton* buttonByKey(QWidget* window, const QString& key) {
    // Only push buttons are compared, so a check box or option button with the same key is not
    // returned. Of several matches the first in control order wins.
    for (QWidget* control : controlsInOrder(window))
        if (auto* button = qobject_cast<QPushButton*>(control); button && controlKey(button->objectName()) == key)
            return button;
    return nullptr;
}

void applyLanguage(QWidget* window) {
    if (QWidget* languageButton = window->findChild<QWidget*>(QStringLiteral("cmdLanguageSelect")))
        languageButton->setVisible(languageSupport() > 0);
    if (languageSupport() == 0)
        return;
    const QString section = languageSection(window);
    for (QWidget* control : controlsInOrder(window)) {
        if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
            const QStringList items = tagItems(tabs);
            // The loop stops at the shorter of the two lists. With three tabs and a Tag of two
            // items, the third tab keeps the text it has.
            for (int i = 0; i < tabs->count() && i < items.size(); ++i)
                tabs->setTabText(i, GetLanguageX(section, items[i], items[i]));
            // The controls on the pages are not lost by moving on here: controlsInOrder lists them
            // as entries of their own.
            continue;
        }
        const std::optional<QString> caption = controlCaption(control);
        const QString key = controlKey(control->objectName());
        // An unnamed control has no key to look up. The two machine settings labels are left out
        // here too, so that this pass does not overwrite what their dialog sets.
        if (!caption || key.isEmpty() || skippedAtLoad(window, key))
            continue;
        const QString stored = GetLanguageX(section, key, *caption);
        // Writing only a differing text spares the control a needless change when nothing was
        // stored for it.
        if (stored != *caption)
            setControlCaption(control, stored);
    }
    // The window caption sits in the window's own section under the window's name, the same key
    // editFormCaptions saves to.
    window->setWindowTitle(GetLanguageX(section, window->objectName(), window->windowTitle()));
}

void editControlCaption(QWidget* window, QWidget* control) {
    // Support is tested before the password, so nobody is asked to log in for an edit that is
    // switched off.
    if (languageSupport() == 0 || !checkPassword())
        return;
    const std::optional<QString> caption = controlCaption(control);
    if (!caption)
        return;
    const QString section = languageSection(window);
    const QString key = controlKey(control->objectName());
    frmLanguage editor(window);
    editor.prepareOneCaption(GetLanguageX(section, key, *caption));
    showEditor(editor);
    const QString answer = programState().dialogResult;
    // An empty answer ends the edit with the caption and the file untouched, so a caption cannot
    // be blanked this way.
    if (answer.isEmpty())
        return;
    setControlCaption(control, answer);
    SaveLanguageX(section, key, answer);
}

void editTabCaption(QWidget* window, QTabWidget* tabs, int index) {
    if (languageSupport() == 0 || !checkPassword())
        return;
    const QStringList items = tagItems(tabs);
    // The index must name both an item of the Tag, which gives the key, and an existing tab. A tab
    // beyond the Tag's items cannot be edited, since it would have no key to be stored under.
    if (index < 0 || index >= items.size() || index >= tabs->count())
        return;
    const QString section = languageSection(window);
    const QString& key = items[index];
    frmLanguage editor(window);
    // The default comes from the tab in front, so a caller has to make index the current tab
    // first, as the event filter does.
    editor.prepareOneCaption(GetLanguageX(section, key, tabs->tabText(tabs->currentIndex())));
    showEditor(editor);
    const QString answer = programState().dialogResult;
    if (answer.isEmpty())
        return;
    tabs->setTabText(index, answer);
    SaveLanguageX(section, key, answer);
}

namespace {

// A button the window shows: one on a tab page that is not in front counts; one on a tab the window does not
// offer, or hidden itself, does not.
bool offeredOnItsPage(const QWidget* control, const QWidget* window) {
    // Climbs from the button to the window and looks at each widget's own hidden flag. Asking
    // isVisible() instead would also reject buttons on every tab page that is not in front.
    for (const QWidget* w = control; w && w != window; w = w->parentWidget()) {
        if (!w->isHidden())
            continue;
        auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget());
        auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
        // A stacked widget hides the pages that are not in front, so a hidden page is accepted as
        // long as its tab is visible. Anything else hidden on the way up rules the button out.
        if (!tabs || !tabs->isTabVisible(tabs->indexOf(const_cast<QWidget*>(w))))
            return false;
    }
    return true;
}

// Where a button sits, from the outside in: its tab pages and frames ("Folders / Send"), for the editor to tell
// buttons of the same caption apart; a button on the window itself sits in the window of that title.
QString placeOf(const QWidget* control, const QWidget* window) {
    // The walk goes outward while each part is put at the front, so the outermost name ends up
    // first. A button in frame "Send" on tab "&Folders" yields "Folders / Send".
    QStringList parts;
    for (const QWidget* w = control->parentWidget(); w && w != window; w = w->parentWidget()) {
        QString part;
        if (auto* frame = qobject_cast<const QGroupBox*>(w))
            part = frame->title();
        else if (auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget()))
            if (auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget()))
                part = tabs->tabText(tabs->indexOf(const_cast<QWidget*>(w)));
        // As the caption reads: "&&" is one ampersand, a lone one marks the mnemonic.
        part = part.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1")).trimmed();
        // Frames without a title and plain containers add nothing, so the path has no empty steps.
        if (!part.isEmpty())
            parts.prepend(part);
    }
    return parts.isEmpty() ? window->windowTitle() : parts.join(QStringLiteral(" / "));
}

} // namespace

void editFormCaptions(QWidget* window) {
    if (languageSupport() == 0 || !checkPassword())
        return;
    const QString section = languageSection(window);
    frmLanguage editor(window);
    editor.prepareWindow(window, GetLanguageX(section, window->objectName(), window->windowTitle()));
    int offered = 0;
    for (QWidget* control : controlsInOrder(window)) {
        auto* button = qobject_cast<QPushButton*>(control);
        // Buttons without text or with just "..." carry no words to translate and take up neither
        // a box nor a place in the count.
        if (!button || !offeredOnItsPage(button, window) || button->text().isEmpty() ||
            button->text() == QLatin1String("..."))
            continue;
        // With 15 suitable buttons, numbers 0 to 11 are offered while the count handed to
        // setOfferedCount is 15.
        if (offered < offeredButtonBoxes) {
            const QString key = controlKey(button->objectName());
            editor.offerButton(offered, key, GetLanguageX(section, key, button->text()), placeOf(button, window));
        }
        ++offered; // the editor is sized for every button, also those that find no box
    }
    editor.setOfferedCount(offered);
    showEditor(editor);
    const QString answer = programState().dialogResult;
    if (answer.isEmpty())
        return;
    window->setWindowTitle(answer);
    SaveLanguageX(section, window->objectName(), answer);
    // The answer is cleared once used, so code that reads the shared dialogResult later does not
    // take it for its own.
    programState().dialogResult.clear();
}

void applyButtonLanguage() {
    ProgramState& state = programState();
    // Even with translation off, receiveButtonCaption has to be set, so it gets the English word
    // before the early return.
    if (languageSupport() == 0) {
        state.receiveButtonCaption = QStringLiteral("Receive");
        return;
    }
    if (MainWindowCaptions* main = mainWindowCaptions()) {
        const QList<QAbstractButton*> first = main->toolBarButtons(1);
        const QList<QAbstractButton*> second = main->toolBarButtons(2);
        // One index serves both toolbars, each with its own key prefix. If the first has five
        // buttons and the second three, indexes 3 and 4 touch the first one only.
        for (int i = 0; i < first.size(); ++i) {
            first[i]->setText(GetLanguageX(buttonsSection, QStringLiteral("btnToolBar-%1").arg(i), first[i]->text()));
            if (i < second.size())
                second[i]->setText(
                    GetLanguageX(buttonsSection, QStringLiteral("btnToolBar2-%1").arg(i), second[i]->text()));
        }
    }
    // This shares the key of the first toolbar's button with index 2, so both show the same stored
    // text. It stands outside the block above and is set even when there is no main window.
    state.receiveButtonCaption =
        GetLanguageX(buttonsSection, QStringLiteral("btnToolBar-2"), QStringLiteral("Receive"));
}

QString menuCaption(const QAction* item) {
    return item->isSeparator() ? QStringLiteral("-") : item->text();
}

void applyMenuLanguage() {
    if (languageSupport() == 0)
        return;
    MainWindowCaptions* main = mainWindowCaptions();
    if (!main)
        return;
    for (const MenuBarItem& entry : main->menuBarItems()) {
        // A separator has no caption to translate, and setting a text on it would serve nothing.
        if (entry.item->isSeparator())
            continue;
        const QString stored = GetLanguageX(menusSection, controlKey(entry.item->objectName()), entry.item->text());
        // "-" would turn an item into a separator-looking line; such a stored caption is never applied.
        if (stored != QLatin1String("-"))
            entry.item->setText(stored);
    }
}

QString recentFileList(const QAction* item) {
    // The bracket is part of the comparison, so "mnuRecentFile(3)" matches but
    // "mnuRecentFileClear" does not. Cutting the last character then leaves the list's name,
    // "mnuRecentFile".
    for (const char* list : {"mnuRecentFile(", "mnuRecentSentFile(", "mnuRecentReceiveFile("})
        if (item->objectName().startsWith(QLatin1String(list)))
            return QString::fromLatin1(list).chopped(1);
    return {};
}

void toggleCheckBox(QCheckBox* box) {
    if (!box)
        return;
    box->setCheckState(box->checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}

void enableCaptionEditing(QWidget* window, bool withLanguageButton, bool withWindowDoubleClick) {
    // Call this once per window: a second call would add another filter and another click
    // connection, and the editor would open twice for one click.
    auto* entries = new CaptionEditEntries(window, withWindowDoubleClick);
    window->installEventFilter(entries);
    for (QWidget* control : controlsInOrder(window)) {
        if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
            // Clicks on the tabs arrive at the tab bar, not at the tab control, so the filter has
            // to sit on the bar.
            tabs->tabBar()->installEventFilter(entries);
            continue;
        }
        if (control->objectName() == QLatin1String("cmdLanguageSelect")) {
            // Naming the window as the context object ends the connection when the window goes, so
            // the captured pointer is not used after that.
            if (auto* button = qobject_cast<QAbstractButton*>(control); button && withLanguageButton)
                QObject::connect(button, &QAbstractButton::clicked, window, [window] { editFormCaptions(window); });
            continue;
        }
        // Push buttons and check boxes get no filter, as a double-click there is ordinary use.
        // Push buttons are edited through editFormCaptions instead.
        if (qobject_cast<QLabel*>(control) || qobject_cast<QGroupBox*>(control) || qobject_cast<QRadioButton*>(control))
            if (controlCaption(control))
                control->installEventFilter(entries);
    }
}

} // namespace lumvo
