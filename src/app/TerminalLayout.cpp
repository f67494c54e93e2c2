/*
 * Works out the main window's sizes, positions and caption from the values passed in, keeping no
 * state between calls. The editor rectangle is cut from the content rectangle, so that one has to
 * be computed first.
 */
#include "app/TerminalLayout.h"

namespace lumvo::layout {

bool isNarrowScreen(int screenWidthPixels) {
    return screenWidthPixels <= 640;
}

ButtonSize toolbarButtonSize(int screenWidthPixels) {
    if (isNarrowScreen(screenWidthPixels))
        return {1330, 850, false};
    return {1450, 900, true};
}

int toolbarButtonTop(int firstTop, int buttonHeight, int index) {
    return firstTop + index * (buttonHeight + 10);
}

int menuBarWidth(int buttonWidth) {
    return buttonWidth + 200;
}

Rect contentRect(const WindowSizes& s) {
    Rect r;
    r.left = s.buttonWidth + 210;
    r.top = s.menuBarTop + 70;
    // The 300 covers the 210 on the left and leaves 90 free on the right: buttons of 1450 put the
    // left edge at 1660.
    r.width = s.innerWidth - s.buttonWidth - 300;
    r.height = s.innerHeight - s.statusHeight - s.spacerHeight - 170;
    return r;
}

Rect editorRect(const Rect& content) {
    Rect r = content;
    r.height -= 300;
    return r;
}

int flowButtonLeft(const WindowSizes& s, int buttonWidth, int index) {
    // The row of three ends 200 before the right edge: a window of 12000 with buttons of 1000
    // gives 8800, 9800 and 10800.
    return s.outerWidth - 3 * buttonWidth - 200 + index * buttonWidth;
}

int flowButtonTop(const WindowSizes& s) {
    return s.outerHeight - 1400;
}

Rect centred(const WindowSizes& s, int width, int height) {
    return {(s.outerWidth - width) / 2, (s.outerHeight - height) / 2, width, height};
}

int guardOnResize(int position) {
    return position < 0 ? 0 : position;
}

int guardTopOnMouseMove(int top) {
    // A top of exactly -100 stays; -101 becomes 0.
    return top < -100 ? 0 : top;
}

QString windowCaption(const QString& programTitle, const QString& filePath, bool canUndo, bool hasText) {
    if (!filePath.isEmpty())
        return programTitle + QStringLiteral(" [") + filePath + QStringLiteral("] ");
    if (canUndo && hasText)
        return programTitle + QStringLiteral(" [Untitled] ");
    return programTitle;
}

} // namespace lumvo::layout
