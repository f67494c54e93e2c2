#pragma once
// The editing control of the editor windows, the hidden print and send control and the tool dialogs: a
// QsciScintilla in 8-bit mode where one byte is one character, so every byte value of an NC program (NUL
// included) survives loading, editing, line access and saving.
//
// Program text goes only through the members below, which use raw Scintilla messages with explicit
// lengths. QsciScintilla's own text(), setText(), text(line) and selectedText() stop at a NUL and must not
// be used for program text. Text shown to people converts with Latin-1.
//
// Lines are numbered from 1, columns are 0-based byte offsets in their line. CR LF, a lone CR and a lone LF
// each end a line. Colours are 24-bit values with red in the low byte.
#include "platform/NcBlockColouring.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QPrinter>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace lumvo::platform {

// The key code an event reports for a Qt key: the Windows virtual-key numbering that key handlers compare
// against (V 86, Insert 45, Delete 46, F1 112, "/?" 191, ...); 0 for keys without one.
int virtualKeyCode(int qtKey);

class EditControl : public QsciScintilla {
    Q_OBJECT
public:
    explicit EditControl(QWidget* parent = nullptr);
    ~EditControl() override;

    // Whole text.
    bool LoadFromFile(const QString& path, QString* error = nullptr);
    bool SaveToFile(const QString& path, QString* error = nullptr);
    QByteArray Text() const;
    void SetText(const QByteArray& text); // a new text: undo history emptied, not modified
    int TextLength() const;
    // Replaces the whole text as one undoable step, leaving the clipboard alone (tools that rewrite text).
    void ReplaceWholeText(const QByteArray& text);

    // Lines. An empty last line after a final line end counts.
    int LineCount() const;
    QByteArray GetLine(int line) const; // without its line end; empty outside the text
    bool ReplaceLine(int line, const QByteArray& text);
    // Inserts a new line after `line` (0 puts it at the top), ended like the text's first line.
    bool InsertLine(int line, const QByteArray& text);

    // View. Wrapping and folding are off, so visible lines are document lines.
    int FirstVisibleLine() const;
    void SetFirstVisibleLine(int line);
    int FirstVisiblePos() const; // first column shown at the left edge
    void SetFirstVisiblePos(int column);
    QPoint CaretPoint() const; // top left of the caret, in pixels of the control (to place a pop-up list)

    // A new line typed with Enter starts with the blanks that begin the line above.
    bool AutoIndent() const { return autoIndent(); }
    void SetAutoIndent(bool on) { setAutoIndent(on); }

    // Selection: GetSelection refreshes StartLine, StartPos, EndLine and EndPos.
    void GetSelection();
    int StartLine() const { return startLine_; }
    int StartPos() const { return startPos_; }
    int EndLine() const { return endLine_; }
    int EndPos() const { return endPos_; }
    QByteArray SelText() const;
    int SelLength() const;
    void SelectAll();
    void SetSelection(int startLine, int startPos, int endLine, int endPos);

    // Undo and the modified state, which follows the save point.
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    void EmptyUndoBuffer();
    bool Modified() const;
    void SetSavePoint();

    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();

    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    // Colouring by address letter. Off while Highlight is off or a tool rewrites the text.
    bool Highlight() const { return highlight_; }
    void SetHighlight(bool on);
    bool ToolRunning() const { return toolRunning_; }
    void SetToolRunning(bool running);
    void SetBlockColours(const std::array<int, NcBlockColouring::LetterCount>& letterColours, int plainColour);

    // Font and colours of the whole text.
    QString FontName() const { return fontName_; }
    void SetFontName(const QString& name);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int points);
    bool FontBold() const { return fontBold_; }
    void SetFontBold(bool bold);
    bool FontItalic() const { return fontItalic_; }
    void SetFontItalic(bool italic);
    int ForeColor() const { return foreColor_; }
    void SetForeColor(int colour);
    int BackColor() const { return backColor_; }
    void SetBackColor(int colour);

    QString Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

    // Bookmarks: a line marked with a background colour.
    int BookmarkBackColor() const { return bookmarkBackColor_; }
    void SetBookmarkBackColor(int colour);
    void SetBookmark(int line);
    bool HasBookmark(int line) const;
    void ClearBookmarks();

    // Search. SearchDirection: 0 up from the selection, 1 down from it, 2 whole file: down to the end,
    // then once from the start up to where the search began; never round again. Whole words are
    // delimited by characters other than letters, digits, "." and "-".
    int SearchDirection() const { return searchDirection_; }
    void SetSearchDirection(int direction);
    bool SearchMatchCase() const { return matchCase_; }
    void SetSearchMatchCase(bool on);
    bool SearchWholeWords() const { return wholeWords_; }
    void SetSearchWholeWords(bool on);
    QString SearchFindString() const { return QString::fromLatin1(findBytes_); }
    void SetSearchFindString(const QString& text);
    QString SearchReplaceString() const { return QString::fromLatin1(replaceBytes_); }
    void SetSearchReplaceString(const QString& text);
    bool CanFindNext() const;
    int Find();    // 0 when not found; a match becomes the selection
    int Replace(); // replaces the selection when it is a match, else the next match; 0 when nothing replaced

    // Printing of the whole text. Header and footer heights are in points (1/72 inch) and are asked for
    // each page through PrintPage, starting from PrintHeaderHeight and PrintFooterHeight.
    QString PrintJobName() const { return printJobName_; }
    void SetPrintJobName(const QString& name) { printJobName_ = name; }
    bool PrintInColour() const { return printInColour_; }
    void SetPrintInColour(bool on) { printInColour_ = on; }
    int PrintHeaderHeight() const { return printHeader_; }
    int PrintFooterHeight() const { return printFooter_; }
    void SetPrintMargins(int headerPoints, int footerPoints);
    // The byte of a page header's end marker line (-1: no header). The lines above it print black, the
    // marker line prints white.
    int PrintHeaderMarker() const { return printHeaderMarker_; }
    void SetPrintHeaderMarker(int byte) { printHeaderMarker_ = byte >= 0 && byte <= 255 ? byte : -1; }
    QPrinter& Printer() { return *printer_; }
    bool PrintText(QString* error = nullptr);
    bool PrinterSetup(); // the printer dialog; false when cancelled

signals:
    // Key codes are virtual-key codes (see virtualKeyCode); shift is 1 Shift, 2 Ctrl, 4 Alt, combined.
    // A handler that sets keyCode to 0 swallows the key.
    void KeyDown(int& keyCode, int shift);
    void KeyUp(int& keyCode, int shift);
    // The typed character's code (0..255); a handler may change it, or set 0 to cancel the character.
    void KeyPress(int& keyAscii);
    // button 1 left, 2 right, 4 middle; x and y in twips inside the control.
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void WordClick(const QByteArray& word);
    void VertScroll();
    void GotFocus();
    void LostFocus();
    void PrintPage(int page, int& headerPoints, int& footerPoints);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const {
        return SendScintilla(message, wParam, lParam);
    }
    long lineStart(int line) const;   // 1-based line, position of its first byte
    long lineEnd(int line) const;     // position of its line end
    QByteArray range(long start, long end) const;
    void replaceRange(long start, long end, const QByteArray& text);
    void applyFontAndColours();
    void applyColouring();
    void styleVisibleLines();
    struct DocumentLoader;
    // Replaces the document with one filled from read(buffer, size) -> bytes read, 0 at the end, -1 on error.
    bool loadDocument(qint64 sizeHint, const std::function<qint64(char*, qint64)>& read, QString* error = nullptr);
    void configureDocument();
    void newText(); // after a whole new text: nothing to undo, not modified, search from the start
    bool colouringActive() const { return highlight_ && !toolRunning_; }
    bool selectionMatches() const;
    long searchIn(long from, long to) const; // match start or -1; from > to searches backwards
    void selectMatch(long start);
    void resetSearch() { session_ = {}; }

    NcBlockColouring colouring_;
    bool highlight_ = true;
    bool toolRunning_ = false;
    QString fontName_ = QStringLiteral("Monospace");
    int fontSize_ = 10;
    bool fontBold_ = false;
    bool fontItalic_ = false;
    int foreColor_ = 0x00FF00;
    int backColor_ = 0x000000;
    QString tag_;
    int bookmarkBackColor_ = 0x00FFFF;

    // Emptying the undo history does not make a changed text unchanged.
    bool changedBeforeUndoEmptied_ = false;

    int startLine_ = 1, startPos_ = 0, endLine_ = 1, endPos_ = 0;

    int searchDirection_ = 1;
    bool matchCase_ = false;
    bool wholeWords_ = false;
    QByteArray findBytes_;
    QByteArray replaceBytes_;
    // A whole-file search remembers where it began and whether it has gone round; it starts afresh when
    // the options change or the selection is no longer the one it left.
    struct Session {
        bool active = false;
        bool wrapped = false;
        long anchor = 0;
        long selStart = -1, selEnd = -1;
    } session_;

    QString printJobName_;
    bool printInColour_ = true;
    int printHeader_ = 0;
    int printFooter_ = 0;
    int printHeaderMarker_ = -1;
    static constexpr int PrintHeaderStyle = 27;
    static constexpr int PrintMarkerStyle = 28;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace lumvo::platform
