// The splitter bar: its geometry in twips without widgets, then the widget dragged with the mouse offscreen.
#include "ftp/Splitter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace lumvo::ftp;

namespace {

// A model at extent E (orientation 0), with its layouts counted.
struct Model {
    explicit Model(int e, const SplitterProperties& properties = {}, int height = 3000) {
        // The extent is set before the hook is attached, so layouts counts only what load() and
        // later calls cause. The hook captures this, so a Model has to stay where it was built.
        model.resize(e, height);
        model.layoutChildren = [this] { ++layouts; };
        model.load(properties);
    }
    // The second argument of paneRect chooses the rectangle enlarged for a list view; false gives
    // the plain share of the extent.
    int firstPane() const { return model.paneRect(0, false).width; }
    int secondPane() const { return model.paneRect(1, false).width; }
    SplitterModel model;
    int layouts = 0;
};

// Drags the bar to a wanted leading edge, grabbing it 30 twips inside.
void dragTo(SplitterModel& model, int wanted) {
    model.pressBar(30);
    // Mouse offsets count from the bar's leading edge, so the bar moves by the new offset less the
    // 30 of the press. From 6923 to 2000 the argument is -4893, a move of -4923.
    model.dragBar(wanted - model.CurrSplitterPos() + 30);
    model.releaseBar();
}

} // namespace

TEST(SplitterModel, DefaultsShareTheExtentAroundTheMiddle) {
    Model m(13920);
    // Half of 13920 is 6960, less 37 for half the bar gives 6923. The second pane gets what is
    // left: 13920 - 6923 - 75 = 6922.
    EXPECT_EQ(m.model.CurrSplitterPos(), 6923);
    EXPECT_EQ(m.model.barRect(), (TwipRect{6923, 0, 75, 3000}));
    EXPECT_EQ(m.firstPane(), 6923);
    EXPECT_EQ(m.secondPane(), 6922);
    EXPECT_EQ(m.model.paneRect(1, false).left, 6998);
    // A list view is pushed out 15 twips, one pixel, on every side, so its width and height each
    // grow by 30.
    EXPECT_EQ(m.model.paneRect(1, true), (TwipRect{6998 - 15, -15, 6922 + 30, 3000 + 30}));
    EXPECT_EQ(m.layouts, 1); // the properties are applied with layout off, then laid out once
}

TEST(SplitterModel, PositionFromRatioRoundsHalvesToEven) {
    struct Case {
        int extent;
        double ratio;
        int position;
    };
    // E x ratio - 37, a half going to the even number.
    for (const Case c : {Case{13921, 0.5, 6924}, Case{13923, 0.5, 6924}, Case{10000, 0.25, 2463}, Case{0, 0.5, -37}}) {
        Model m(c.extent);
        EXPECT_EQ(m.model.positionFromRatio(c.ratio), c.position) << c.extent;
    }
}

TEST(SplitterModel, TooSmallAControlHoldsTheBarAtTheFirstMinimum) {
    // Two minimums of 255 and the bar of 75 need 585 twips, more than the 500 here. The first
    // pane's minimum wins, whatever position is asked for, even one past the end.
    Model m(500);
    for (const int wanted : {0, 100, 245, 400, 1000}) {
        m.model.setSplitterPos(wanted);
        EXPECT_EQ(m.model.CurrSplitterPos(), 255) << wanted;
    }
}

TEST(SplitterModel, ClampKeepsBothMinimumsAndTheMaximum) {
    Model m(10000);
    struct Case {
        int wanted;
        int position;
    };
    // The upper bound is 10000 - 255 - 75 = 9670, which leaves the second pane exactly its
    // minimum.
    for (const Case c : {Case{-50, 255}, Case{255, 255}, Case{4000, 4000}, Case{9700, 9670}, Case{20000, 9670}})
        EXPECT_EQ(m.model.clampPosition(10000, c.wanted), c.position) << c.wanted;

    // With 1 the maximum limits the second pane, so it becomes a lower bound for the bar: 10000 -
    // 3000 - 75 = 6925.
    m.model.setMaxSizeAppliesTo(1);
    m.model.setMaxSize(3000);
    dragTo(m.model, 2000);
    EXPECT_EQ(m.model.CurrSplitterPos(), 6925);
    EXPECT_EQ(m.secondPane(), 3000);
    // The drag stores the clamped position as the wanted one, not the 2000 that the mouse asked
    // for.
    EXPECT_EQ(m.model.SplitterPos(), 6925);

    // With 0 the same maximum limits the first pane, whose width equals the bar's position, so the
    // bar stops at 3000.
    m.model.setMaxSizeAppliesTo(0);
    dragTo(m.model, 8000);
    EXPECT_EQ(m.model.CurrSplitterPos(), 3000);
}

TEST(SplitterModel, PropertiesKeepTheirLimits) {
    Model m(10000);
    m.model.setSplitterSize(-4);
    EXPECT_EQ(m.model.properties().SplitterSize, 0);
    m.model.setSplitterSize(75);
    m.model.setSplitterPos(-20);
    EXPECT_EQ(m.model.SplitterPos(), 0);
    m.model.setRatioFromTop(1.5);
    EXPECT_EQ(m.model.properties().RatioFromTop, 1.0);
    // The ratio is limited to 1.0 first, giving 10000 - 37 = 9963, and the pane minimum then pulls
    // the bar back to 9670. At ratio 0.0 the raw -37 is raised to 255 in the same way.
    EXPECT_EQ(m.model.CurrSplitterPos(), 10000 - 255 - 75);
    m.model.setRatioFromTop(-0.25);
    EXPECT_EQ(m.model.properties().RatioFromTop, 0.0);
    EXPECT_EQ(m.model.CurrSplitterPos(), 255);
    m.model.setMinSize1(-1);
    m.model.setMinSizeAux(-1);
    EXPECT_EQ(m.model.properties().MinSize1, 0);
    EXPECT_EQ(m.model.properties().MinSizeAux, 0);

    // MaxSize and the minimum of its pane never cross: a maximum is raised to the minimum, a minimum lowered.
    m.model.setMinSize1(255);
    m.model.setMaxSize(-3);
    // A maximum of 0 stays 0 although the minimum is 255, so zero is exempt from the raising that
    // turns 100 into 255 below.
    EXPECT_EQ(m.model.properties().MaxSize, 0);
    m.model.setMaxSize(100);
    EXPECT_EQ(m.model.properties().MaxSize, 255);
    m.model.setMinSize1(400);
    EXPECT_EQ(m.model.properties().MinSize1, 255);
    m.model.setMinSize2(400); // the second pane has no maximum
    EXPECT_EQ(m.model.properties().MinSize2, 400);
}

TEST(SplitterModel, SettingPositionOrRatioSetsTheOther) {
    Model m(10000);
    m.model.setSplitterPos(3000);
    EXPECT_EQ(m.model.CurrSplitterPos(), 3000);
    // The ratio describes the bar's centre, not its edge: (3000 + 37) / 10000 = 0.3037. The way
    // back for 0.75 is 7500 - 37 = 7463.
    EXPECT_DOUBLE_EQ(m.model.properties().RatioFromTop, 0.3037);
    EXPECT_DOUBLE_EQ(m.model.CurrRatioFromTop(), 0.3037);
    m.model.setRatioFromTop(0.75);
    EXPECT_EQ(m.model.SplitterPos(), 7463);
    EXPECT_EQ(m.model.CurrSplitterPos(), 7463);
}

TEST(SplitterModel, MaintainKeepsRatioOrPositionWhenTheControlGrows) {
    for (const int maintain : {0, 1}) {
        SplitterProperties properties;
        properties.Maintain = maintain;
        Model m(10000, properties);
        // The centre is (3963 + 37) / 10000 = 0.4. After doubling the extent, keeping the ratio
        // gives 20000 x 0.4 - 37 = 7963, while keeping the position leaves 3963.
        dragTo(m.model, 3963); // first pane 3963: the bar's centre at 0.4
        m.model.resize(20000, 3000);
        if (maintain == 1) {
            EXPECT_EQ(m.model.CurrSplitterPos(), 7963);
            EXPECT_DOUBLE_EQ(m.model.CurrRatioFromTop(), 0.4);
        } else {
            EXPECT_EQ(m.firstPane(), 3963);
        }
    }
}

TEST(SplitterModel, DragWithoutLiveUpdateMovesOnlyTheBarAndEscPutsItBack) {
    SplitterProperties properties;
    properties.LiveUpdate = false;
    Model m(10000, properties);
    std::vector<bool> looks;
    m.model.lookChanged = [&](bool drag) { looks.push_back(drag); };
    const int before = m.model.CurrSplitterPos();
    // Loading has already laid out the panes once, so the later checks compare with this count
    // instead of zero.
    const int layouts = m.layouts;
    m.model.pressBar(30);
    m.model.dragBar(30 - 2000);
    EXPECT_EQ(m.model.CurrSplitterPos(), before - 2000);
    EXPECT_EQ(m.firstPane(), before - 2000); // the model's place for the pane; the widget has not moved it
    EXPECT_EQ(m.layouts, layouts);
    m.model.escapeDrag();
    EXPECT_EQ(m.model.CurrSplitterPos(), before);
    EXPECT_EQ(m.layouts, layouts);
    // The look changes once when the drag starts and once when Esc ends it; the move between them
    // reports nothing.
    EXPECT_EQ(looks, (std::vector<bool>{true, false}));
    EXPECT_FALSE(m.model.dragging());

    // A second drag shows that Esc left no state behind, and that with live update off the layout
    // waits for the release.
    m.model.pressBar(30);
    m.model.dragBar(30 + 1000);
    m.model.releaseBar();
    EXPECT_EQ(m.model.CurrSplitterPos(), before + 1000);
    EXPECT_EQ(m.model.SplitterPos(), before + 1000);
    EXPECT_GT(m.layouts, layouts);
}

namespace {

void sendMouse(QWidget* widget, QEvent::Type type, int x, Qt::MouseButtons buttons) {
    // The x is local to the widget, and the bar moves under the mouse, so the same screen point
    // has a different x after each move. The global position is worked out from where the widget
    // is at that moment.
    const QPointF local(x, 5);
    QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Two panes in a splitter 928 pixels (13920 twips) wide: a frame and a list view.
struct Window {
    explicit Window(bool live) {
        SplitterProperties properties;
        properties.Child1 = QStringLiteral("FRMLEFT"); // names match in any letter case
        properties.Child2 = QStringLiteral("lstRight");
        properties.LiveUpdate = live;
        properties.SplitterAppearance = 0;
        properties.SplitterColor = 255;
        // Both panes start without a parent and pass to the splitter through setParent, which then
        // deletes them; left and right only observe.
        left = new QFrame;
        left->setObjectName(QStringLiteral("frmLeft"));
        right = new QTreeWidget;
        right->setObjectName(QStringLiteral("lstRight"));
        // The splitter is built before it has any children, so the names in Child1 and Child2 can
        // be matched only later, once both panes are inside.
        splitter = std::make_unique<Splitter>(properties);
        left->setParent(splitter.get());
        right->setParent(splitter.get());
        // Connected before the resize below so that its signal is counted too.
        QObject::connect(splitter.get(), &Splitter::Resize, [this] { ++resizes; });
        splitter->resize(928, 400);
        splitter->show();
    }
    std::unique_ptr<Splitter> splitter;
    QFrame* left = nullptr;
    QTreeWidget* right = nullptr;
    int resizes = 0;
};

} // namespace

TEST(Splitter, PlacesThePanesInPixelsAndTheListViewOnePixelLarger) {
    Window w(true);
    EXPECT_EQ(w.splitter->model().CurrSplitterPos(), 6923);
    // At 15 twips a pixel, 6923 is 461.5 and rounds to 462, and 6998 is 466.5 and rounds to 467.
    // The bar is thus 5 wide, and the list view starts at 467 - 1 and is 928 - 467 + 2 = 463 wide.
    EXPECT_EQ(w.left->geometry(), QRect(0, 0, 462, 400));                  // 0 to 6923 twips
    EXPECT_EQ(w.splitter->picSplitter->geometry(), QRect(462, 0, 5, 400)); // 6923 to 6998
    EXPECT_EQ(w.right->geometry(), QRect(466, -1, 463, 402));              // 6998 to 13920, one pixel out
    EXPECT_GT(w.resizes, 0);
}

TEST(Splitter, MouseDragsWithAndWithoutLiveUpdate) {
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live ? "live" : "deferred");
        Window w(live);
        QWidget* bar = w.splitter->picSplitter;
        const QRect leftBefore = w.left->geometry();
        sendMouse(bar, QEvent::MouseButtonPress, 2, Qt::LeftButton);
        if (!live) { // flat and red while dragged
            EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(Qt::red));
            EXPECT_EQ(w.splitter->picSplitter->frameShape(), QFrame::Box);
        }
        // The bar goes from 462 to 362 in both modes; the left pane follows at once only with live
        // update.
        sendMouse(bar, QEvent::MouseMove, 2 - 100, Qt::LeftButton);
        EXPECT_EQ(w.left->width(), live ? leftBefore.width() - 100 : leftBefore.width());
        EXPECT_EQ(bar->x(), leftBefore.width() - 100);
        // The bar now lies 100 pixels further left, so the unchanged screen point is at 2 again in
        // its own coordinates.
        sendMouse(bar, QEvent::MouseButtonRelease, 2, Qt::NoButton);
        EXPECT_EQ(w.left->width(), bar->x());
        // The list view overlaps the bar by its one extra pixel: 362 + 5 - 1 = 366.
        EXPECT_EQ(w.right->x(), bar->x() + bar->width() - 1);
        EXPECT_NE(bar->palette().color(QPalette::Window), QColor(Qt::red));
    }
}

TEST(Splitter, EscDuringADragPutsTheBarBackWithThePanesUnmoved) {
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live ? "live" : "deferred");
        Window w(live);
        QWidget* bar = w.splitter->picSplitter;
        const QRect barBefore = bar->geometry();
        const QRect leftBefore = w.left->geometry();
        const QRect rightBefore = w.right->geometry();
        // The wanted position is kept apart from the geometry, so Esc has to restore it as well,
        // or a later layout could bring the abandoned place back.
        const int wantedBefore = w.splitter->model().SplitterPos();
        sendMouse(bar, QEvent::MouseButtonPress, 2, Qt::LeftButton);
        sendMouse(bar, QEvent::MouseMove, 2 + 150, Qt::LeftButton);
        // Proves that the drag really moved the bar; without it the checks after Esc would also
        // pass if the mouse events did nothing.
        EXPECT_NE(bar->geometry(), barBefore);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(bar, &escape);
        sendMouse(bar, QEvent::MouseButtonRelease, 2, Qt::NoButton); // after Esc the release changes nothing
        EXPECT_EQ(bar->geometry(), barBefore);
        EXPECT_EQ(w.left->geometry(), leftBefore);
        EXPECT_EQ(w.right->geometry(), rightBefore);
        EXPECT_EQ(w.splitter->model().SplitterPos(), wantedBefore);
    }
}
