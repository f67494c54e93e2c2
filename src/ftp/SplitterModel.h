#pragma once
// The geometry of the splitter bar control, in twips and without widgets, so that its rules can be checked as
// numbers: the control's properties with their limits, where the bar may stand, where the two panes go, and the
// drag of the bar. The widget (Splitter.h) converts to pixels only when it places its widgets.
//
// Terms: the extent E is the inner width (orientation 0: bar upright, panes left and right) or inner height
// (orientation 1); S is the bar's thickness; the bar length L is the other inner size, at least MinSizeAux.

#include <QString>

#include <functional>
#include <optional>

namespace lumvo::ftp {

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwipRect&) const = default;
};

// The properties a window gives its splitter, applied in this order when it is made.
struct SplitterProperties {
    int BorderStyle = 0;            // 0 none, 1 single
    int SplitterAppearance = 1;     // the bar dragged without LiveUpdate: 0 flat, 1 three-dimensional
    int SplitterBorder = 1;         // the bar dragged without LiveUpdate: 0 no border, 1 single
    int SplitterColor = 4210752;    // the bar dragged without LiveUpdate; red in the low byte
    int Orientation = 0;            // 0 upright bar, 1 lying bar
    int SplitterSize = 75;          // S
    int Maintain = 1;               // on a resize keep 0 the position, 1 the ratio
    std::optional<int> SplitterPos; // unset: from RatioFromTop
    double RatioFromTop = 0.5;
    QString Child1;
    QString Child2;
    int MaxSize = 0;
    int MaxSizeAppliesTo = 0; // 0 first pane, 1 second
    int MinSize1 = 255;
    int MinSize2 = 255;
    int MinSizeAux = 255;
    bool AllowResize = true;
    bool LiveUpdate = true;
};

class SplitterModel {
public:
    SplitterModel();

    // What the widget does when the model moves things: place the bar, lay out the panes (only while layout
    // is on), change the bar's look for a drag, show or hide the bar, take a new border.
    std::function<void()> barMoved;
    std::function<void()> layoutChildren;
    std::function<void(bool dragLook)> lookChanged;
    std::function<void()> barShown;
    std::function<void()> frameChanged;

    // Applies every property in table order with layout off, then lays out once.
    void load(const SplitterProperties& properties);

    // The control's inner size changed (twips).
    void resize(int innerWidth, int innerHeight);

    void setBorderStyle(int value);
    void setSplitterAppearance(int value);
    void setSplitterBorder(int value);
    void setSplitterColor(int value);
    void setOrientation(int value);
    void setSplitterSize(int value);
    void setMaintain(int value);
    void setSplitterPos(int value);
    void setRatioFromTop(double value);
    void setChild1(const QString& name);
    void setChild2(const QString& name);
    void setMaxSize(int value);
    void setMaxSizeAppliesTo(int value);
    void setMinSize1(int value);
    void setMinSize2(int value);
    void setMinSizeAux(int value);
    void setAllowResize(bool value);
    void setLiveUpdate(bool value);

    const SplitterProperties& properties() const { return p_; }
    int SplitterPos() const { return *p_.SplitterPos; }
    int CurrSplitterPos() const { return bar_; }
    double CurrRatioFromTop() const { return currRatio_; }
    int extent() const;
    int barLength() const;

    int clampPosition(int extent, int wanted) const;
    int positionFromRatio(double ratio) const;
    double ratioFromPosition(int position) const;

    TwipRect barRect() const;
    // Pane 0 or 1; a list view sits one pixel further out all round, so that its border is hidden.
    TwipRect paneRect(int pane, bool listView) const;

    // The drag, with mouse positions along the extent measured from the bar's outer edge (twips), so the
    // border the bar takes for the drag does not move them.
    void pressBar(int mouseInBar);
    void dragBar(int mouseInBar);
    void releaseBar();
    void escapeDrag();
    bool dragging() const { return dragging_; }

private:
    void moveBar(int position);
    void reapply();
    void applyRatio();
    void resizeControl();
    void layout();

    SplitterProperties p_;
    int innerWidth_ = 0;
    int innerHeight_ = 0;
    int bar_ = 0;
    double currRatio_ = 0;
    bool dragging_ = false;
    int dragStart_ = 0;
    int grab_ = 0;
    bool layoutOn_ = true;
    // Each of these steps calls the others; none may run again inside itself.
    bool inSetPos_ = false;
    bool inSetRatio_ = false;
    bool inMoveBar_ = false;
    bool inApplyRatio_ = false;
};

} // namespace lumvo::ftp
