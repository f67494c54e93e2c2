#pragma once
// The editing control of the editor windows, the hidden print and send control and the tool dialogs: a
// QsciScintilla in 8-bit mode where one byte is one character, so every byte value of an NC program (NUL
// included) survives loading, editing, line access and saving.
//
// The control holds its QsciScintilla instead of being one: QsciScintilla's own text(), setText(), text(line)
// and selectedText() stop at a NUL, and a wrapper that inherited them would offer them beside the byte-exact
// members below under names that differ only by case. Program text goes only through these members, which use
// raw Scintilla messages with explicit lengths. widget() is the control's place on the screen (geometry,
// showing, focus, its object name); it is a QWidget, not a way to the text. Text shown to people converts with
// Latin-1.
//
// Lines are numbered from 1, columns are 0-based byte offsets in their line. CR LF, a lone CR and a lone LF
// each end a line. Colours are 24-bit values with red in the low byte.
//
// Lifetime: the control belongs to its widget, which belongs to the parent given, so the parent's end is the
// control's end; deleting the control deletes its widget.
#include "platform/ProgramText.h"
#include "platform/ui/EditPrinting.h"
#include "platform/ui/EditSearch.h"
#include "platform/ui/NcBlockColouring.h"

#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QFile;
class QFileDevice;
class QPrinter;
class QWidget;

namespace lumvo::platform {

class Breather;

class EditControl : public QObject, public ProgramText {
    Q_OBJECT
public:
    explicit EditControl(QWidget* parent = nullptr);
    ~EditControl() override;

    QWidget* widget() const;

    // Whole text.
    bool LoadFromFile(const QString& path, QString* error = nullptr) override;
    bool SaveToFile(const QString& path, QString* error = nullptr);
    QByteArray Text() const override;
    void SetText(const QByteArray& text); // a new text: undo history emptied, not modified
    int TextLength() const override;
    // Replaces the whole text as one undoable step, leaving the clipboard alone (tools that rewrite text).
    void ReplaceWholeText(const QByteArray& text);
    // The same with the text of a file; false, with the reason in error and the text as it was, when the file
    // cannot be read. A large file goes in by pieces: the window paints and timers run between them, keys and
    // clicks wait until the text is in.
    bool ReplaceWholeTextFromFile(const QString& path, QString* error = nullptr);

    // Lines. An empty last line after a final line end counts.
    int LineCount() const override;
    QByteArray GetLine(int line) const override; // without its line end; empty outside the text
    // Whole lines from `first` on, their line ends included, copied into piece (its room is reused): as many as
    // fit in `bytes` bytes, at least one. Returns the number of the last line copied; 0, with piece empty, when
    // first is outside the text. A tool that reads every line of a large text pays one copy a piece instead of
    // several messages and an allocation a line.
    int GetLines(int first, int bytes, QByteArray& piece) const;
    bool ReplaceLine(int line, const QByteArray& text);
    // Inserts a new line after `line` (0 puts it at the top), ended like the text's first line.
    bool InsertLine(int line, const QByteArray& text);

    // View. Wrapping and folding are off, so visible lines are document lines.
    int FirstVisibleLine() const;
    void SetFirstVisibleLine(int line) override;
    int FirstVisiblePos() const; // first column shown at the left edge
    void SetFirstVisiblePos(int column);
    QPoint CaretPoint() const; // top left of the caret, in pixels of widget() (to place a pop-up list)
    bool Enabled() const;
    void SetEnabled(bool enabled) override;

    // A new line typed with Enter starts with the blanks that begin the line above.
    bool AutoIndent() const;
    void SetAutoIndent(bool on);

    // Selection: GetSelection refreshes StartLine, StartPos, EndLine and EndPos.
    void GetSelection();
    int StartLine() const { return startLine_; }
    int StartPos() const { return startPos_; }
    int EndLine() const { return endLine_; }
    int EndPos() const { return endPos_; }
    int CaretLine() const override;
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
    bool Modified() const override;
    void SetSavePoint();

    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();

    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    // Keys that the window holding the control uses for its own commands: the control keeps no binding on
    // them, so they reach the window's shortcuts with the focus in the text.
    void ReleaseKeys(const QList<QKeySequence>& keys);

    // Colouring by address letter. Off while Highlight is off or a tool rewrites the text.
    bool Highlight() const override { return highlight_; }
    void SetHighlight(bool on) override;
    bool ToolRunning() const { return toolRunning_; }
    void SetToolRunning(bool running);
    void SetBlockColours(const std::array<int, NcBlockColouring::LetterCount>& letterColours, int plainColour);

    // Font and colours of the whole text.
    QString FontName() const { return fontName_; }
    void SetFontName(const QString& name);
    int FontSize() const { return int(fontSize_); }
    void SetFontSize(int points);
    // The size with its fraction (10.5), as a font chooser gives it.
    double FontSizeF() const { return fontSize_; }
    void SetFontSizeF(double points);
    bool FontBold() const { return fontBold_; }
    void SetFontBold(bool bold);
    bool FontItalic() const { return fontItalic_; }
    void SetFontItalic(bool italic);
    int ForeColor() const { return foreColor_; }
    void SetForeColor(int colour);
    int BackColor() const { return backColor_; }
    void SetBackColor(int colour);

    QString Tag() const override { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

    // Bookmarks: a line marked with a background colour.
    int BookmarkBackColor() const { return bookmarkBackColor_; }
    void SetBookmarkBackColor(int colour);
    void SetBookmark(int line);
    bool HasBookmark(int line) const;
    void ClearBookmarks();

    // Search (EditSearch.h). SearchDirection: 0 up from the selection, 1 down from it, 2 whole file.
    int SearchDirection() const { return search_.direction(); }
    void SetSearchDirection(int direction) { search_.setDirection(direction); }
    bool SearchMatchCase() const { return search_.matchCase(); }
    void SetSearchMatchCase(bool on) { search_.setMatchCase(on); }
    bool SearchWholeWords() const { return search_.wholeWords(); }
    void SetSearchWholeWords(bool on) { search_.setWholeWords(on); }
    QString SearchFindString() const { return QString::fromLatin1(search_.findBytes()); }
    void SetSearchFindString(const QString& text) { search_.setFindBytes(text.toLatin1()); }
    QString SearchReplaceString() const { return QString::fromLatin1(search_.replaceBytes()); }
    void SetSearchReplaceString(const QString& text) { search_.setReplaceBytes(text.toLatin1()); }
    bool CanFindNext() const { return search_.canFindNext(); }
    int Find() { return search_.find(); }       // 0 when not found; a match becomes the selection
    int Replace() { return search_.replace(); } // the selection when it is a match, else the next match
    int ReplaceSome(int most) { return search_.replaceSome(most); } // up to `most` Replace() in a row: how many

    // Printing of the whole text (EditPrinting.h). Header and footer heights are in points and are asked for
    // each page through PrintPage.
    QString PrintJobName() const { return printing_.jobName(); }
    void SetPrintJobName(const QString& name) { printing_.setJobName(name); }
    bool PrintInColour() const { return printing_.inColour(); }
    void SetPrintInColour(bool on) { printing_.setInColour(on); }
    int PrintHeaderHeight() const { return printing_.headerHeight(); }
    int PrintFooterHeight() const { return printing_.footerHeight(); }
    void SetPrintMargins(int headerPoints, int footerPoints) { printing_.setMargins(headerPoints, footerPoints); }
    // The byte of a page header's end marker line (-1: no header).
    int PrintHeaderMarker() const { return printing_.headerMarker(); }
    void SetPrintHeaderMarker(int byte) { printing_.setHeaderMarker(byte); }
    QPrinter& Printer() { return printing_.printer(); }
    bool PrintText(QString* error = nullptr);
    bool PrinterSetup(); // the printer dialog; false when cancelled

    // Changes made between these two calls are taken back by one Undo (Replace All).
    void BeginUndoAction();
    void EndUndoAction();
    // Off while a run of replacements works through the text: matches are selected without scrolling.
    void SetSearchScrolls(bool on) { search_.setScrollToMatch(on); }
    // On while such a run works between two yields: the selection each step makes reaches the control when it
    // is turned off again, so the window and the events in a yield see where the run stands.
    void SetSearchHoldsSelection(bool on) { search_.setHoldSelection(on); }

signals:
    // Key codes are virtual-key codes (KeyCodes.h); shift is 1 Shift, 2 Ctrl, 4 Alt, combined.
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
    // The selection, the text or its undo history may have changed: what Cut, Copy, Undo and Redo would do.
    // At once after a key, a change of the selection and the members that change the text or its history;
    // after other changes (a drag with the mouse) once the control has taken them in.
    void EditStateChanged();
    void GotFocus();
    void LostFocus();
    void PrintPage(int page, int& headerPoints, int& footerPoints);

private:
    class View; // the QsciScintilla, with the events that make the signals above
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    long lineStart(int line) const; // 1-based line, position of its first byte
    long lineEnd(int line) const;   // position of its line end
    QByteArray range(long start, long end) const;
    void replaceRange(long start, long end, const QByteArray& text);
    void applyFontAndColours();
    void applyColouring();
    void styleVisibleLines();
    // Replaces the document with one filled from read(buffer, size) -> bytes read, 0 at the end, -1 on error.
    bool loadDocument(qint64 sizeHint, const std::function<qint64(char*, qint64)>& read, QString* error = nullptr);
    // Whole-text replacement steps whose texts are kept in files (ReplaceWholeTextFromFile).
    struct StoredStep;
    bool writeText(QFileDevice& file, Breather& breathe) const;
    // The file's text in place of the text: as one undo step that keeps the old text in memory, or outside the
    // history (undoable false). A file that fails part way leaves the old text only in the undoable case.
    bool refill(QFile& source, bool undoable, QString* error = nullptr);
    void onContainerStep(int modificationType, int token);
    void swapPendingStep(); // after the engine's undo or redo of a stored step
    void forgetUndoneSteps();
    void configureDocument();
    void dropRearrangingKeys();
    void newText(); // after a whole new text: nothing to undo, not modified, search from the start
    bool colouringActive() const { return highlight_ && !toolRunning_; }

    View* view_; // owned; null once the widget is gone
    EditSearch search_;
    EditPrinting printing_;
    NcBlockColouring colouring_;
    bool highlight_ = true;
    bool toolRunning_ = false;
    QString fontName_ = QStringLiteral("Monospace");
    double fontSize_ = 10;
    bool fontBold_ = false;
    bool fontItalic_ = false;
    int foreColor_ = 0x00FF00;
    int backColor_ = 0x000000;
    QString tag_;
    int bookmarkBackColor_ = 0x00FFFF;

    std::map<int, std::unique_ptr<StoredStep>> storedSteps_; // by the token of their undo action
    int nextStepToken_ = 1;
    int pendingStep_ = 0;
    bool pendingUndo_ = false;
    bool swapping_ = false;

    // Emptying the undo history does not make a changed text unchanged.
    bool changedBeforeUndoEmptied_ = false;

    int startLine_ = 1, startPos_ = 0, endLine_ = 1, endPos_ = 0;
};

} // namespace lumvo::platform
