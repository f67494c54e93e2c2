#pragma once
// The arithmetic of the main window's layout, in twips, free of widgets so that it can be checked without a
// screen. frmTerminal converts at the widgets (15 twips per pixel).

#include <QString>

namespace lumvo::layout {

constexpr int twipsPerPixel = 15;
inline int toPixels(int twips) {
    return (twips * 2 + twipsPerPixel) / (2 * twipsPerPixel);
}
inline int toTwips(int pixels) {
    return pixels * twipsPerPixel;
}

// Toolbar buttons are sized once per run for the screen: a screen of 640 pixels or less gets smaller
// buttons and no Quit buttons (the menu's Quit remains).
struct ButtonSize {
    int width;
    int height;
    bool quitVisible;
};
ButtonSize toolbarButtonSize(int screenWidthPixels);
bool isNarrowScreen(int screenWidthPixels);

// Button i of either toolbar: one column, 10 twips between buttons.
int toolbarButtonTop(int firstTop, int buttonHeight, int index);

// Width of the left band that carries the toolbars.
int menuBarWidth(int buttonWidth);

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// The sizes the content rectangle is computed from, all current values in twips. inner* is the client area,
// outer* the whole window.
struct WindowSizes {
    int innerWidth = 0;
    int innerHeight = 0;
    int outerWidth = 0;
    int outerHeight = 0;
    int buttonWidth = 0;
    int menuBarTop = 0;
    int statusHeight = 0;
    int spacerHeight = 0;
};

// The editor tab strip's place; negative sizes when the window is smaller than the margins.
Rect contentRect(const WindowSizes& sizes);
// The editors and the debug box: the content rectangle less the tab row at its bottom.
Rect editorRect(const Rect& content);
// Left of flow button i (0 to 2) and their common top, right-aligned above the status strip.
int flowButtonLeft(const WindowSizes& sizes, int buttonWidth, int index);
int flowButtonTop(const WindowSizes& sizes);
// A floating panel centred on the window.
Rect centred(const WindowSizes& sizes, int width, int height);

// The off-screen guards: a resize pulls a window with a negative top or left back to 0; a mouse movement
// pulls it back only when it lies more than 100 twips above the screen.
int guardOnResize(int position);
int guardTopOnMouseMove(int top);

// The main window's caption for an editor window: its file's path in brackets, or "[Untitled]" for a
// changed untitled window that holds text, or the program title alone.
QString windowCaption(const QString& programTitle, const QString& filePath, bool canUndo, bool hasText);

} // namespace lumvo::layout
