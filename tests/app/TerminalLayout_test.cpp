/*
 * Checks the arithmetic that places the terminal window's parts, and its caption, on plain numbers
 * and strings without creating a window. The sizes go in through WindowSizes; contentRect() turns
 * them into the area beside the toolbar, and editorRect() takes that result further. Expected
 * values are written out as numbers or as the sum that gives them.
 */
#include "app/TerminalLayout.h"

#include <gtest/gtest.h>

using namespace lumvo::layout;

TEST(TerminalLayout, ButtonSizeFollowsScreenWidth) {
    struct Case {
        int screen;
        int width, height;
        bool quit;
    };
    // The step lies between 640 and 641: up to 640 the buttons are small and Quit is hidden.
    const Case cases[] = {
        {320, 1330, 850, false}, {640, 1330, 850, false}, {641, 1450, 900, true},
        {1280, 1450, 900, true}, {1920, 1450, 900, true},
    };
    for (const Case& c : cases) {
        const ButtonSize size = toolbarButtonSize(c.screen);
        EXPECT_EQ(size.width, c.width) << c.screen;
        EXPECT_EQ(size.height, c.height) << c.screen;
        EXPECT_EQ(size.quitVisible, c.quit) << c.screen;
    }
}

TEST(TerminalLayout, ButtonsStandInOneColumnTenApart) {
    EXPECT_EQ(toolbarButtonTop(45, 900, 0), 45);
    // 45 + 900 + 10 = 955: start, one button height, one gap.
    EXPECT_EQ(toolbarButtonTop(45, 900, 1), 955);
    EXPECT_EQ(toolbarButtonTop(45, 850, 6), 45 + 6 * 860);
    EXPECT_EQ(menuBarWidth(1450), 1650);
}

TEST(TerminalLayout, ContentRectangleLeavesToolbarStatusAndTabRow) {
    WindowSizes s;
    s.innerWidth = 19200;
    s.innerHeight = 11000;
    s.outerWidth = 19230;
    s.outerHeight = 11800;
    s.menuBarTop = 100;
    s.statusHeight = 375;
    s.spacerHeight = 100;
    struct Case {
        int buttonWidth;
        Rect content;
    };
    // Wide screens carry 1450-twip buttons, narrow ones 1330 less the load's 20.
    const Case cases[] = {
        {1450, {1660, 170, 17450, 10355}},
        {1310, {1520, 170, 17590, 10355}},
    };
    // Buttons 140 narrower move the left edge from 1660 to 1520 and widen the content by the same
    // 140; the right edge stays at 19110 and the height does not change.
    for (const Case& c : cases) {
        s.buttonWidth = c.buttonWidth;
        const Rect content = contentRect(s);
        EXPECT_EQ(content, c.content);
        const Rect editors = editorRect(content);
        EXPECT_EQ(editors.height, content.height - 300);
        EXPECT_EQ(editors.left, content.left);
        EXPECT_EQ(editors.width, content.width);
    }
}

TEST(TerminalLayout, TooSmallWindowGivesNegativeSizes) {
    WindowSizes s;
    s.innerWidth = 1000;
    s.innerHeight = 400;
    s.buttonWidth = 1450;
    s.statusHeight = 375;
    s.spacerHeight = 100;
    // The width is below zero already at 1000 - 1450. Nothing is clamped, so a caller has to
    // expect negative sizes.
    const Rect r = contentRect(s);
    EXPECT_LT(r.width, 0);
    EXPECT_LT(r.height, 0);
}

TEST(TerminalLayout, FlowButtonsAndCentredPanelsUseTheOuterSize) {
    WindowSizes s;
    s.outerWidth = 15465;
    s.outerHeight = 7755;
    // The index counts from the left; the last button ends 200 short of the outer width.
    EXPECT_EQ(flowButtonLeft(s, 1080, 0), 15465 - 3 * 1080 - 200);
    EXPECT_EQ(flowButtonLeft(s, 1080, 1), 15465 - 2 * 1080 - 200);
    EXPECT_EQ(flowButtonLeft(s, 1080, 2), 15465 - 1080 - 200);
    EXPECT_EQ(flowButtonTop(s), 7755 - 1400);
    // (15465 - 4110) / 2 is 5677.5 and loses its half; (7755 - 1395) / 2 is 3180.
    EXPECT_EQ(centred(s, 4110, 1395), (Rect{5677, 3180, 4110, 1395}));
}

TEST(TerminalLayout, OffScreenGuards) {
    EXPECT_EQ(guardOnResize(-1), 0);
    EXPECT_EQ(guardOnResize(0), 0);
    EXPECT_EQ(guardOnResize(300), 300);
    // A mouse movement forgives up to 100 twips above the screen.
    EXPECT_EQ(guardTopOnMouseMove(-50), -50);
    EXPECT_EQ(guardTopOnMouseMove(-100), -100);
    // Beyond the limit the top goes back to 0, not to -100.
    EXPECT_EQ(guardTopOnMouseMove(-150), 0);
}

TEST(TerminalLayout, CaptionVariants) {
    struct Case {
        QString path;
        bool canUndo, hasText;
        QString caption;
    };
    // A path is shown whatever the flags say; without one, "Untitled" needs both undo and text.
    const Case cases[] = {
        {"/nc/part.nc", false, true, "Lumvo [/nc/part.nc] "},
        {"/nc/part.nc", true, false, "Lumvo [/nc/part.nc] "},
        {"", true, true, "Lumvo [Untitled] "},
        {"", false, true, "Lumvo"},
        {"", true, false, "Lumvo"},
        {"", false, false, "Lumvo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowCaption("Lumvo", c.path, c.canUndo, c.hasText), c.caption) << c.path.toStdString();
}
