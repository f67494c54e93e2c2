#pragma once
// Printing the current editor window. The window's own control is never printed from: its text is copied into
// the main window's hidden print control, prepared there in one piece (a left margin of blanks, an optional
// four-line page header) and printed by that control, so the window keeps its text, undo history and scroll
// position. The print control holds the one printer that Printer Setup sets up, so the setup reaches the print.
//
// Settings: PrintHeader ("0" none), PadLeftMargin (blanks before every line), block colouring from
// ColourizeBlocks and the colours as the main window's load keeps them; page header and footer heights in
// points from programState().pageHeaderFooter. In black and white, or with colouring off, everything prints
// black; in colour with colouring on, words take their letter's colour and nothing prints white.
//
// The header: the program title, the window's file (or its placeholder name), "Printed On - " with the date
// and time in the locale's short form, and a line holding only the marker byte 227, which prints white and
// ends the black header.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace lumvo::platform {
class EditControl;
}

namespace lumvo {

class EditorWindows;

constexpr char printHeaderMarker = char(227);

// The text as it goes to paper: every line after `margin` blanks, each keeping its own line end; with a header,
// its four lines first (ended like the text's first line).
QByteArray preparedPrintText(const QByteArray& text, int margin, bool header, const QString& tag,
                             const QDateTime& printedOn);

// Prints the current window; false with the reason when the print failed. An empty window prints nothing.
bool printCurrentWindow(EditorWindows& editors, platform::EditControl& txtSendWindow, bool inColour,
                        QString* error = nullptr);
// The same, with a failure told in a message box.
void printWindowSafely(EditorWindows& editors, platform::EditControl& txtSendWindow, bool inColour);

} // namespace lumvo
