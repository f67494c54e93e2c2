/*
 * Holds the splitter's properties and works out from them where the bar stands and which
 * rectangles the panes get. Setters limit their value, store it and, where it affects the
 * geometry, lead to moveBar(), which clamps the position, records the resulting ratio and calls
 * the hooks. The wished position and ratio in p_ are kept apart from bar_, the place the bar
 * really has, so a wish that doesn't fit now can be met after a later resize. A drag moves bar_
 * alone and becomes the new wish when the bar is released.
 */
#include "ftp/SplitterModel.h"

#include <algorithm>
#include <cmath>

namespace lumvo::ftp {

namespace {

// A listed pane sits this far beyond its place on every side (one pixel), so that its border is hidden.
constexpr int listViewOverhang = 15;

void call(const std::function<void()>& hook) {
    if (hook)
        hook();
}

} // namespace

SplitterModel::SplitterModel() {
    // reapply() dereferences this optional, so it must hold a value before the first setter or
    // resize.
    p_.SplitterPos = 0;
}

void SplitterModel::load(const SplitterProperties& properties) {
    // The bar is still moved and barMoved still called while the properties go in; just the pane
    // layout waits for the end. The border comes first as it can change the inner size, and the
    // orientation and bar size precede the position because a position computed from a ratio
    // depends on them.
    layoutOn_ = false;
    setBorderStyle(properties.BorderStyle);
    setSplitterAppearance(properties.SplitterAppearance);
    setSplitterBorder(properties.SplitterBorder);
    setSplitterColor(properties.SplitterColor);
    setOrientation(properties.Orientation);
    setSplitterSize(properties.SplitterSize);
    setMaintain(properties.Maintain);
    setSplitterPos(properties.SplitterPos ? *properties.SplitterPos : positionFromRatio(0.5));
    setRatioFromTop(properties.RatioFromTop);
    setChild1(properties.Child1);
    setChild2(properties.Child2);
    setMaxSize(properties.MaxSize);
    setMaxSizeAppliesTo(properties.MaxSizeAppliesTo);
    setMinSize1(properties.MinSize1);
    setMinSize2(properties.MinSize2);
    setMinSizeAux(properties.MinSizeAux);
    setAllowResize(properties.AllowResize);
    setLiveUpdate(properties.LiveUpdate);
    layoutOn_ = true;
    layout();
}

int SplitterModel::extent() const {
    return p_.Orientation == 0 ? innerWidth_ : innerHeight_;
}

int SplitterModel::barLength() const {
    return std::max(p_.Orientation == 0 ? innerHeight_ : innerWidth_, p_.MinSizeAux);
}

int SplitterModel::positionFromRatio(double ratio) const {
    // A half goes to the even number (the default rounding mode).
    return static_cast<int>(std::nearbyint(extent() * ratio - p_.SplitterSize / 2));
}

double SplitterModel::ratioFromPosition(int position) const {
    const int e = extent();
    // Before the first resize the extent is 0, and this avoids dividing by it.
    return e <= 0 ? 0.0 : double(position + p_.SplitterSize / 2) / e;
}

// Later limits win over earlier ones: first the control's edges, then MaxSize, then the minimum
// sizes. With extent 3000, size 75 and both minimums 255 the bar may stand from 255 to 2670. A
// MaxSize of 1000 lowers the top to 1000 if it is for the first pane, or raises the bottom to 1925
// if it is for the second.
int SplitterModel::clampPosition(int e, int p) const {
    const int s = p_.SplitterSize;
    // With no room to choose from, the first pane gets its minimum and the second runs past the
    // edge.
    if (p_.MinSize1 + s + p_.MinSize2 >= e)
        return p_.MinSize1;
    p = std::max(p, 0);
    if (p + s > e)
        p = e - s;
    if (p_.MaxSize > 0) {
        if (p_.MaxSizeAppliesTo == 0)
            p = std::min(p, p_.MaxSize);
        else
            p = std::max(p, e - p_.MaxSize - s);
    }
    if (p <= p_.MinSize1)
        return p_.MinSize1;
    if (p + s > e - p_.MinSize2)
        return e - p_.MinSize2 - s;
    return p;
}

TwipRect SplitterModel::barRect() const {
    if (p_.Orientation == 0)
        return {bar_, 0, p_.SplitterSize, barLength()};
    return {0, bar_, barLength(), p_.SplitterSize};
}

TwipRect SplitterModel::paneRect(int pane, bool listView) const {
    const int l = barLength();
    int start = 0;
    int size = bar_;
    if (pane != 0) {
        start = bar_ + p_.SplitterSize;
        // The second pane keeps its minimum even in a control too small for it: at extent 500 with
        // the bar at 255 it starts at 330 and is 255 wide, not 170.
        size = std::max(extent() - start, p_.MinSize2);
    }
    TwipRect rect = p_.Orientation == 0 ? TwipRect{start, 0, size, l} : TwipRect{0, start, l, size};
    if (listView) {
        rect.left -= listViewOverhang;
        rect.top -= listViewOverhang;
        rect.width += 2 * listViewOverhang;
        rect.height += 2 * listViewOverhang;
    }
    return rect;
}

void SplitterModel::layout() {
    if (layoutOn_)
        call(layoutChildren);
}

// Clamps whatever it is given, so callers may pass a raw wish. The flag stops a hook that sets a
// property from moving the bar again halfway through.
void SplitterModel::moveBar(int position) {
    if (inMoveBar_)
        return;
    inMoveBar_ = true;
    bar_ = clampPosition(extent(), position);
    currRatio_ = ratioFromPosition(bar_);
    call(barMoved);
    layout();
    inMoveBar_ = false;
}

// RatioFromTop itself stays as asked. At ratio 0.5 an extent of 600 puts the bar at 263, a shrink
// to 500 holds it at the minimum of 255, and growing back returns it to 263.
void SplitterModel::applyRatio() {
    if (inApplyRatio_)
        return;
    inApplyRatio_ = true;
    moveBar(clampPosition(extent(), positionFromRatio(p_.RatioFromTop)));
    inApplyRatio_ = false;
}

void SplitterModel::reapply() {
    if (p_.Maintain == 0)
        moveBar(*p_.SplitterPos);
    else
        applyRatio();
}

void SplitterModel::resizeControl() {
    reapply();
    call(barMoved); // the bar's length follows the control even when its position stays
}

void SplitterModel::resize(int innerWidth, int innerHeight) {
    innerWidth_ = std::max(innerWidth, 0);
    innerHeight_ = std::max(innerHeight, 0);
    resizeControl();
}

void SplitterModel::setBorderStyle(int value) {
    p_.BorderStyle = value == 1 ? 1 : 0;
    if (frameChanged)
        frameChanged(); // the widget takes the border and reports its new inner size
    else
        resizeControl();
}

void SplitterModel::setSplitterAppearance(int value) {
    p_.SplitterAppearance = value == 0 ? 0 : 1;
}

void SplitterModel::setSplitterBorder(int value) {
    p_.SplitterBorder = value == 0 ? 0 : 1;
}

void SplitterModel::setSplitterColor(int value) {
    p_.SplitterColor = value & 0xffffff;
}

void SplitterModel::setOrientation(int value) {
    p_.Orientation = value == 1 ? 1 : 0;
    if (p_.Maintain == 0)
        p_.SplitterPos = bar_; // the bar keeps where it stands
    resizeControl();
}

void SplitterModel::setSplitterSize(int value) {
    p_.SplitterSize = std::max(value, 0);
    resizeControl();
}

void SplitterModel::setMaintain(int value) {
    p_.Maintain = value == 0 ? 0 : 1;
    reapply();
}

void SplitterModel::setSplitterPos(int value) {
    p_.SplitterPos = std::max(value, 0);
    if (inSetPos_)
        return;
    inSetPos_ = true;
    // Position and ratio each set the other, and the two flags end the circle. Called from
    // outside, this derives the ratio; called from setRatioFromTop(), it leaves the ratio alone
    // and just moves the bar.
    if (!inSetRatio_)
        setRatioFromTop(ratioFromPosition(*p_.SplitterPos));
    moveBar(*p_.SplitterPos);
    inSetPos_ = false;
}

void SplitterModel::setRatioFromTop(double value) {
    // NaN is caught first because clamp() would let it through, and it would then reach the
    // conversion to int.
    p_.RatioFromTop = std::clamp(std::isnan(value) ? 0.0 : value, 0.0, 1.0);
    if (inSetRatio_)
        return;
    inSetRatio_ = true;
    if (!inSetPos_)
        setSplitterPos(positionFromRatio(p_.RatioFromTop));
    applyRatio();
    inSetRatio_ = false;
}

void SplitterModel::setChild1(const QString& name) {
    p_.Child1 = name;
    layout();
}

void SplitterModel::setChild2(const QString& name) {
    p_.Child2 = name;
    layout();
}

void SplitterModel::setMaxSize(int value) {
    p_.MaxSize = std::max(value, 0);
    if (p_.MaxSize > 0)
        p_.MaxSize = std::max(p_.MaxSize, p_.MaxSizeAppliesTo == 0 ? p_.MinSize1 : p_.MinSize2);
    reapply();
}

void SplitterModel::setMaxSizeAppliesTo(int value) {
    p_.MaxSizeAppliesTo = value == 1 ? 1 : 0;
    reapply();
}

void SplitterModel::setMinSize1(int value) {
    p_.MinSize1 = std::max(value, 0);
    // The counterpart of the rule in setMaxSize(): here the limit already set wins, so 1200
    // against a MaxSize of 1000 is stored as 1000.
    if (p_.MaxSize > 0 && p_.MaxSizeAppliesTo == 0)
        p_.MinSize1 = std::min(p_.MinSize1, p_.MaxSize);
    reapply();
}

void SplitterModel::setMinSize2(int value) {
    p_.MinSize2 = std::max(value, 0);
    if (p_.MaxSize > 0 && p_.MaxSizeAppliesTo == 1)
        p_.MinSize2 = std::min(p_.MinSize2, p_.MaxSize);
    reapply();
}

void SplitterModel::setMinSizeAux(int value) {
    p_.MinSizeAux = std::max(value, 0);
    resizeControl();
}

// Hides the bar and makes pressBar() refuse new drags; setting the position from code still works.
void SplitterModel::setAllowResize(bool value) {
    p_.AllowResize = value;
    call(barShown);
}

void SplitterModel::setLiveUpdate(bool value) {
    p_.LiveUpdate = value;
}

void SplitterModel::pressBar(int mouseInBar) {
    if (!p_.AllowResize)
        return;
    dragStart_ = bar_;
    grab_ = mouseInBar;
    if (!p_.LiveUpdate) {
        if (lookChanged)
            lookChanged(true);
        layoutOn_ = false; // only the bar moves until it is let go
    }
    dragging_ = true;
}

void SplitterModel::dragBar(int mouseInBar) {
    if (!dragging_)
        return;
    // The mouse is measured from the bar, which moves along with it, so the step is the difference
    // from the grab point. A bar at 1463 grabbed at 30 with the mouse now at 90 goes to 1523.
    const int wanted = clampPosition(extent(), bar_ + mouseInBar - grab_);
    if (wanted != bar_)
        moveBar(wanted);
}

void SplitterModel::releaseBar() {
    if (!dragging_)
        return;
    dragging_ = false;
    if (!p_.LiveUpdate) {
        if (lookChanged)
            lookChanged(false);
        layoutOn_ = true;
        layout();
    }
    // The drag went through moveBar(), which leaves p_ untouched. This stores the new position and
    // its ratio; without it the next resize would put the bar back.
    setSplitterPos(bar_);
}

void SplitterModel::escapeDrag() {
    if (!dragging_)
        return;
    dragging_ = false;
    if (!p_.LiveUpdate && lookChanged)
        lookChanged(false);
    // No stored wish changed during the drag, so moving the bar back undoes it fully.
    moveBar(dragStart_); // without LiveUpdate layout is still off: the panes never moved
    layoutOn_ = true;
}

} // namespace lumvo::ftp
