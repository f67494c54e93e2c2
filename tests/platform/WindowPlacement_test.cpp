/*
 * Checks fitInside on a table of frames against one area whose top does not start at zero. A frame
 * larger than the area is cut to its size first, and position is corrected only as far as needed.
 */
#include "platform/ui/WindowPlacement.h"

#include <gtest/gtest.h>

using lumvo::platform::fitInside;

TEST(WindowPlacement, FrameIsShrunkToTheAreaAndMovedInsideIt) {
    // A screen of 1366 x 768 with a 32-pixel panel at its top.
    const QRect area(0, 32, 1366, 736);
    struct Case {
        const char* what;
        QRect frame;
        QRect expected;
    };
    // For the frame past both edges, left becomes 1366 - 500 = 866 and top 32 + 736 - 300 = 468.
    const Case cases[] = {
        {"inside stays as it is", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {"touching every edge stays", QRect(0, 32, 1366, 736), QRect(0, 32, 1366, 736)},
        {"larger and centred off the top left", QRect(-283, -152, 1931, 1071), QRect(0, 32, 1366, 736)},
        {"only too tall keeps its left", QRect(200, -10, 700, 900), QRect(200, 32, 700, 736)},
        {"past the right and bottom edges", QRect(1000, 600, 500, 300), QRect(866, 468, 500, 300)},
        {"above the panel", QRect(50, 0, 400, 300), QRect(50, 32, 400, 300)},
        {"on a screen to the left", QRect(-1500, 100, 400, 300), QRect(0, 100, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitInside(c.frame, area), c.expected);
    }
}
