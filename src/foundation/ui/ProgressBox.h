#pragma once
// The picture box every progress bar of the program is drawn into: a white box, the rounded percentage
// centred in blue, and a blue bar from the left edge that inverts the text where it covers it. The main
// window's UpdateStatus draws it; the windows that own a bar only place the box.

#include <QColor>
#include <QString>
#include <QWidget>

namespace lumvo {

// The percentage text of a bar: the percent rounded half up; without exact, 0 shows as 1 and 100 as 99 (so a
// bar reads 100% only once the work is past its end); any value from 100 up shows as 100.
QString progressPercentText(double percent, bool exact);

// The bar's width in the box for the raw percent (neither rounded nor capped; nothing at or below 0).
int progressBarWidth(int boxWidth, double percent);

class ProgressBox : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBox(QWidget* parent = nullptr);

    // Draws a fresh bar: everything drawn before is erased.
    void draw(double percent, bool exact);
    // Erases the box to its current back colour (grey until the first bar, white afterwards).
    void clear();

    bool hasBar() const { return drawn_; }
    double percent() const { return percent_; }
    QString text() const { return drawn_ ? text_ : QString(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor back_;
    bool drawn_ = false;
    double percent_ = 0;
    QString text_;
};

} // namespace lumvo
