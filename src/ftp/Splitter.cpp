/*
 * Puts the bar and the two panes on the screen where SplitterModel says they belong, and feeds the
 * model the mouse, the Escape key and size changes. Control runs in a circle: an event is turned
 * into twips and handed to the model, the model settles the position, and its hooks come back here
 * to set pixel geometry. The hooks are tied in the constructor before the properties are loaded,
 * since loading already calls them.
 */
#include "ftp/Splitter.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <cmath>

namespace lumvo::ftp {

// Rounds to the nearest pixel: 7 twips give 0 and 8 give 1. Whole pixels survive the trip to twips
// and back, but twips in general do not.
int twipsToPixels(int twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}

int pixelsToTwips(int pixels) {
    return pixels * 15;
}

namespace {

// A twips rectangle in pixels, by its edges, so that neighbours meet without a gap or an overlap.
QRect pixelRect(const TwipRect& rect, const QPoint& origin) {
    // The width is the difference of two rounded edges, not a rounded width. With left 110 and
    // width 80 the edges fall on pixels 7 and 13, so the width is 6; rounding 80 alone gives 5 and
    // would leave a gap before a neighbour that starts at 190.
    const int left = twipsToPixels(rect.left);
    const int top = twipsToPixels(rect.top);
    return QRect(origin.x() + left, origin.y() + top, twipsToPixels(rect.left + rect.width) - left,
                 twipsToPixels(rect.top + rect.height) - top);
}

// Colours are kept as numbers with red in the low byte.
QColor storedColour(int value) {
    // The default 4210752 is 0x404040, so it gives 64 for red, green and blue alike.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

} // namespace

Splitter::Splitter(const SplitterProperties& properties, QWidget* parent) : QFrame(parent) {
    picSplitter = new QFrame(this);
    picSplitter->setObjectName(QStringLiteral("picSplitter"));
    picSplitter->setAutoFillBackground(true);
    picSplitter->setFocusPolicy(Qt::ClickFocus);
    picSplitter->installEventFilter(this);
    // The hooks use picSplitter, so it has to exist by now. They must also be in place before
    // load(), whose first step asks for the frame through frameChanged and so learns the real
    // inner size.
    model_.barMoved = [this] { placeBar(); };
    model_.layoutChildren = [this] { layoutChildren(); };
    model_.lookChanged = [this](bool dragLook) { showDragLook(dragLook); };
    model_.barShown = [this] { picSplitter->setVisible(model_.properties().AllowResize); };
    model_.frameChanged = [this] { takeFrame(); };
    showDragLook(false);
    model_.load(properties);
}

void Splitter::takeFrame() {
    setFrameStyle(model_.properties().BorderStyle == 1 ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    setLineWidth(1);
    // Measured after the style and line width are set, because the border takes room from the
    // contents: a control 200 pixels wide with a one-pixel box leaves 198, or 2970 twips.
    const QRect inner = contentsRect();
    model_.resize(pixelsToTwips(inner.width()), pixelsToTwips(inner.height()));
}

void Splitter::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const QRect inner = contentsRect();
    model_.resize(pixelsToTwips(inner.width()), pixelsToTwips(inner.height()));
}

// Looks at direct children alone and ignores case. The bar itself is passed over, so it can't
// become a pane, and the first match wins if two children share a name.
QWidget* Splitter::child(const QString& name) const {
    if (name.isEmpty())
        return nullptr;
    for (QObject* object : children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && widget != picSplitter && widget->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return widget;
    }
    return nullptr;
}

void Splitter::placeBar() {
    picSplitter->setGeometry(pixelRect(model_.barRect(), contentsRect().topLeft()));
    // Set on each placement because a change of orientation also arrives here through barMoved.
    picSplitter->setCursor(model_.properties().Orientation == 0 ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void Splitter::layoutChildren() {
    // Painting is held until both panes have their new places. Resize is emitted before it is
    // turned on again, so changes made by directly connected slots fall into the same repaint.
    setUpdatesEnabled(false);
    const QString names[2] = {model_.properties().Child1, model_.properties().Child2};
    for (int pane = 0; pane < 2; ++pane) {
        QWidget* widget = child(names[pane]);
        // A name that is empty or matches no child leaves its pane unfilled; the other pane is
        // still placed and Resize still goes out.
        if (!widget)
            continue;
        const bool listView = qobject_cast<QAbstractItemView*>(widget) != nullptr;
        widget->setGeometry(pixelRect(model_.paneRect(pane, listView), contentsRect().topLeft()));
    }
    emit Resize();
    setUpdatesEnabled(true);
}

void Splitter::showDragLook(bool dragLook) {
    const SplitterProperties& p = model_.properties();
    QPalette palette = picSplitter->palette();
    if (dragLook) {
        palette.setColor(QPalette::Window, storedColour(p.SplitterColor));
        if (p.SplitterBorder == 0)
            picSplitter->setFrameStyle(QFrame::NoFrame);
        else
            picSplitter->setFrameStyle(p.SplitterAppearance == 0 ? QFrame::Box | QFrame::Plain
                                                                 : QFrame::Panel | QFrame::Raised);
        picSplitter->setLineWidth(1);
    } else {
        // The drag look overwrites the Window role but leaves Button alone, so the resting colour
        // can be taken from there.
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        picSplitter->setFrameStyle(QFrame::NoFrame);
    }
    picSplitter->setPalette(palette);
}

int Splitter::alongExtent(const QPointF& point) const {
    // floor() matters once the pointer is before the bar's edge: -0.5 becomes -1 pixel, or -15
    // twips, where a plain cast would give 0.
    return pixelsToTwips(static_cast<int>(std::floor(model_.properties().Orientation == 0 ? point.x() : point.y())));
}

bool Splitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != picSplitter)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        picSplitter->raise();
        // Key presses go to the widget with the focus, so without this Escape would not reach the
        // filter during a drag.
        picSplitter->setFocus(Qt::MouseFocusReason);
        model_.pressBar(alongExtent(mouse->position()));
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if ((mouse->buttons() & Qt::LeftButton) && model_.dragging())
            model_.dragBar(alongExtent(mouse->position()));
        return model_.dragging();
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !model_.dragging())
            return false;
        model_.releaseBar();
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && model_.dragging()) {
            model_.escapeDrag();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace lumvo::ftp
