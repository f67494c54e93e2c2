/*
 * Lets the operator edit the captions of the main window's two toolbars and its menus. The
 * constructor builds the controls, then copies the toolbar buttons into previews with a text box
 * under each, makes one tab per top-level menu, and fills the menu boxes from the language
 * settings. Typing changes only the previews and tab titles; OK stores the captions and applies
 * them to the main window, while Reset clears both language sections and closes the program. Slots
 * tie a menu item to the number of its box, and building, seeding and saving all rely on that
 * numbering.
 */
#include "foundation/ui/frmButtonSetup.h"

#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/MainWindowCaptions.h"
#include "foundation/ui/modLanguage.h"
#include "platform/Prompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lumvo {

namespace {

const QString buttonsSection = QStringLiteral("Language-Buttons");
const QString menusSection = QStringLiteral("Language-Menus");
constexpr int twipsPerPixel = 15;
constexpr int menuColumns = 2;

QLineEdit* captionBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

// A toolbar caption in its box reads as the button shows it: the button's "&&" is one ampersand there.
QString shownCaption(QString caption) {
    return caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Undoes shownCaption before a text goes to a button: "R&D" in the box becomes "R&&D", because Qt
// would otherwise take the single ampersand as the mark of a shortcut letter.
QString buttonCaption(QString shown) {
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A separator (or an item shown as one) takes no box.
bool takesNoBox(const QAction* item) {
    return menuCaption(item) == QLatin1String("-");
}

} // namespace

frmButtonSetup::frmButtonSetup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmButtonSetup"));
    setWindowTitle(QStringLiteral("Setup Button Text"));
    // CustomizeWindowHint turns off the default title bar parts, so the title and the close button
    // have to be asked for by name.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Command1[0] = new QPushButton(QStringLiteral("OK"), this);
    Command1[0]->setObjectName(QStringLiteral("Command1(0)"));
    Command1[0]->setDefault(true);
    Command1[1] = new QPushButton(QStringLiteral("Cancel"), this);
    Command1[1]->setObjectName(QStringLiteral("Command1(1)"));
    Command1[1]->setAutoDefault(false);
    Command2 = new QPushButton(QStringLiteral("Reset"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* buttonsPage = new QWidget;
    auto* buttonsGrid = new QGridLayout(buttonsPage);
    buttonsGrid->setHorizontalSpacing(0);
    buttonsGrid->setVerticalSpacing(2);
    for (int i = 0; i < buttonsPerBar; ++i) {
        btnToolBar[i] = new QToolButton(buttonsPage);
        btnToolBar[i]->setObjectName(QStringLiteral("btnToolBar(%1)").arg(i));
        Text1[i] = captionBox(QStringLiteral("Text1(%1)").arg(i), buttonsPage);
        btnToolBar2[i] = new QToolButton(buttonsPage);
        btnToolBar2[i]->setObjectName(QStringLiteral("btnToolBar2(%1)").arg(i));
        Text2[i] = captionBox(QStringLiteral("Text2(%1)").arg(i), buttonsPage);
        for (QToolButton* preview : {btnToolBar[i], btnToolBar2[i]}) {
            QFont bold = preview->font();
            bold.setBold(true);
            preview->setFont(bold);
            preview->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            // The previews are only there to be looked at: Tab passes from one caption box to the
            // next without stopping on them.
            preview->setFocusPolicy(Qt::NoFocus);
        }
        for (QLineEdit* box : {Text1[i], Text2[i]})
            box->setAlignment(Qt::AlignCenter);
        buttonsGrid->addWidget(btnToolBar[i], 0, i);
        buttonsGrid->addWidget(Text1[i], 1, i);
        buttonsGrid->addWidget(btnToolBar2[i], 3, i);
        buttonsGrid->addWidget(Text2[i], 4, i);
        // Connected before seedButtons runs, so filling a box also sets its preview's caption and
        // tool tip. The tool tip shows the full text when the box is too narrow for it.
        connect(Text1[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            btnToolBar[i]->setText(buttonCaption(text));
            Text1[i]->setToolTip(text);
        });
        connect(Text2[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            btnToolBar2[i]->setText(buttonCaption(text));
            Text2[i]->setToolTip(text);
        });
    }
    buttonsGrid->setColumnStretch(buttonsPerBar, 1); // a wider page leaves the previews side by side
    // Row 2 holds no widget; it is the gap between the first toolbar's preview and box rows and
    // those of the second.
    buttonsGrid->setRowMinimumHeight(2, 12);
    buttonsGrid->setRowStretch(5, 1);
    SSTab1->addTab(buttonsPage, QStringLiteral("Command Buttons"));

    auto* menusPage = new QWidget;
    SSTab2 = new QTabWidget(menusPage);
    SSTab2->setObjectName(QStringLiteral("SSTab2"));
    auto* menusLayout = new QVBoxLayout(menusPage);
    menusLayout->addWidget(SSTab2);
    SSTab1->addTab(menusPage, QStringLiteral("Menus"));

    // OK ends and Cancel begins on the middle of the dialog: a space as wide as Reset balances Reset.
    const int pairWidth = std::max(Command1[0]->sizeHint().width(), Command1[1]->sizeHint().width());
    Command1[0]->setFixedWidth(pairWidth);
    Command1[1]->setFixedWidth(pairWidth);
    auto* buttons = new QHBoxLayout;
    buttons->addSpacing(Command2->sizeHint().width());
    buttons->addStretch(1);
    buttons->addWidget(Command1[0]);
    buttons->addWidget(Command1[1]);
    buttons->addStretch(1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command1[0], &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { Command1_Click(1); });
    connect(Command2, &QPushButton::clicked, this, &frmButtonSetup::Command2_Click);

    // The order matters: buildMenuPages makes the boxes and slots that seedMenus fills, and the
    // widths below are measured from the seeded preview size and the finished tab titles.
    seedButtons();
    buildMenuPages();
    seedMenus();

    // Wide enough for seven previews and for every menu page's tab; a Linux font may ask for more.
    const int previewsWidth = buttonsPerBar * btnToolBar[0]->width() + 370 / twipsPerPixel;
    // With previews 80 pixels wide, the minimum is 7 * 80 + 370 / 15 = 584, as the whole-number
    // division gives 24.
    SSTab1->setMinimumWidth(previewsWidth);
    SSTab2->setMinimumWidth(SSTab2->tabBar()->sizeHint().width() +
                            2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    // Brings the dialog to its final size now; otherwise rect() below would give the centre of an
    // outdated size.
    layout->activate();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmButtonSetup::seedButtons() {
    MainWindowCaptions* main = mainWindowCaptions();
    const QList<QAbstractButton*> first = main ? main->toolBarButtons(1) : QList<QAbstractButton*>{};
    const QList<QAbstractButton*> second = main ? main->toolBarButtons(2) : QList<QAbstractButton*>{};
    const auto seed = [](QToolButton* preview, QLineEdit* box, const QAbstractButton* source) {
        // QList::value gives null for an index past the end, so a toolbar with fewer buttons, or
        // no main window at all, leaves the remaining previews empty.
        if (!source)
            return;
        preview->setIcon(source->icon());
        preview->setIconSize(source->iconSize());
        // A copy of the main window's button: its size and font, so the caption wraps or clips as it will there.
        preview->setFont(source->font());
        preview->setFixedSize(source->size());
        // The box is as wide as its button, so boxes and previews line up in their grid column.
        box->setFixedWidth(source->width());
        box->setText(shownCaption(source->text()));
    };
    for (int i = 0; i < buttonsPerBar; ++i) {
        seed(btnToolBar[i], Text1[i], first.value(i));
        seed(btnToolBar2[i], Text2[i], second.value(i));
    }
}

// Walks the menu bar once to make the boxes, then lays out the pages, since the number of rows on
// a page depends on how many boxes it shows. Without a main window there are no slots, and
// seedMenus and saveMenus then have nothing to do.
void frmButtonSetup::buildMenuPages() {
    MainWindowCaptions* main = mainWindowCaptions();
    if (!main)
        return;
    // Grows in step with the tabs of SSTab2, so pageBoxes[page] holds the box numbers of the tab
    // with the same index.
    QList<QList<int>> pageBoxes;
    QStringList listsMet;
    const auto addBox = [&](QAction* item, bool shown) {
        // The box number is the index into Text3, boxPage_ and slots_ alike. The three lists must
        // grow together here, because later code uses one number for all of them.
        const int n = Text3.size();
        if (pageBoxes.isEmpty()) { // items before the first top-level menu: a page of their own
            pageBoxes.append(QList<int>{});
            SSTab2->addTab(new QWidget, QString());
        }
        auto* box = captionBox(QStringLiteral("Text3(%1)").arg(n), SSTab2->widget(SSTab2->count() - 1));
        box->setVisible(shown);
        Text3 << box;
        boxPage_ << SSTab2->count() - 1;
        pageBoxes.last() << n;
        slots_ << Slot{item, n};
        connect(box, &QLineEdit::textChanged, this, [this, n] { menuBoxChanged(n); });
    };
    for (const MenuBarItem& entry : main->menuBarItems()) {
        QAction* item = entry.item;
        // Hidden items and separators get no number, so the boxes after them follow on without a
        // gap.
        if (!item->isVisible() || takesNoBox(item))
            continue;
        if (entry.topLevel) {
            pageBoxes.append(QList<int>{});
            SSTab2->addTab(new QWidget, item->text());
            // Text3.size() is the number the next box will get, so this has to be noted before
            // addBox runs for the title.
            titleBoxes_ << Text3.size();
        }
        // The first item met of a recent-file list reserves recentListBoxes hidden boxes without
        // an item, and the list's other items add nothing. The numbers of the boxes after it
        // therefore do not depend on how many recent files there are.
        const QString list = recentFileList(item);
        if (list.isEmpty()) {
            addBox(item, true);
        } else if (!listsMet.contains(list)) {
            listsMet << list;
            for (int k = 0; k < recentListBoxes; ++k)
                addBox(nullptr, false);
        }
    }
    // Each page: its shown boxes in columns, filled top to bottom; the title box first, in light yellow.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const Slot& slot : slots_)
        if (slot.item)
            widest = std::max(widest, metrics.horizontalAdvance(slot.item->text()));
    // The 24 pixels are added to the text width before the limits apply: a widest caption of 100
    // gives 160, one of 200 gives 224, and one of 400 gives 360.
    const int boxWidth = std::clamp(widest + 24, 160, 360);
    for (int page = 0; page < pageBoxes.size(); ++page) {
        QList<QLineEdit*> shown;
        for (int n : pageBoxes[page])
            if (slots_[n].item)
                shown << Text3[n];
        auto* grid = new QGridLayout(SSTab2->widget(page));
        // Rounds up to whole rows: 7 boxes in 2 columns need (7 + 1) / 2 = 4 rows, and the box
        // with k = 5 lands in row 1 of column 1.
        const int rows = std::max<int>(1, (shown.size() + menuColumns - 1) / menuColumns);
        for (int k = 0; k < shown.size(); ++k) {
            shown[k]->setMinimumWidth(boxWidth);
            grid->addWidget(shown[k], k % rows, k / rows);
        }
        // The empty row below the boxes takes the spare height, so pages with few boxes keep them
        // at the top.
        grid->setRowStretch(rows, 1);
    }
    for (int n : titleBoxes_)
        Text3[n]->setStyleSheet(QStringLiteral("QLineEdit { background-color: #ffffc0; }"));
}

void frmButtonSetup::menuBoxChanged(int n) {
    const QString text = Text3[n]->text();
    Text3[n]->setToolTip(text);
    // A title box renames its tab while the operator types; the menu itself keeps its caption
    // until OK.
    if (titleBoxes_.contains(n))
        SSTab2->setTabText(boxPage_[n], text);
}

void frmButtonSetup::seedMenus() {
    for (const Slot& slot : slots_) {
        if (!slot.item) {
            Text3[slot.box]->setText(QStringLiteral("-"));
            continue;
        }
        const QString current = slot.item->text();
        // Menu captions are shown with their ampersands as they are, unlike toolbar captions, so
        // the operator can move the shortcut letter: "&File" stays "&File" in the box.
        const QString stored = GetLanguageX(menusSection, controlKey(slot.item->objectName()), current);
        // A stored "-" is never applied, so the box shows what the item shows and OK can mend the entry.
        Text3[slot.box]->setText(stored == QLatin1String("-") ? current : stored);
    }
}

void frmButtonSetup::saveMenus() {
    for (const Slot& slot : slots_) {
        if (!slot.item)
            continue; // recent-file names are never stored
        const QString caption = Text3[slot.box]->text();
        slot.item->setText(caption);
        // The key is built from the object name just as in seedMenus, so the next opening of the
        // dialog finds the entry again. A change to one has to be made to the other.
        SaveLanguageX(menusSection, controlKey(slot.item->objectName()), caption);
    }
}

// Index 0 is OK and the other button cancels. Cancel can simply close, because until OK the edits
// have touched nothing outside this dialog.
void frmButtonSetup::Command1_Click(int index) {
    if (index == 0) {
        for (int i = 0; i < buttonsPerBar; ++i) {
            SaveLanguageX(buttonsSection, QStringLiteral("btnToolBar-%1").arg(i), buttonCaption(Text1[i]->text()));
            SaveLanguageX(buttonsSection, QStringLiteral("btnToolBar2-%1").arg(i), buttonCaption(Text2[i]->text()));
        }
        // Called after the loop because it is handed no captions: the new toolbar texts have to be
        // in the settings first. The menu items get theirs directly in saveMenus.
        applyButtonLanguage();
        saveMenus();
        accept();
        return;
    }
    reject();
}

void frmButtonSetup::Command2_Click() {
    const platform::Answer answer = platform::prompts().message(
        QStringLiteral("Ok To Delete All Language Settings - This Needs A Restart Of This Program ?"),
        platform::Buttons::YesNo, platform::Icon::Question);
    if (answer != platform::Answer::Yes)
        return;
    // No key is named in either call, as the request is for a whole section. Texts typed into the
    // boxes are dropped, and the main window's captions are not touched here, which is why a
    // restart is needed.
    writeIniFileValue(menusSection, std::nullopt, QString(), currentLanguageFile());
    writeIniFileValue(buttonsSection, std::nullopt, QString(), currentLanguageFile());
    // This modal dialog ends first, so it is no longer in the way when the main window closes and
    // asks its questions.
    reject();
    // The normal shutdown, so that open editor windows still ask to save their programs.
    if (MainWindowCaptions* main = mainWindowCaptions())
        main->closeProgram();
}

void frmButtonSetup::keyPressEvent(QKeyEvent* event) {
    // The object name tells the help handler which window the key came from; the base class still
    // gets the key afterwards for Enter and Esc.
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

} // namespace lumvo
