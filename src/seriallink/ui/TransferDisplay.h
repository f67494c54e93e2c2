#pragma once
// How transfer data are shown in a debug text box (the main window's textboxTerm, the send status window's
// box): rendered in the debug display mode while the debug terminal is open, else as they came, with the
// best end-of-block normalisation when it is on. The box is kept small: one holding more than 16000
// characters loses its first 4096 (or as many as bring it down to 16000) before the next piece is appended.

#include <QByteArray>
#include <QString>

class QPlainTextEdit;

namespace lumvo {

constexpr int debugBoxCap = 16000;
constexpr int debugBoxCut = 4096;

// One piece with every line end made CR LF and its longest run of blank lines (up to five line ends)
// collapsed to one line end.
QString bestEob(const QString& piece);

// One piece as the box shows it. Reads and sets showBestEob as the display mode asks.
QString renderDebugText(const QString& piece, int transferMode, int debugDisplayMode, bool& showBestEob,
                        bool binaryTransfer);

// Appends to the box after cutting it down when it has grown over the cap, and scrolls to the end.
void appendCapped(QPlainTextEdit& box, const QString& text);

// The two together on the program's state. A piece longer than the cut shows only its last 4096
// characters: a fast line brings more in one tick than anyone can read, and a whole megabyte in one append
// would freeze the window. A CR LF cut in two by the pieces is one line end, as in the data.
void formatDebugText(QPlainTextEdit& box, const QByteArray& piece, bool binaryTransfer);

} // namespace lumvo
