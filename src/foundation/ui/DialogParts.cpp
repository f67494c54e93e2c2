#include "foundation/ui/DialogParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lumvo::dialog {

QLineEdit* lineEdit(const QString& name, QWidget* parent, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

QComboBox* dropDown(const QString& name, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setMaxVisibleItems(16);
    return list;
}

QCheckBox* checkBox(const QString& name, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    return box;
}

QLabel* label(const QString& name, const QString& caption) {
    auto* l = new QLabel(caption);
    l->setObjectName(name);
    return l;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent, const QString& tip) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QPushButton* dotsButton(const QString& name, QWidget* parent, const QString& tip) {
    auto* b = button(name, QStringLiteral("..."), parent, tip);
    b->setFixedWidth(30);
    return b;
}

QGroupBox* frame(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QGridLayout* grid(QWidget* owner) {
    auto* g = new QGridLayout(owner);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    return g;
}

void addRow(QGridLayout* g, QLabel* label, QWidget* control, QWidget* extra) {
    const int row = g->rowCount();
    if (label)
        g->addWidget(label, row, 0);
    if (extra) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(4);
        pair->addWidget(control, 1);
        pair->addWidget(extra);
        g->addLayout(pair, row, 1);
    } else {
        g->addWidget(control, row, 1);
    }
}

QWidget* page(std::initializer_list<QWidget*> frames) {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    for (QWidget* f : frames)
        v->addWidget(f);
    v->addStretch(1);
    alignLabelColumns(frames);
    return w;
}

namespace {

// Room for the title bar the window manager adds above a window.
constexpr int titleBarAllowance = 32;

// A scroll area that asks for its page's whole size but can shrink to a few lines of it.
class PageScroller final : public QScrollArea {
public:
    explicit PageScroller(QWidget* page) {
        setObjectName(page->objectName().isEmpty() ? QString() : page->objectName() + QStringLiteral("Scroller"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus); // Tab goes from the tab bar straight to the page's first control
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(page);
        viewport()->setAutoFillBackground(false);
        page->setAutoFillBackground(false);
    }
    // Room for the scroll bar is kept, so that a page that has to scroll keeps its width.
    QSize sizeHint() const override {
        return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) +
               QSize(frameWidth() * 2 + verticalScrollBar()->sizeHint().width(), frameWidth() * 2);
    }
    QSize minimumSizeHint() const override {
        const QSize page = widget()->minimumSizeHint();
        const int rows = fontMetrics().height() * 6;
        return {page.width() + verticalScrollBar()->sizeHint().width() + frameWidth() * 2,
                std::min(page.height(), rows) + frameWidth() * 2};
    }
};

} // namespace

void scrollPages(QTabWidget* tabs) {
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        if (auto* nested = qobject_cast<QTabWidget*>(page)) {
            scrollPages(nested);
            continue;
        }
        if (qobject_cast<QScrollArea*>(page))
            continue;
        const QString text = tabs->tabText(i);
        const QString tip = tabs->tabToolTip(i);
        const bool enabled = tabs->isTabEnabled(i);
        const bool visible = tabs->isTabVisible(i);
        const bool current = tabs->currentIndex() == i;
        tabs->removeTab(i);
        tabs->insertTab(i, new PageScroller(page), text);
        tabs->setTabToolTip(i, tip);
        tabs->setTabEnabled(i, enabled);
        tabs->setTabVisible(i, visible);
        if (current)
            tabs->setCurrentIndex(i);
    }
}

void fitToScreen(QWidget* window, QSize atLeast) {
    window->ensurePolished();
    if (QLayout* layout = window->layout())
        layout->activate();
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    QSize size = window->sizeHint().expandedTo(window->minimumSizeHint()).expandedTo(atLeast);
    // Only the height gives way: the pages scroll up and down, and a narrower window would cut captions.
    if (screen)
        size.setHeight(std::min(size.height(), screen->availableGeometry().height() - titleBarAllowance));
    window->resize(size.expandedTo(window->minimumSize()));
}

namespace {

// Watches the frames for a new layout (a caption or font changed, a page shown) and widens every label column
// to the widest label of them all. Setting the same width again changes nothing, so the watch settles.
class LabelColumns final : public QObject {
public:
    LabelColumns(QList<QGridLayout*> grids, QObject* owner) : QObject(owner), grids_(std::move(grids)) {}

    // A control hidden on purpose takes no room; one merely not shown yet (a new dialog) does.
    static bool leftOut(QLayoutItem* item) {
        if (const QWidget* w = item->widget())
            return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
        return item->isEmpty();
    }

    // A layout item of a control not shown yet measures nothing; the control itself does.
    static int widthOf(QLayoutItem* item) {
        if (const QWidget* w = item->widget())
            return std::max(w->sizeHint().width(), w->minimumWidth());
        return item->sizeHint().width();
    }

    void align() {
        int widest = 0;
        for (QGridLayout* g : grids_)
            for (int i = 0; i < g->count(); ++i) {
                int row = 0, column = 0, rows = 0, columns = 0;
                g->getItemPosition(i, &row, &column, &rows, &columns);
                if (column == 0 && columns == 1 && !leftOut(g->itemAt(i)))
                    widest = std::max(widest, widthOf(g->itemAt(i)));
            }
        for (QGridLayout* g : grids_)
            if (g->columnMinimumWidth(0) != widest)
                g->setColumnMinimumWidth(0, widest);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show)
            align();
        return false;
    }

private:
    QList<QGridLayout*> grids_;
};

} // namespace

void alignLabelColumns(std::initializer_list<QWidget*> frames) {
    QList<QGridLayout*> grids;
    for (QWidget* f : frames)
        if (auto* g = qobject_cast<QGridLayout*>(f->layout()))
            grids << g;
    if (grids.size() < 2)
        return;
    auto* columns = new LabelColumns(grids, grids.front()->parentWidget());
    for (QGridLayout* g : grids) {
        // The controls take the width the frames have over their labels, so the label columns stay as set.
        bool stretched = false;
        for (int c = 0; c < g->columnCount(); ++c)
            stretched = stretched || g->columnStretch(c) > 0;
        if (!stretched)
            g->setColumnStretch(1, 1);
        g->parentWidget()->installEventFilter(columns);
    }
    columns->align();
}

int checkValue(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void setCheckValue(QCheckBox* box, long long value) {
    switch (value) {
    case 0:
        box->setCheckState(Qt::Unchecked);
        break;
    case 1:
        box->setCheckState(Qt::Checked);
        break;
    case 2:
        box->setCheckState(Qt::PartiallyChecked);
        break;
    default:
        break;
    }
}

void busyMousePointer() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void restoreMousePointer() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace lumvo::dialog
