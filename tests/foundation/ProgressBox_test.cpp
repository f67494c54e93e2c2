/*
 * Checks the progress display in two layers: the functions that turn a percent into a label and a
 * bar width, then the painted box. The box is drawn, grabbed as an image and judged by the colour
 * of chosen pixels. Label and bar follow different rules, so they can disagree for the same
 * percent.
 */
#include "foundation/ui/ProgressBox.h"

#include <QImage>
#include <gtest/gtest.h>

using lumvo::progressBarWidth;
using lumvo::ProgressBox;
using lumvo::progressPercentText;

// Unless the value is exact, the label holds back from both ends: 0 shows as 1% and 100 as 99%.
// The table fits rounding first, so 100.4 becomes 100 and shows 99%, while 100.5 becomes 101 and
// is capped at 100%.
TEST(ProgressBox, PercentTextRounding) {
    struct Case {
        double percent;
        bool exact;
        const char* text;
    };
    const Case cases[] = {
        {0, false, "1%"},      {0, true, "0%"},        {0.3, false, "1%"},     {-0.5, false, "1%"},
        {0.5, false, "1%"},    {1.5, false, "2%"},     {57.4, false, "57%"},   {57.5, true, "58%"},
        {99.4, false, "99%"},  {99.5, false, "99%"},   {100, false, "99%"},    {100, true, "100%"},
        {100.4, false, "99%"}, {100.5, false, "100%"}, {100.6, false, "100%"}, {150, false, "100%"},
        {150, true, "100%"},   {-3, false, "-3%"},     {-3, true, "-3%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progressPercentText(c.percent, c.exact), QString::fromLatin1(c.text))
            << c.percent << " exact " << c.exact;
}

TEST(ProgressBox, BarWidthUsesTheRawPercent) {
    EXPECT_EQ(progressBarWidth(1000, 0), 0);
    EXPECT_EQ(progressBarWidth(1000, -3), 0);
    // The label would say 1% here, which would be 10 of 1000; the bar takes the unrounded 0.3 and
    // gets 3.
    EXPECT_EQ(progressBarWidth(1000, 0.3), 3);
    EXPECT_EQ(progressBarWidth(1000, 57), 570);
    EXPECT_EQ(progressBarWidth(1000, 100), 1000);
    EXPECT_EQ(progressBarWidth(1000, 150), 1000);
}

namespace {
// Covers all rows and the columns from x0 up to but not including x1. Only exact matches count, so
// the blended pixels at smoothed letter edges are ignored.
int countColour(const QImage& image, QRgb colour, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}
} // namespace

TEST(ProgressBox, BarIsBlueAndCoveredTextTurnsWhite) {
    ProgressBox box;
    box.resize(200, 30);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb white = qRgb(255, 255, 255);

    box.draw(0, false);
    QImage empty = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(box.text(), "1%");
    // No bar: the left edge is white; the blue pixels are the centred text.
    EXPECT_EQ(empty.pixel(1, 15), white);
    EXPECT_GT(countColour(empty, blue, 80, 120), 0);
    EXPECT_EQ(countColour(empty, blue, 0, 60), 0);

    // The label stops at 99% while the bar already fills the whole width.
    box.draw(100, false);
    QImage full = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(box.text(), "99%");
    EXPECT_EQ(full.pixel(1, 15), blue);
    EXPECT_EQ(full.pixel(198, 15), blue);
    // The text under the bar reads white on blue.
    EXPECT_GT(countColour(full, white, 80, 120), 0);
    EXPECT_EQ(countColour(full, white, 0, 60), 0);

    // A smaller percent erases the longer bar before it.
    box.draw(25, true);
    // A quarter of 200 pixels ends near column 50, between the two columns tested.
    QImage quarter = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(quarter.pixel(10, 15), blue);
    EXPECT_EQ(quarter.pixel(190, 15), white);
}
