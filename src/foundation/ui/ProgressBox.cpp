/*
 * Draws a progress box with a percentage text and a bar that grows from the left. draw and clear
 * only store the state and force a repaint; paintEvent then builds the whole picture from that
 * state, so it can be redrawn at any time.
 */
#include "foundation/ui/ProgressBox.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>

namespace lumvo {

QString progressPercentText(double percent, bool exact) {
    // Without exact, 0.4 rounds to 0 and shows 1%, 99.5 rounds to 100 and shows 99%, and 100.5
    // rounds to 101 and shows 100%.
    long long n = static_cast<long long>(std::floor(percent + 0.5));
    if (!exact) {
        if (n == 0)
            n = 1;
        else if (n == 100)
            n = 99;
    }
    if (n >= 100)
        n = 100;
    return QString::number(n) + QLatin1Char('%');
}

int progressBarWidth(int boxWidth, double percent) {
    // Written as a negation so that a NaN also gives no bar.
    if (!(percent > 0))
        return 0;
    const double width = boxWidth * percent / 100.0;
    // Rounding up makes the smallest progress visible: 0.1 percent of 200 pixels is 0.2, drawn as
    // 1. Large values are cut off before the cast to int.
    return width >= boxWidth ? boxWidth : static_cast<int>(std::ceil(width));
}

ProgressBox::ProgressBox(QWidget* parent) : QWidget(parent), back_(QColor(192, 192, 192)) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

void ProgressBox::draw(double percent, bool exact) {
    back_ = Qt::white;
    drawn_ = true;
    percent_ = percent;
    text_ = progressPercentText(percent, exact);
    // repaint paints at once instead of waiting for the event loop, so the bar moves even while
    // the caller is busy.
    repaint();
}

void ProgressBox::clear() {
    drawn_ = false;
    percent_ = 0;
    text_.clear();
    repaint();
}

void ProgressBox::paintEvent(QPaintEvent*) {
    // The picture is made in an image first, because the raster operation below combines with
    // pixels already drawn and needs Qt's raster painting.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(back_);
    if (drawn_) {
        const QColor blue(0, 0, 255);
        QPainter p(&image);
        p.setFont(font());
        const QFontMetrics metrics(font());
        const int tw = metrics.horizontalAdvance(text_);
        const int th = metrics.height();
        // Halves go to the even neighbour, as the positions were always rounded.
        const int x = static_cast<int>(std::nearbyint(width() / 2.0 - tw / 2.0));
        const int y = static_cast<int>(std::nearbyint(height() / 2.0 - th / 2.0));
        p.fillRect(x, y, tw, th, Qt::white);
        p.setPen(blue);
        p.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignTop, text_);
        const int bar = progressBarWidth(width(), percent_);
        if (bar > 0) {
            // Not-xor with blue: white turns blue and blue turns white, so covered text reads white on blue.
            p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            p.fillRect(0, 0, bar, height(), blue);
        }
    }
    QPainter(this).drawImage(0, 0, image);
}

} // namespace lumvo
