/*
 * Wraps a QScintilla editor behind lines counted from 1, single-byte text and its own key, mouse
 * and print signals, by sending Scintilla messages. Whole texts enter through loadDocument, which
 * fills a detached document and swaps it in with a fresh undo history, while later edits go
 * through replaceRange and can be undone. Font and colour setters store their value and rebuild
 * the styles; the text itself is styled only where it shows, just before each paint. Searches
 * share session_, which remembers where a two-way search began and is reset by a new text or
 * changed search settings. Printing borrows the same styles for paper colours and puts them back
 * afterwards.
 */
#include "platform/EditControl.h"

#include "platform/IniFile.h"

#include <Qsci/qsciprinter.h>

#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

namespace lumvo::platform {

namespace {

using Sci = QsciScintillaBase;

// This is a marker number, not a mask: HasBookmark looks for it as bit 1 << 1, the value 2.
constexpr int BookmarkMarker = 1;
// A twip is 1/1440 inch, so a pixel at 96 pixels per inch is 15 twips; a click at x = 10 is
// reported as 150.
constexpr int TwipsPerPixel = 15;
constexpr int White = 0xFFFFFF;

// The bits add up, so Shift with Ctrl gives 3.
int shiftMask(Qt::KeyboardModifiers modifiers) {
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= 1;
    if (modifiers & Qt::ControlModifier)
        mask |= 2;
    if (modifiers & Qt::AltModifier)
        mask |= 4;
    return mask;
}

int buttonMask(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// Gives keypad keys codes of their own, apart from the main keyboard's: keypad 7 is 96 + 7 = 103,
// while the upper 7 is 55. Keys without a keypad code, such as Enter or the arrows, fall back to
// virtualKeyCode.
int keypadKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 96 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Minus:
        return 109;
    // The keypad's decimal key types a point or a comma depending on the keyboard layout; both are
    // the same key.
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 110;
    case Qt::Key_Slash:
        return 111;
    default:
        return virtualKeyCode(qtKey);
    }
}

// Prints with the page's header and footer space left free; the heights come from the control.
class PagePrinter : public QsciPrinter {
public:
    using PageHook = std::function<void(int page, int& header, int& footer)>;
    explicit PagePrinter(PageHook hook) : QsciPrinter(QPrinter::HighResolution), hook_(std::move(hook)) {}

    // QScintilla calls this when it measures a page and again when it draws one. The flag that
    // tells them apart is ignored, so the hook can run more than once for the same page and must
    // not count pages by its calls.
    void formatPage(QPainter& painter, bool, QRect& area, int page) override {
        int header = 0, footer = 0;
        hook_(page, header, footer);
        // Points are 1/72 inch and the area is in device units: at 600 dots per inch a header of
        // 36 points takes 36 * 600 / 72 = 300 units. Negative heights count as 0.
        const double perPoint = painter.device()->logicalDpiY() / 72.0;
        area.setTop(area.top() + int(std::max(0, header) * perPoint));
        area.setBottom(area.bottom() - int(std::max(0, footer) * perPoint));
    }

private:
    PageHook hook_;
};

} // namespace

// Translates Qt's key numbers to Windows virtual-key codes. 0 means the key has none, and the key
// events then send no KeyDown or KeyUp for it. F5, for example, gives 112 + 4 = 116.
int virtualKeyCode(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same numbering
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, and the Shift shows in the
    // mask sent beside the code.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    // Shifted digits report the digit key.
    case Qt::Key_ParenRight:
        return 48;
    case Qt::Key_Exclam:
        return 49;
    case Qt::Key_At:
        return 50;
    case Qt::Key_NumberSign:
        return 51;
    case Qt::Key_Dollar:
        return 52;
    case Qt::Key_Percent:
        return 53;
    case Qt::Key_AsciiCircum:
        return 54;
    case Qt::Key_Ampersand:
        return 55;
    // A star from the keypad never gets here, because keypadKeyCode answers 106 for it first; the
    // same goes for plus and minus further down.
    case Qt::Key_Asterisk:
        return 56;
    case Qt::Key_ParenLeft:
        return 57;
    // From here on, the two characters that share a key on a US keyboard give the same code.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 222;
    default:
        return 0;
    }
}

EditControl::EditControl(QWidget* parent) : QsciScintilla(parent) {
    configureDocument();
    send(SCI_SETWRAPMODE, SC_WRAP_NONE);
    // QScintilla answers every text-change notification with work that grows with the length of the text
    // (it recounts characters from the start for accessibility), which makes each keystroke and each
    // replacement in a program of many megabytes take a noticeable time. Nothing here needs them.
    send(SCI_SETMODEVENTMASK, 0);
    for (int margin = 0; margin < 5; ++margin)
        send(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(margin), 0);
    // The mark tints the whole line, so bookmarks show although every margin has just been given
    // zero width.
    send(SCI_MARKERDEFINE, BookmarkMarker, SC_MARK_BACKGROUND);
    // The horizontal scroll bar grows with the longest line shown instead of a fixed width.
    send(SCI_SETSCROLLWIDTH, 1);
    // Tracking only ever widens the scroll range, which is why it has to start from a single
    // pixel.
    send(SCI_SETSCROLLWIDTHTRACKING, 1);
    setContextMenuPolicy(Qt::NoContextMenu); // the program shows its own pop-up on MouseDown
    applyFontAndColours();
    SetBookmarkBackColor(bookmarkBackColor_);

    // The two heights are filled in anew from SetPrintMargins for each call, before PrintPage goes
    // out. The lambda holds a plain pointer to this control, so the printer must not outlive it.
    printer_ = std::make_unique<PagePrinter>([this](int page, int& header, int& footer) {
        header = printHeader_;
        footer = printFooter_;
        emit PrintPage(page, header, footer);
    });

    // Scintilla sends this notification for caret moves, selection changes and sideways scrolling
    // too; the flag test keeps those from being reported as vertical scrolling.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & SC_UPDATE_V_SCROLL)
            emit VertScroll();
    });
}

EditControl::~EditControl() = default;

// ---- whole text ----

// Scintilla's document loader (its ILoader interface). QScintilla does not install the header that declares
// it, so the three methods are declared here in the same order. A document built by the loader is not
// attached to any view while it fills, which makes a large program load several times faster than
// inserting into the shown document.
struct EditControl::DocumentLoader {
    // Calls reach Scintilla by each method's place in the virtual table. Adding, removing or
    // reordering a method, or giving the struct a virtual destructor, would send them to the wrong
    // function.
    virtual int Release() = 0;
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    virtual void* ConvertToDocument() = 0;
};

// The reader returns the number of bytes it put in the buffer, 0 at the end and a negative number
// on failure. The shown document stays untouched until everything has been read, so a failed load
// leaves the old text in place. Only a missing loader sets the error text here; a failed read
// leaves that to the caller.
bool EditControl::loadDocument(qint64 sizeHint, const std::function<qint64(char*, qint64)>& read, QString* error) {
    // One byte more than the text: filling the buffer to the last byte would make it grow and copy.
    auto* loader = reinterpret_cast<DocumentLoader*>(
        send(SCI_CREATELOADER, static_cast<unsigned long>(std::max<qint64>(0, sizeHint) + 1)));
    if (!loader) {
        if (error)
            *error = QStringLiteral("Not enough memory for the text.");
        return false;
    }
    // Pieces of at most 1 MB: a large program is never held twice in memory.
    QByteArray chunk(int(std::clamp<qint64>(sizeHint + 1, 4096, 1 << 20)), Qt::Uninitialized);
    // The hint sizes the buffers but does not limit the text: reading goes on until 0, so a file
    // that grew meanwhile still loads whole. A hint of 10 gives pieces of 4096 bytes, one of
    // 5,000,000 gives pieces of 1,048,576.
    for (;;) {
        const qint64 got = read(chunk.data(), chunk.size());
        if (got == 0)
            break;
        if (got < 0 || loader->AddData(chunk.constData(), got) != SC_STATUS_OK) {
            // A loader that is given up must be released by hand. After ConvertToDocument it must
            // not be, since the document has then taken its place.
            loader->Release();
            return false;
        }
    }
    void* document = loader->ConvertToDocument();
    // The read-only state belongs to the document, so it would be lost with the old one unless it
    // is carried over.
    const bool wasReadOnly = ReadOnly();
    // Attaching adds the view's own reference and drops the old document. Releasing ours before
    // this would bring the count to zero and free the new text.
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document); // the view holds the only reference now
    configureDocument();
    SetReadOnly(wasReadOnly);
    // This comes last because it must act on the new document. Bookmarks need no clearing, as they
    // went away with the old one.
    newText();
    return true;
}

// These settings live in the Scintilla document, not in the view, so a newly attached document has
// the defaults. Both the constructor and loadDocument therefore have to call this.
void EditControl::configureDocument() {
    // One byte, one character; no lexer of Scintilla's own: the colouring styles what is painted.
    send(SCI_SETCODEPAGE, 0);
    send(SCI_SETLEXER, SCLEX_CONTAINER);
    send(SCI_SETEOLMODE, SC_EOL_LF);
    send(SCI_SETUNDOCOLLECTION, 1); // a loaded document starts without
    // Scintilla uses this set to find the word borders behind WordClick; taking it from
    // NcBlockColouring ties clicked words to the colouring's idea of a word.
    send(SCI_SETWORDCHARS, 0, reinterpret_cast<long>(NcBlockColouring::wordCharacters()));
}

bool EditControl::LoadFromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const bool ok = loadDocument(file.size(), [&file](char* buffer, qint64 size) { return file.read(buffer, size); },
                                 error);
    // Fills in the reason for a failed read, which loadDocument does not report. The caller's
    // string should be empty on entry, because text already in it is kept.
    if (!ok && error && error->isEmpty())
        *error = file.errorString();
    return ok;
}

bool EditControl::SaveToFile(const QString& path, QString* error) {
    const int length = TextLength();
    // The pointer leads straight into Scintilla's buffer and fromRawData does not copy it, so the
    // text must not change until the write is done. This avoids a second copy of a large program.
    const char* text = length > 0 ? reinterpret_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER)) : "";
    if (!writeFileAtomically(path, QByteArray::fromRawData(text, length), error, 0644))
        return false;
    // Reached only after a successful write; a failed save leaves the text marked as modified.
    SetSavePoint();
    return true;
}

QByteArray EditControl::Text() const {
    return range(0, TextLength());
}

// Starts a new document, so unlike ReplaceWholeText it cannot be undone. The lambda hands out the
// bytes piece by piece: 1,500,000 bytes go as 1,048,576, then 451,424, then 0, which ends the
// load.
void EditControl::SetText(const QByteArray& text) {
    qint64 offset = 0;
    loadDocument(text.size(), [&](char* buffer, qint64 size) {
        const qint64 n = std::min<qint64>(size, text.size() - offset);
        std::memcpy(buffer, text.constData() + offset, size_t(n));
        offset += n;
        return n;
    });
}

void EditControl::newText() {
    send(SCI_EMPTYUNDOBUFFER);
    // Also clears the flag an earlier EmptyUndoBuffer may have left, which would make the fresh
    // text count as modified.
    SetSavePoint();
    send(SCI_GOTOPOS, 0);
    resetSearch();
}

int EditControl::TextLength() const {
    return static_cast<int>(send(SCI_GETLENGTH));
}

// Replaces the text inside the current document as one undo step. The save point stays where it
// was, so Modified reports the change.
void EditControl::ReplaceWholeText(const QByteArray& text) {
    send(SCI_BEGINUNDOACTION);
    replaceRange(0, TextLength(), text);
    send(SCI_ENDUNDOACTION);
    send(SCI_GOTOPOS, 0);
    resetSearch();
}

// ---- lines ----

int EditControl::LineCount() const {
    // An empty text has one line, and a final line break opens another: "a" followed by a break
    // counts 2.
    return static_cast<int>(send(SCI_GETLINECOUNT));
}

long EditControl::lineStart(int line) const {
    return send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line - 1));
}

// The end lies before the line's break characters, so GetLine returns none and ReplaceLine keeps
// them.
long EditControl::lineEnd(int line) const {
    return send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line - 1));
}

// Copies the bytes from start up to, but not including, end. The copy is needed because
// Scintilla's pointer holds only until the next change.
QByteArray EditControl::range(long start, long end) const {
    if (end <= start)
        return {};
    const char* text =
        reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return text ? QByteArray(text, end - start) : QByteArray();
}

// Works through Scintilla's target instead of the selection. The length is passed along, so zero
// bytes in the text do not cut it short. With start equal to end it simply inserts.
void EditControl::replaceRange(long start, long end, const QByteArray& text) {
    send(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), text.constData());
}

// A line that does not exist and an empty line both give an empty result; callers that must tell
// them apart check LineCount.
QByteArray EditControl::GetLine(int line) const {
    if (line < 1 || line > LineCount())
        return {};
    return range(lineStart(line), lineEnd(line));
}

bool EditControl::ReplaceLine(int line, const QByteArray& text) {
    if (line < 1 || line > LineCount() || ReadOnly())
        return false;
    replaceRange(lineStart(line), lineEnd(line), text);
    return true;
}

bool EditControl::InsertLine(int line, const QByteArray& text) {
    if (line < 0 || line > LineCount() || ReadOnly())
        return false;
    QByteArray ending = "\n";
    if (LineCount() > 1)
        ending = range(lineEnd(1), lineStart(2));
    if (line == 0)
        replaceRange(0, 0, text + ending);
    else
        replaceRange(lineEnd(line), lineEnd(line), ending + text);
    return true;
}

// ---- view ----

int EditControl::FirstVisibleLine() const {
    return static_cast<int>(send(SCI_GETFIRSTVISIBLELINE)) + 1;
}

void EditControl::SetFirstVisibleLine(int line) {
    send(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0, line - 1)));
}

int EditControl::FirstVisiblePos() const {
    // Columns count from 0 in widths of a space: an offset of 80 pixels with spaces of 8 is column
    // 10. The minimum of 1 keeps the division from meeting a zero width.
    const long width = std::max(1L, SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, " "));
    return static_cast<int>(send(SCI_GETXOFFSET) / width);
}

void EditControl::SetFirstVisiblePos(int column) {
    const long width = std::max(1L, SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, " "));
    send(SCI_SETXOFFSET, static_cast<unsigned long>(std::max(0, column) * width));
}

QPoint EditControl::CaretPoint() const {
    const long caret = send(SCI_GETCURRENTPOS);
    // Scintilla answers in viewport coordinates, while callers get a point relative to the whole
    // control.
    const QPoint inViewport(int(send(SCI_POINTXFROMPOSITION, 0, caret)), int(send(SCI_POINTYFROMPOSITION, 0, caret)));
    return viewport()->mapTo(this, inViewport);
}

// ---- selection ----

void EditControl::GetSelection() {
    const long start = send(SCI_GETSELECTIONSTART);
    const long end = send(SCI_GETSELECTIONEND);
    startLine_ = static_cast<int>(send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(start))) + 1;
    startPos_ = static_cast<int>(start - lineStart(startLine_));
    endLine_ = static_cast<int>(send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(end))) + 1;
    endPos_ = static_cast<int>(end - lineStart(endLine_));
}

QByteArray EditControl::SelText() const {
    return range(send(SCI_GETSELECTIONSTART), send(SCI_GETSELECTIONEND));
}

int EditControl::SelLength() const {
    return static_cast<int>(send(SCI_GETSELECTIONEND) - send(SCI_GETSELECTIONSTART));
}

void EditControl::SelectAll() {
    send(SCI_SELECTALL);
}

// A position beyond the line's end is cut back to it: 10 in a line of 3 bytes becomes 3. The caret
// lands on the second point.
void EditControl::SetSelection(int startLine, int startPos, int endLine, int endPos) {
    const long from = std::min(lineStart(startLine) + startPos, lineEnd(startLine));
    const long to = std::min(lineStart(endLine) + endPos, lineEnd(endLine));
    send(SCI_SETSEL, static_cast<unsigned long>(from), to);
}

// ---- undo, clipboard, read-only ----

bool EditControl::CanUndo() const {
    return send(SCI_CANUNDO) != 0;
}

bool EditControl::CanRedo() const {
    return send(SCI_CANREDO) != 0;
}

void EditControl::Undo() {
    send(SCI_UNDO);
}

void EditControl::Redo() {
    send(SCI_REDO);
}

// Scintilla counts a document as unchanged once its undo history is gone, so the state must be
// read before emptying it. The flag then holds until SetSavePoint.
void EditControl::EmptyUndoBuffer() {
    changedBeforeUndoEmptied_ = Modified();
    send(SCI_EMPTYUNDOBUFFER);
}

bool EditControl::Modified() const {
    return changedBeforeUndoEmptied_ || send(SCI_GETMODIFY) != 0;
}

void EditControl::SetSavePoint() {
    changedBeforeUndoEmptied_ = false;
    send(SCI_SETSAVEPOINT);
}

void EditControl::CutToClipboard() {
    send(SCI_CUT);
}

void EditControl::CopyToClipboard() {
    send(SCI_COPY);
}

void EditControl::PasteFromClipboard() {
    send(SCI_PASTE);
}

bool EditControl::ReadOnly() const {
    return send(SCI_GETREADONLY) != 0;
}

void EditControl::SetReadOnly(bool readOnly) {
    send(SCI_SETREADONLY, readOnly ? 1 : 0);
}

// ---- colouring, font and colours ----

void EditControl::SetHighlight(bool on) {
    highlight_ = on;
    applyColouring();
}

void EditControl::SetToolRunning(bool running) {
    toolRunning_ = running;
    applyColouring();
}

void EditControl::SetBlockColours(const std::array<int, NcBlockColouring::LetterCount>& letterColours,
                                  int plainColour) {
    colouring_.setLetterColours(letterColours);
    colouring_.setPlainColour(plainColour);
    applyColouring();
}

// Changes only how the styles look, not the text's style bytes. The repaint it asks for goes
// through paintEvent, which styles the lines on screen, so switching colours costs the same in a
// large program.
void EditControl::applyColouring() {
    colouring_.applyStyles(*this, colouringActive(), foreColor_, backColor_);
    viewport()->update();
}

void EditControl::applyFontAndColours() {
    const QByteArray font = fontName_.toUtf8();
    SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, font.constData());
    send(SCI_STYLESETSIZE, STYLE_DEFAULT, fontSize_);
    send(SCI_STYLESETBOLD, STYLE_DEFAULT, fontBold_ ? 1 : 0);
    send(SCI_STYLESETITALIC, STYLE_DEFAULT, fontItalic_ ? 1 : 0);
    send(SCI_STYLESETFORE, STYLE_DEFAULT, foreColor_);
    send(SCI_STYLESETBACK, STYLE_DEFAULT, backColor_);
    // Copies the default style over all the others, so the defaults must be complete before it,
    // and the block colours must be applied again after it.
    send(SCI_STYLECLEARALL);
    send(SCI_SETCARETFORE, static_cast<unsigned long>(foreColor_));
    applyColouring();
}

void EditControl::SetFontName(const QString& name) {
    fontName_ = name;
    applyFontAndColours();
}

void EditControl::SetFontSize(int points) {
    fontSize_ = std::max(1, points);
    applyFontAndColours();
}

void EditControl::SetFontBold(bool bold) {
    fontBold_ = bold;
    applyFontAndColours();
}

void EditControl::SetFontItalic(bool italic) {
    fontItalic_ = italic;
    applyFontAndColours();
}

void EditControl::SetForeColor(int colour) {
    foreColor_ = colour & 0xFFFFFF;
    applyFontAndColours();
}

void EditControl::SetBackColor(int colour) {
    backColor_ = colour & 0xFFFFFF;
    applyFontAndColours();
}

// Runs before each paint and covers only what is on screen, so lines never scrolled into view may
// carry no block styles yet.
void EditControl::styleVisibleLines() {
    if (!colouringActive() || TextLength() == 0)
        return;
    const long first = send(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(send(SCI_GETFIRSTVISIBLELINE)));
    const long last = first + send(SCI_LINESONSCREEN) + 1;
    const long start = send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    const long end = send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(std::min(last, send(SCI_GETLINECOUNT) - 1)));
    NcBlockColouring::styleRange(*this, start, end);
}

// ---- bookmarks ----

void EditControl::SetBookmarkBackColor(int colour) {
    bookmarkBackColor_ = colour & 0xFFFFFF;
    send(SCI_MARKERSETBACK, BookmarkMarker, bookmarkBackColor_);
}

void EditControl::SetBookmark(int line) {
    if (line >= 1 && line <= LineCount())
        send(SCI_MARKERADD, static_cast<unsigned long>(line - 1), BookmarkMarker);
}

bool EditControl::HasBookmark(int line) const {
    return line >= 1 && line <= LineCount() &&
           (send(SCI_MARKERGET, static_cast<unsigned long>(line - 1)) & (1 << BookmarkMarker)) != 0;
}

void EditControl::ClearBookmarks() {
    send(SCI_MARKERDELETEALL, static_cast<unsigned long>(BookmarkMarker));
}

// ---- search ----

void EditControl::SetSearchDirection(int direction) {
    // 0 searches towards the start, 1 towards the end, and 2 goes to the end and then on from the
    // top. Other numbers are clamped, so 5 acts as 2.
    searchDirection_ = std::clamp(direction, 0, 2);
    resetSearch();
}

void EditControl::SetSearchMatchCase(bool on) {
    matchCase_ = on;
    resetSearch();
}

void EditControl::SetSearchWholeWords(bool on) {
    wholeWords_ = on;
    resetSearch();
}

void EditControl::SetSearchFindString(const QString& text) {
    // The document holds one byte per character, so the search text must be in bytes as well;
    // characters outside Latin-1 cannot be kept.
    const QByteArray bytes = text.toLatin1();
    // Setting the same text again must not end a two-way search in progress.
    if (bytes != findBytes_)
        resetSearch();
    findBytes_ = bytes;
}

void EditControl::SetSearchReplaceString(const QString& text) {
    replaceBytes_ = text.toLatin1();
}

bool EditControl::CanFindNext() const {
    return !findBytes_.isEmpty() && TextLength() > 0;
}

// Returns the start of the first match between the two offsets, or -1. Passing from greater than
// to searches backwards. Scintilla only compares the bytes; whole words are checked here by
// NcBlockColouring's rule.
long EditControl::searchIn(long from, long to) const {
    const long length = TextLength();
    from = std::clamp(from, 0L, length);
    to = std::clamp(to, 0L, length);
    send(SCI_SETSEARCHFLAGS, matchCase_ ? SCFIND_MATCHCASE : 0);
    const bool backwards = from > to;
    for (;;) {
        send(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
        const long found =
            SendScintilla(SCI_SEARCHINTARGET, static_cast<unsigned long>(findBytes_.size()), findBytes_.constData());
        if (found < 0)
            return -1;
        const long foundEnd = send(SCI_GETTARGETEND);
        if (!wholeWords_)
            return found;
        // A byte from 128 up can come back as a negative number, and the cast restores its value
        // for isWordByte.
        const auto byteAt = [this](long pos) { return static_cast<unsigned char>(send(SCI_GETCHARAT, pos)); };
        // The edges of the text count as word borders. Looking for "at" in "cat at", the match at
        // 1 fails because of the c before it; the one at 4 follows a space and ends the text, so
        // it counts.
        const bool clearBefore = found == 0 || !NcBlockColouring::isWordByte(byteAt(found - 1));
        const bool clearAfter = foundEnd >= length || !NcBlockColouring::isWordByte(byteAt(foundEnd));
        if (clearBefore && clearAfter)
            return found;
        // Not a whole word: look on past it.
        if (backwards) {
            // The next match must end at least one byte earlier. After a rejected 2-byte match at
            // 7 the search resumes from 8, so a match at 6 is still found although it overlaps.
            if (found + static_cast<long>(findBytes_.size()) - 1 <= to)
                return -1;
            from = found + findBytes_.size() - 1;
        } else {
            from = found + 1;
            if (from >= to)
                return -1;
        }
    }
}

// Notes the selection it makes, so that Find can tell its own last match from a selection the user
// has made since.
void EditControl::selectMatch(long start) {
    send(SCI_SETSEL, static_cast<unsigned long>(start), start + findBytes_.size());
    session_.selStart = start;
    session_.selEnd = start + findBytes_.size();
}

int EditControl::Find() {
    if (!CanFindNext())
        return 0;
    const long selStart = send(SCI_GETSELECTIONSTART);
    const long selEnd = send(SCI_GETSELECTIONEND);
    long found = -1;
    switch (searchDirection_) {
    case 0:
        // Starting at the selection's near edge keeps the match already selected from being found
        // again; the forward search starts at the far edge for the same reason.
        found = searchIn(selStart, 0);
        break;
    case 1:
        found = searchIn(selEnd, TextLength());
        break;
    default:
        // A selection that is no longer the last match means the user has moved, so a new round
        // starts there. With "ab ab ab" and the caret at 3, the finds are at 3, 6 and, after
        // wrapping, 0; the next call returns 0.
        if (!session_.active || selStart != session_.selStart || selEnd != session_.selEnd)
            session_ = {true, false, selStart, selStart, selEnd};
        if (!session_.wrapped) {
            found = searchIn(selEnd, TextLength());
            if (found < 0) {
                session_.wrapped = true;
                found = searchIn(0, session_.anchor);
            }
        } else {
            // A wrapped match ends at or before the anchor, so this search still runs forward, and
            // the round stops where it began.
            found = searchIn(selEnd, session_.anchor);
        }
        if (found < 0) {
            // The round is over; the next call starts a new one instead of failing for good.
            resetSearch();
            return 0;
        }
        break;
    }
    if (found < 0)
        return 0;
    selectMatch(found);
    return 1;
}

// Tests the selection with the same case and word rules as Find. Equal length together with a
// match at its start means the whole selection is the match.
bool EditControl::selectionMatches() const {
    const long start = send(SCI_GETSELECTIONSTART);
    const long end = send(SCI_GETSELECTIONEND);
    return end - start == findBytes_.size() && searchIn(start, end) == start;
}

int EditControl::Replace() {
    if (findBytes_.isEmpty() || ReadOnly())
        return 0;
    // A selected match is replaced at once; otherwise the next one is looked up and replaced in
    // the same call.
    if (!selectionMatches() && !Find())
        return 0;
    const long start = send(SCI_GETSELECTIONSTART);
    const long end = send(SCI_GETSELECTIONEND);
    replaceRange(start, end, replaceBytes_);
    // The caret goes after the replacement, so the next search never finds inside it.
    const long after = start + replaceBytes_.size();
    send(SCI_SETSEL, static_cast<unsigned long>(after), after);
    if (session_.active) {
        // A replacement before the anchor shifts the text there: with the anchor at 3, putting 3
        // bytes in place of 2 at offset 0 moves it to 4.
        if (start < session_.anchor)
            session_.anchor += replaceBytes_.size() - (end - start);
        // Without this, Find would take the new caret for the user's own move and start another
        // round, losing the anchor.
        session_.selStart = session_.selEnd = after;
    }
    return 1;
}

// ---- printing ----

void EditControl::SetPrintMargins(int headerPoints, int footerPoints) {
    printHeader_ = std::max(0, headerPoints);
    printFooter_ = std::max(0, footerPoints);
}

bool EditControl::PrintText(QString* error) {
    const long length = TextLength();
    // An empty text counts as printed, although nothing is sent to the printer.
    if (length == 0)
        return true;
    printer_->setDocName(printJobName_);
    printer_->setColorMode(printInColour_ ? QPrinter::Color : QPrinter::GrayScale);

    // Paper colours: the block colours when printing in colour with colouring on, else black; nothing prints
    // white, so white words print black.
    const bool inColour = printInColour_ && colouringActive();
    // The test covers both cases before the choice: without colour everything is black, and with
    // colour only white turns black.
    const auto onPaper = [inColour](int colour) { return !inColour || colour == White ? 0 : colour; };
    const auto setStyle = [this](int style, int fore) {
        send(SCI_STYLESETFORE, static_cast<unsigned long>(style), fore);
        send(SCI_STYLESETBACK, static_cast<unsigned long>(style), White);
    };
    setStyle(NcBlockColouring::PlainStyle, onPaper(colouring_.plainColour()));
    for (int letter = 0; letter < NcBlockColouring::LetterCount; ++letter)
        setStyle(1 + letter, onPaper(colouring_.letterColours()[size_t(letter)]));
    setStyle(PrintHeaderStyle, 0);
    setStyle(PrintMarkerStyle, White);
    // On screen only visible lines get styled, so the rest must be styled before a colour print.
    // In black it does not matter which block style a byte has.
    if (inColour)
        NcBlockColouring::styleRange(*this, 0, length);

    // A page header put above the program prints black down to its end marker, a line holding only the
    // marker byte, which prints white so that it does not show.
    long headerEnd = 0;
    if (printHeaderMarker_ >= 0) {
        for (int line = 1; line <= LineCount(); ++line) {
            // Only the first line consisting of exactly this byte counts; without one, no header
            // is styled.
            if (GetLine(line) == QByteArray(1, char(printHeaderMarker_))) {
                send(SCI_STARTSTYLING, 0, 0);
                // Each styling call continues where the last one stopped. With the marker at
                // offset 20, bytes 0 to 19 get the header style, byte 20 the white one, and
                // headerEnd becomes 21.
                send(SCI_SETSTYLING, static_cast<unsigned long>(lineStart(line)), PrintHeaderStyle);
                send(SCI_SETSTYLING, 1, PrintMarkerStyle);
                headerEnd = lineStart(line) + 1;
                break;
            }
        }
    }

    send(SCI_SETPRINTCOLOURMODE, SC_PRINT_COLOURONWHITE);
    auto* printer = static_cast<PagePrinter*>(printer_.get());
    printer->setWrapMode(QsciScintilla::WrapNone);
    const int printed = printer->printRange(this);

    // Style bytes stay in the document, so the header goes back to plain; otherwise its marker
    // could stay in the white print style.
    if (headerEnd > 0) {
        send(SCI_STARTSTYLING, 0, 0);
        send(SCI_SETSTYLING, static_cast<unsigned long>(headerEnd), NcBlockColouring::PlainStyle);
    }
    // Replaces the paper colours with the screen's, and does so before the result is checked so
    // that a failed print restores them too.
    applyColouring();
    if (!printed) {
        if (error)
            *error = QStringLiteral("The printer could not be started.");
        return false;
    }
    return true;
}

bool EditControl::PrinterSetup() {
    // The dialog edits the printer object that PrintText uses, so the choices last until the next
    // print; only the colour mode and the job name are set anew there.
    QPrintDialog dialog(printer_.get(), this);
    return dialog.exec() == QDialog::Accepted;
}

// ---- events ----

void EditControl::keyPressEvent(QKeyEvent* event) {
    const int shift = shiftMask(event->modifiers());
    int keyCode = event->modifiers() & Qt::KeypadModifier ? keypadKeyCode(event->key()) : virtualKeyCode(event->key());
    if (keyCode != 0) {
        emit KeyDown(keyCode, shift);
        // A slot swallows the key by setting the code to 0, and then KeyPress is not sent either.
        // Any other changed code has no effect on what the editor receives.
        if (keyCode == 0) {
            event->accept();
            return;
        }
    }
    const QString typed = event->text();
    // KeyPress is sent only for a single character from 1 to 255; other input goes to the editor
    // unannounced.
    if (typed.size() == 1 && typed.at(0).unicode() >= 1 && typed.at(0).unicode() <= 255) {
        const int original = typed.at(0).unicode();
        int keyAscii = original;
        emit KeyPress(keyAscii);
        if (keyAscii <= 0 || keyAscii > 255) {
            event->accept();
            return;
        }
        // The event's text cannot be altered, so a changed character travels in a copy: turning
        // "a" into "A" changes 97 to 65 while the key and modifiers stay. The copy's accepted
        // state is handed back to the real event.
        if (keyAscii != original) {
            QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(QChar(keyAscii)),
                              event->isAutoRepeat(), event->count());
            QsciScintilla::keyPressEvent(&changed);
            event->setAccepted(changed.isAccepted());
            return;
        }
    }
    QsciScintilla::keyPressEvent(event);
}

void EditControl::keyReleaseEvent(QKeyEvent* event) {
    int keyCode = event->modifiers() & Qt::KeypadModifier ? keypadKeyCode(event->key()) : virtualKeyCode(event->key());
    if (keyCode != 0)
        emit KeyUp(keyCode, shiftMask(event->modifiers()));
    QsciScintilla::keyReleaseEvent(event);
}

void EditControl::mousePressEvent(QMouseEvent* event) {
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    // The editor handles the press before MouseDown goes out, so slots already see the new caret
    // and selection.
    QsciScintilla::mousePressEvent(event);
    emit MouseDown(buttonMask(event->button()), shiftMask(event->modifiers()), at.x() * TwipsPerPixel,
                   at.y() * TwipsPerPixel);
}

void EditControl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint inViewport = event->position().toPoint();
    const QPoint at = viewport()->mapTo(this, inViewport);
    QsciScintilla::mouseReleaseEvent(event);
    emit MouseUp(buttonMask(event->button()), shiftMask(event->modifiers()), at.x() * TwipsPerPixel,
                 at.y() * TwipsPerPixel);
    if (event->button() == Qt::LeftButton) {
        // Scintilla wants viewport coordinates here, not the mapped point, and answers a negative
        // number when no character is close to the click.
        const long pos = send(SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(inViewport.x()), inViewport.y());
        if (pos >= 0) {
            // The last argument limits the search to word characters, so a click on a space or
            // sign gives an empty range and no WordClick.
            const long start = send(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(pos), 1);
            const long end = send(SCI_WORDENDPOSITION, static_cast<unsigned long>(pos), 1);
            if (end > start)
                emit WordClick(range(start, end));
        }
    }
}

void EditControl::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Purely sideways scrolling has no vertical part and is left to the editor.
    if (delta == 0) {
        QsciScintilla::wheelEvent(event);
        return;
    }
    // One line per wheel step, whatever the size of the step.
    SetFirstVisibleLine(FirstVisibleLine() + (delta > 0 ? -1 : 1));
    event->accept();
}

void EditControl::focusInEvent(QFocusEvent* event) {
    QsciScintilla::focusInEvent(event);
    emit GotFocus();
}

void EditControl::focusOutEvent(QFocusEvent* event) {
    QsciScintilla::focusOutEvent(event);
    emit LostFocus();
}

void EditControl::paintEvent(QPaintEvent* event) {
    // Must come before the editor paints, or newly shown lines would appear with their old styles.
    styleVisibleLines();
    QsciScintilla::paintEvent(event);
}

} // namespace lumvo::platform
