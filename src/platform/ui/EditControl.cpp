#include "platform/ui/EditControl.h"

#include "platform/IniFile.h"
#include "platform/KeyCodes.h"
#include "platform/ProgramFolders.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryFile>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <malloc.h>
#include <utility>

namespace lumvo::platform {

namespace {

using Sci = QsciScintillaBase;

constexpr int BookmarkMarker = 1;
constexpr int TwipsPerPixel = 15;

// No painting of the widget while it lives: a half-replaced text is never shown.
class PaintHold {
public:
    explicit PaintHold(QWidget* view) : view_(view), wasEnabled_(view->updatesEnabled()) {
        view->setUpdatesEnabled(false);
    }
    ~PaintHold() {
        if (view_)
            view_->setUpdatesEnabled(wasEnabled_);
    }
    PaintHold(const PaintHold&) = delete;
    PaintHold& operator=(const PaintHold&) = delete;

private:
    QPointer<QWidget> view_;
    bool wasEnabled_;
};

} // namespace

// Called between the pieces of a long piece of work on a control: every 10 ms other windows paint and timers
// run (a transfer goes on), while keys and clicks wait. False, with the reason, once the control is gone.
class Breather {
public:
    explicit Breather(QObject* control) : alive_(control) { since_.start(); }
    bool operator()(QString* error) {
        if (since_.elapsed() >= 10) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
            since_.restart();
        }
        if (alive_.isNull() && error)
            *error = QStringLiteral("The window was closed.");
        return !alive_.isNull();
    }

private:
    QPointer<QObject> alive_;
    QElapsedTimer since_;
};

// The widget: QsciScintilla with the events that the control reports. Only the control talks to it.
class EditControl::View final : public QsciScintilla {
public:
    View(EditControl& owner, QWidget* parent) : QsciScintilla(parent), owner_(&owner) {}
    ~View() override {
        if (owner_)
            owner_->view_ = nullptr; // the control goes with its widget, as the widget's child
    }
    void release() { owner_ = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void handleKey(QKeyEvent* event);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    EditControl* owner_;
};

EditControl::EditControl(QWidget* parent)
    : view_(new View(*this, parent)), search_(*view_),
      printing_([this](int page, int& header, int& footer) { emit PrintPage(page, header, footer); }) {
    setParent(view_);
    // QScintilla's accessible text counts the characters from the start of the text to the caret whenever the
    // caret moves, so a caret near the end of a program of a few hundred megabytes costs a second or more each
    // time (after a Replace All, on every key). Qt asks for the accessible even when no assistive tool is
    // listening. The control is described as a plain editable widget instead; installed after QScintilla's own
    // factory, which the first view installs, this one is asked first.
    static const bool plainAccessible = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            auto* view = dynamic_cast<View*>(object);
            return view ? new QAccessibleWidget(view, QAccessible::EditableText) : nullptr;
        });
        return true;
    }();
    Q_UNUSED(plainAccessible);
    // A tool that rewrites a program of some megabytes frees the text's two buffers (bytes and styles) and at once
    // takes new ones a little larger. By default each buffer of that size is mapped fresh from the system and
    // given back when freed, so every tool run faults the whole text in again page by page, which takes longer
    // than the tool's own work and holds up the window meanwhile. Buffers up to 32 MB (the largest the
    // allocator allows) come from the program's heap instead, which keeps freed memory for the next text.
    static const bool textsReuseMemory = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(textsReuseMemory);
    configureDocument();
    send(Sci::SCI_SETWRAPMODE, Sci::SC_WRAP_NONE);
    // QScintilla answers every text-change notification with work that grows with the length of the text
    // (it recounts characters from the start for accessibility), which makes each keystroke and each
    // replacement in a program of many megabytes take a noticeable time. Only the undo and redo of the steps
    // this control adds itself are needed.
    send(Sci::SCI_SETMODEVENTMASK, Sci::SC_MOD_CONTAINER);
    connect(
        view_, &QsciScintillaBase::SCN_MODIFIED, this,
        [this](int, int type, const char*, int, int, int, int, int, int token, int) { onContainerStep(type, token); });
    for (int margin = 0; margin < 5; ++margin)
        send(Sci::SCI_SETMARGINWIDTHN, static_cast<unsigned long>(margin), 0);
    send(Sci::SCI_MARKERDEFINE, BookmarkMarker, Sci::SC_MARK_BACKGROUND);
    // The horizontal scroll bar grows with the longest line shown instead of a fixed width.
    send(Sci::SCI_SETSCROLLWIDTH, 1);
    send(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    view_->setContextMenuPolicy(Qt::NoContextMenu); // the program shows its own pop-up on MouseDown
    applyFontAndColours();
    SetBookmarkBackColor(bookmarkBackColor_);
    dropRearrangingKeys();

    connect(view_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & Sci::SC_UPDATE_V_SCROLL)
            emit VertScroll();
        if (updated & (Sci::SC_UPDATE_CONTENT | Sci::SC_UPDATE_SELECTION))
            emit EditStateChanged();
    });
    // Told at once, whatever moved the selection (the engine reports it as it happens).
    connect(view_, &QsciScintilla::selectionChanged, this, &EditControl::EditStateChanged);
}

EditControl::~EditControl() {
    if (view_) {
        // Deleted on its own: the widget goes too, and must not delete this control a second time.
        view_->release();
        setParent(nullptr);
        delete view_;
    }
}

QWidget* EditControl::widget() const {
    return view_;
}

long EditControl::send(unsigned int message, unsigned long wParam, long lParam) const {
    return view_->SendScintilla(message, wParam, lParam);
}

// ---- keys ----

// The editing engine's own bindings that move, copy, delete or recase whole lines or the selection (Ctrl+T
// swaps a block with the one above, Ctrl+U lower-cases, Ctrl+D doubles): a stray key would change a part
// program without a word. Typing, deleting characters and words, the clipboard and undo stay.
void EditControl::dropRearrangingKeys() {
    const QsciCommand::Command dropped[] = {
        QsciCommand::LineTranspose,       QsciCommand::LineDuplicate,        QsciCommand::SelectionDuplicate,
        QsciCommand::SelectionLowerCase,  QsciCommand::SelectionUpperCase,   QsciCommand::LineCut,
        QsciCommand::LineDelete,          QsciCommand::DeleteLineLeft,       QsciCommand::DeleteLineRight,
        QsciCommand::MoveSelectedLinesUp, QsciCommand::MoveSelectedLinesDown};
    QsciCommandSet* commands = view_->standardCommands();
    for (QsciCommand::Command command : dropped) {
        if (QsciCommand* bound = commands->find(command)) {
            bound->setKey(0);
            bound->setAlternateKey(0);
        }
    }
}

void EditControl::ReleaseKeys(const QList<QKeySequence>& keys) {
    // A key the engine has bound is claimed before the window's shortcuts see it (QScintilla accepts the
    // shortcut override for every bound key), so the binding itself has to go, not only the engine's action.
    for (QsciCommand* command : view_->standardCommands()->commands()) {
        for (const QKeySequence& key : keys) {
            if (key.isEmpty())
                continue;
            const int combined = key[0].toCombined();
            if (command->key() == combined)
                command->setKey(0);
            if (command->alternateKey() == combined)
                command->setAlternateKey(0);
        }
    }
}

// ---- whole text ----

// A program loads into a fresh document through Scintilla's documented messages: with no undo history, its
// room allocated once and the text appended in large pieces, so a large program costs a handful of insertions.
// The document shown before stays until the whole text is in; a failed read or a lack of memory gives it back.
bool EditControl::loadDocument(qint64 sizeHint, const std::function<qint64(char*, qint64)>& read, QString* error) {
    void* before = view_->SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER);
    view_->SendScintilla(Sci::SCI_ADDREFDOCUMENT, 0UL, before); // ours until the new text is in
    const bool wasReadOnly = ReadOnly();
    void* document = view_->SendScintillaPtrResult(Sci::SCI_CREATEDOCUMENT);
    bool ok = document != nullptr;
    if (ok) {
        view_->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, document);
        view_->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, document); // the view holds the only reference now
        // Set while the document is empty: a code page set over a text makes the control scan it all again.
        configureDocument();
        send(Sci::SCI_SETUNDOCOLLECTION, 0);
        // One byte more than the text: filling the buffer to the last byte would make it grow and copy.
        send(Sci::SCI_ALLOCATE, static_cast<unsigned long>(std::max<qint64>(0, sizeHint) + 1));
        ok = send(Sci::SCI_GETSTATUS) == Sci::SC_STATUS_OK;
    }
    bool outOfMemory = !ok;
    // Pieces of at most 1 MB: a large program is never held twice in memory.
    QByteArray chunk(ok ? int(std::clamp<qint64>(sizeHint + 1, 4096, 1 << 20)) : 0, Qt::Uninitialized);
    while (ok) {
        const qint64 got = read(chunk.data(), chunk.size());
        if (got == 0)
            break;
        if (got < 0) {
            ok = false;
            break;
        }
        view_->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(got), chunk.constData());
        if (send(Sci::SCI_GETSTATUS) != Sci::SC_STATUS_OK) {
            ok = false;
            outOfMemory = true;
        }
    }
    if (!ok) {
        send(Sci::SCI_SETSTATUS, Sci::SC_STATUS_OK);
        view_->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, before);
        view_->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, before);
        if (outOfMemory && error)
            *error = QStringLiteral("Not enough memory for the text.");
        return false;
    }
    view_->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, before);
    send(Sci::SCI_SETUNDOCOLLECTION, 1);
    SetReadOnly(wasReadOnly);
    newText();
    return true;
}

void EditControl::configureDocument() {
    // One byte, one character; no lexer of Scintilla's own: the colouring styles what is painted.
    send(Sci::SCI_SETCODEPAGE, 0);
    send(Sci::SCI_SETLEXER, Sci::SCLEX_CONTAINER);
    send(Sci::SCI_SETEOLMODE, Sci::SC_EOL_LF);
    send(Sci::SCI_SETWORDCHARS, 0, reinterpret_cast<long>(NcBlockColouring::wordCharacters()));
}

bool EditControl::LoadFromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const bool ok = loadDocument(
        file.size(), [&file](char* buffer, qint64 size) { return file.read(buffer, size); }, error);
    if (!ok && error && error->isEmpty())
        *error = file.errorString();
    return ok;
}

bool EditControl::SaveToFile(const QString& path, QString* error) {
    const int length = TextLength();
    const char* text =
        length > 0 ? reinterpret_cast<const char*>(view_->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER)) : "";
    if (!writeFileAtomically(path, QByteArray::fromRawData(text, length), error, 0644))
        return false;
    SetSavePoint();
    return true;
}

QByteArray EditControl::Text() const {
    return range(0, TextLength());
}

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
    send(Sci::SCI_EMPTYUNDOBUFFER);
    storedSteps_.clear();
    SetSavePoint();
    send(Sci::SCI_GOTOPOS, 0);
    search_.reset();
    emit EditStateChanged();
}

int EditControl::TextLength() const {
    return static_cast<int>(send(Sci::SCI_GETLENGTH));
}

void EditControl::ReplaceWholeText(const QByteArray& text) {
    send(Sci::SCI_BEGINUNDOACTION);
    replaceRange(0, TextLength(), text);
    send(Sci::SCI_ENDUNDOACTION);
    send(Sci::SCI_GOTOPOS, 0);
    search_.reset();
}

// A text kept on disk for one whole-text replacement: the text before it and the text it put in.
struct EditControl::StoredStep {
    QTemporaryFile before;
    QTemporaryFile after;
    bool afterWritten = false; // `after` is written when the step is first undone, from the text then shown
    bool undone = false;       // the window shows `before`
    StoredStep() {
        const QString pattern = workFolder() + QStringLiteral("/undo-XXXXXX.tmp");
        before.setFileTemplate(pattern);
        after.setFileTemplate(pattern);
    }
};

namespace {

// Pieces of at most this size go between the control, files and memory: a large text is never held twice.
constexpr qint64 PieceSize = 1 << 20;

} // namespace

bool EditControl::writeText(QFileDevice& file, Breather& breathe) const {
    const long length = TextLength();
    for (long at = 0; at < length; at += PieceSize) {
        if (!breathe(nullptr))
            return false;
        const long n = std::min<long>(PieceSize, length - at);
        // A pointer into the control's own buffer: no copy of the text is made, and unlike the whole text's
        // pointer a range never makes the buffer grow.
        const char* piece =
            reinterpret_cast<const char*>(send(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(at), n));
        if (!piece || file.write(piece, n) != n)
            return false;
    }
    return file.flush();
}

bool EditControl::refill(QFile& source, bool undoable, QString* error) {
    if (!source.seek(0)) {
        if (error)
            *error = source.errorString();
        return false;
    }
    const qint64 size = source.size();
    // A control deleted meanwhile (the program ending) is left alone.
    Breather breathe(this);
    QByteArray chunk(int(std::clamp<qint64>(size + 1, 4096, PieceSize)), Qt::Uninitialized);
    send(undoable ? Sci::SCI_BEGINUNDOACTION : Sci::SCI_SETUNDOCOLLECTION, 0);
    replaceRange(0, TextLength(), QByteArray()); // in one piece: the engine drops a whole text's lines at once
    // Room for the new text once the old one is gone, so the buffer never grows (and copies) while it fills.
    // One byte more than the text: filling it to the last byte would make it grow.
    send(Sci::SCI_ALLOCATE, static_cast<unsigned long>(size + 1));
    bool ok = send(Sci::SCI_GETSTATUS) == Sci::SC_STATUS_OK;
    bool outOfMemory = !ok;
    while (ok) {
        if (!breathe(error))
            return false;
        const qint64 got = source.read(chunk.data(), chunk.size());
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        view_->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(got), chunk.constData());
        if (send(Sci::SCI_GETSTATUS) != Sci::SC_STATUS_OK) {
            ok = false;
            outOfMemory = true;
        }
    }
    if (undoable)
        send(Sci::SCI_ENDUNDOACTION);
    else
        send(Sci::SCI_SETUNDOCOLLECTION, 1);
    if (!ok) {
        send(Sci::SCI_SETSTATUS, Sci::SC_STATUS_OK);
        if (undoable)
            send(Sci::SCI_UNDO); // the old text back from the history
        if (error)
            *error = outOfMemory ? QStringLiteral("Not enough memory for the text.") : source.errorString();
    }
    return ok;
}

// The old text goes and the file's text comes in pieces of at most 1 MB as one undo step: the file is never
// held whole in memory, and a large text never holds up the window. Between pieces other windows paint and
// timers run (a transfer goes on), while keys and clicks wait until the whole text is in, so nothing can change
// or close the control in the middle. A file that fails part way gives the old text back.
//
// The undo step keeps both texts in files of the working folder, not in memory: the control holds one text at
// a time, so a tool on a program of hundreds of megabytes needs little more memory than the program itself.
// The old text is written before it goes; the new one only when the step is first undone, so a tool run does
// not copy its own result file once more. Undo and redo of the step put the other file's text in. Where the
// files cannot be made or written (a full disk) the step keeps the old text in memory instead.
bool EditControl::ReplaceWholeTextFromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    auto step = std::make_unique<StoredStep>();
    Breather breathe(this);
    const bool stored = step->before.open() && writeText(step->before, breathe) && step->after.open();
    if (!breathe(error))
        return false;

    // The half-replaced text is never painted; the control paints once when the whole text is in.
    const QPointer<EditControl> alive(this);
    const PaintHold held(view_);
    if (!stored) {
        const bool ok = refill(file, true, error);
        if (alive.isNull())
            return false;
        send(Sci::SCI_GOTOPOS, 0);
        search_.reset();
        return ok;
    }
    if (!refill(file, false, error)) {
        if (alive.isNull())
            return false;
        QString restoreError;
        if (!refill(step->before, false, &restoreError)) {
            // Nothing else holds the old text now: its file stays for the operator.
            step->before.setAutoRemove(false);
            if (error)
                *error += QStringLiteral("\nThe text before is kept in ") + step->before.fileName();
        }
        send(Sci::SCI_GOTOPOS, 0);
        search_.reset();
        return false;
    }
    // The engine undoes and redoes the step by its token (onContainerStep); without UNDO_MAY_COALESCE it is a
    // step of its own, apart from the typing before it.
    forgetUndoneSteps();
    const int token = nextStepToken_++;
    send(Sci::SCI_ADDUNDOACTION, static_cast<unsigned long>(token), 0);
    storedSteps_[token] = std::move(step);
    send(Sci::SCI_GOTOPOS, 0);
    search_.reset();
    return true;
}

void EditControl::onContainerStep(int modificationType, int token) {
    if (swapping_ || !(modificationType & Sci::SC_MOD_CONTAINER))
        return;
    if (modificationType & (Sci::SC_PERFORMED_UNDO | Sci::SC_PERFORMED_REDO)) {
        // The engine allows no change of the text while it undoes: the swap follows once its undo returns.
        pendingStep_ = token;
        pendingUndo_ = (modificationType & Sci::SC_PERFORMED_UNDO) != 0;
        QMetaObject::invokeMethod(
            this, [this] { swapPendingStep(); }, Qt::QueuedConnection);
    }
}

void EditControl::swapPendingStep() {
    const int token = std::exchange(pendingStep_, 0);
    if (token == 0 || !view_)
        return;
    const auto found = storedSteps_.find(token);
    if (found == storedSteps_.end())
        return;
    StoredStep& step = *found->second;
    const bool undo = pendingUndo_;
    const QPointer<EditControl> alive(this);
    const PaintHold held(view_);
    swapping_ = true;
    if (undo && !step.afterWritten) {
        Breather breathe(this);
        step.afterWritten = step.after.resize(0) && writeText(step.after, breathe);
        if (alive.isNull())
            return;
        if (!step.afterWritten) {
            // Without the shown text in its file the step could not be redone: the text stays, and so does the
            // history's place.
            send(Sci::SCI_REDO);
            swapping_ = false;
            return;
        }
    }
    if (refill(undo ? step.before : step.after, false)) {
        step.undone = undo;
    } else if (!alive.isNull()) {
        // Our own file could not be read back: the text it replaced comes back, and so does the history's place.
        if (refill(undo ? step.after : step.before, false))
            send(undo ? Sci::SCI_REDO : Sci::SCI_UNDO);
    }
    if (alive.isNull())
        return;
    swapping_ = false;
    send(Sci::SCI_GOTOPOS, 0);
    search_.reset();
}

void EditControl::forgetUndoneSteps() {
    // An undone step is gone from the history once a new change is made after it.
    std::erase_if(storedSteps_, [](const auto& entry) { return entry.second->undone; });
}

// ---- lines ----

int EditControl::LineCount() const {
    return static_cast<int>(send(Sci::SCI_GETLINECOUNT));
}

long EditControl::lineStart(int line) const {
    return send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line - 1));
}

long EditControl::lineEnd(int line) const {
    return send(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line - 1));
}

QByteArray EditControl::range(long start, long end) const {
    if (end <= start)
        return {};
    const char* text = reinterpret_cast<const char*>(
        view_->SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return text ? QByteArray(text, end - start) : QByteArray();
}

void EditControl::replaceRange(long start, long end, const QByteArray& text) {
    send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    view_->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), text.constData());
    emit EditStateChanged();
}

QByteArray EditControl::GetLine(int line) const {
    if (line < 1 || line > LineCount())
        return {};
    return range(lineStart(line), lineEnd(line));
}

int EditControl::GetLines(int first, int bytes, QByteArray& piece) const {
    piece.resize(0);
    const int lines = LineCount();
    if (first < 1 || first > lines)
        return 0;
    const long length = TextLength();
    const long from = lineStart(first);
    // The line holding the first byte past the piece is the first one left out, unless the text ends first.
    int last = lines;
    if (from + bytes < length)
        last = std::max(first,
                        static_cast<int>(send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(from + bytes))));
    const long to = last == lines ? length : lineStart(last + 1);
    if (to > from) {
        const char* text = reinterpret_cast<const char*>(
            view_->SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
        if (text)
            piece.append(text, to - from);
    }
    return last;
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
    return static_cast<int>(send(Sci::SCI_GETFIRSTVISIBLELINE)) + 1;
}

void EditControl::SetFirstVisibleLine(int line) {
    send(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0, line - 1)));
}

int EditControl::FirstVisiblePos() const {
    const long width = std::max(1L, view_->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, " "));
    return static_cast<int>(send(Sci::SCI_GETXOFFSET) / width);
}

void EditControl::SetFirstVisiblePos(int column) {
    const long width = std::max(1L, view_->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, " "));
    send(Sci::SCI_SETXOFFSET, static_cast<unsigned long>(std::max(0, column) * width));
}

QPoint EditControl::CaretPoint() const {
    const long caret = send(Sci::SCI_GETCURRENTPOS);
    const QPoint inViewport(int(send(Sci::SCI_POINTXFROMPOSITION, 0, caret)),
                            int(send(Sci::SCI_POINTYFROMPOSITION, 0, caret)));
    return view_->viewport()->mapTo(view_, inViewport);
}

bool EditControl::Enabled() const {
    return view_->isEnabled();
}

void EditControl::SetEnabled(bool enabled) {
    view_->setEnabled(enabled);
}

bool EditControl::AutoIndent() const {
    return view_->autoIndent();
}

void EditControl::SetAutoIndent(bool on) {
    view_->setAutoIndent(on);
}

// ---- selection ----

void EditControl::GetSelection() {
    const long start = send(Sci::SCI_GETSELECTIONSTART);
    const long end = send(Sci::SCI_GETSELECTIONEND);
    startLine_ = static_cast<int>(send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start))) + 1;
    startPos_ = static_cast<int>(start - lineStart(startLine_));
    endLine_ = static_cast<int>(send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end))) + 1;
    endPos_ = static_cast<int>(end - lineStart(endLine_));
}

int EditControl::CaretLine() const {
    return static_cast<int>(
               send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(send(Sci::SCI_GETSELECTIONSTART)))) +
           1;
}

QByteArray EditControl::SelText() const {
    return range(send(Sci::SCI_GETSELECTIONSTART), send(Sci::SCI_GETSELECTIONEND));
}

int EditControl::SelLength() const {
    return static_cast<int>(send(Sci::SCI_GETSELECTIONEND) - send(Sci::SCI_GETSELECTIONSTART));
}

void EditControl::SelectAll() {
    send(Sci::SCI_SELECTALL);
}

void EditControl::SetSelection(int startLine, int startPos, int endLine, int endPos) {
    const long from = std::min(lineStart(startLine) + startPos, lineEnd(startLine));
    const long to = std::min(lineStart(endLine) + endPos, lineEnd(endLine));
    send(Sci::SCI_SETSEL, static_cast<unsigned long>(from), to);
}

// ---- undo, clipboard, read-only ----

bool EditControl::CanUndo() const {
    return send(Sci::SCI_CANUNDO) != 0;
}

bool EditControl::CanRedo() const {
    return send(Sci::SCI_CANREDO) != 0;
}

void EditControl::Undo() {
    send(Sci::SCI_UNDO);
    swapPendingStep();
    emit EditStateChanged();
}

void EditControl::Redo() {
    send(Sci::SCI_REDO);
    swapPendingStep();
    emit EditStateChanged();
}

void EditControl::EmptyUndoBuffer() {
    changedBeforeUndoEmptied_ = Modified();
    send(Sci::SCI_EMPTYUNDOBUFFER);
    storedSteps_.clear();
    emit EditStateChanged();
}

bool EditControl::Modified() const {
    return changedBeforeUndoEmptied_ || send(Sci::SCI_GETMODIFY) != 0;
}

void EditControl::SetSavePoint() {
    changedBeforeUndoEmptied_ = false;
    send(Sci::SCI_SETSAVEPOINT);
}

void EditControl::CutToClipboard() {
    send(Sci::SCI_CUT);
    emit EditStateChanged();
}

void EditControl::CopyToClipboard() {
    send(Sci::SCI_COPY);
}

void EditControl::PasteFromClipboard() {
    send(Sci::SCI_PASTE);
    emit EditStateChanged();
}

bool EditControl::ReadOnly() const {
    return send(Sci::SCI_GETREADONLY) != 0;
}

void EditControl::SetReadOnly(bool readOnly) {
    send(Sci::SCI_SETREADONLY, readOnly ? 1 : 0);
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

void EditControl::applyColouring() {
    colouring_.applyStyles(*view_, colouringActive(), foreColor_, backColor_);
    view_->viewport()->update();
}

void EditControl::applyFontAndColours() {
    const QByteArray font = fontName_.toUtf8();
    view_->SendScintilla(Sci::SCI_STYLESETFONT, Sci::STYLE_DEFAULT, font.constData());
    send(Sci::SCI_STYLESETSIZEFRACTIONAL, Sci::STYLE_DEFAULT, long(std::lround(fontSize_ * 100)));
    send(Sci::SCI_STYLESETBOLD, Sci::STYLE_DEFAULT, fontBold_ ? 1 : 0);
    send(Sci::SCI_STYLESETITALIC, Sci::STYLE_DEFAULT, fontItalic_ ? 1 : 0);
    send(Sci::SCI_STYLESETFORE, Sci::STYLE_DEFAULT, foreColor_);
    send(Sci::SCI_STYLESETBACK, Sci::STYLE_DEFAULT, backColor_);
    send(Sci::SCI_STYLECLEARALL);
    send(Sci::SCI_SETCARETFORE, static_cast<unsigned long>(foreColor_));
    applyColouring();
}

void EditControl::SetFontName(const QString& name) {
    fontName_ = name;
    applyFontAndColours();
}

void EditControl::SetFontSize(int points) {
    SetFontSizeF(points);
}

void EditControl::SetFontSizeF(double points) {
    fontSize_ = std::max(1.0, points);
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

void EditControl::styleVisibleLines() {
    if (!colouringActive() || TextLength() == 0)
        return;
    const long first =
        send(Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(send(Sci::SCI_GETFIRSTVISIBLELINE)));
    const long last = first + send(Sci::SCI_LINESONSCREEN) + 1;
    const long start = send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    const long end =
        send(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(std::min(last, send(Sci::SCI_GETLINECOUNT) - 1)));
    NcBlockColouring::styleRange(*view_, start, end);
}

// ---- bookmarks ----

void EditControl::SetBookmarkBackColor(int colour) {
    bookmarkBackColor_ = colour & 0xFFFFFF;
    send(Sci::SCI_MARKERSETBACK, BookmarkMarker, bookmarkBackColor_);
}

void EditControl::SetBookmark(int line) {
    if (line >= 1 && line <= LineCount())
        send(Sci::SCI_MARKERADD, static_cast<unsigned long>(line - 1), BookmarkMarker);
}

bool EditControl::HasBookmark(int line) const {
    return line >= 1 && line <= LineCount() &&
           (send(Sci::SCI_MARKERGET, static_cast<unsigned long>(line - 1)) & (1 << BookmarkMarker)) != 0;
}

void EditControl::ClearBookmarks() {
    send(Sci::SCI_MARKERDELETEALL, static_cast<unsigned long>(BookmarkMarker));
}

// ---- printing ----

bool EditControl::PrintText(QString* error) {
    const bool printed = printing_.print(*view_, colouring_, colouringActive(), error);
    applyColouring();
    return printed;
}

bool EditControl::PrinterSetup() {
    return printing_.setup(view_);
}

void EditControl::BeginUndoAction() {
    send(Sci::SCI_BEGINUNDOACTION);
}

void EditControl::EndUndoAction() {
    send(Sci::SCI_ENDUNDOACTION);
}

// ---- events ----

void EditControl::View::keyPressEvent(QKeyEvent* event) {
    const QPointer<EditControl> owner(owner_);
    handleKey(event);
    // A key typed, deleted or undone: the window's clipboard and undo commands follow before the next key.
    if (!owner.isNull())
        emit owner->EditStateChanged();
}

void EditControl::View::handleKey(QKeyEvent* event) {
    const int shift = shiftMask(event->modifiers());
    int keyCode = event->modifiers() & Qt::KeypadModifier ? keypadKeyCode(event->key()) : virtualKeyCode(event->key());
    if (keyCode != 0) {
        emit owner_->KeyDown(keyCode, shift);
        if (keyCode == 0) {
            event->accept();
            return;
        }
    }
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).unicode() >= 1 && typed.at(0).unicode() <= 255) {
        const int original = typed.at(0).unicode();
        int keyAscii = original;
        emit owner_->KeyPress(keyAscii);
        if (keyAscii <= 0 || keyAscii > 255) {
            event->accept();
            return;
        }
        if (keyAscii != original) {
            QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(QChar(keyAscii)),
                              event->isAutoRepeat(), event->count());
            QsciScintilla::keyPressEvent(&changed);
            event->setAccepted(changed.isAccepted());
            owner_->swapPendingStep();
            return;
        }
    }
    QsciScintilla::keyPressEvent(event);
    owner_->swapPendingStep(); // the engine's own undo and redo keys
}

void EditControl::View::keyReleaseEvent(QKeyEvent* event) {
    int keyCode = event->modifiers() & Qt::KeypadModifier ? keypadKeyCode(event->key()) : virtualKeyCode(event->key());
    if (keyCode != 0)
        emit owner_->KeyUp(keyCode, shiftMask(event->modifiers()));
    QsciScintilla::keyReleaseEvent(event);
}

void EditControl::View::mousePressEvent(QMouseEvent* event) {
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    QsciScintilla::mousePressEvent(event);
    emit owner_->MouseDown(buttonMask(event->button()), shiftMask(event->modifiers()), at.x() * TwipsPerPixel,
                           at.y() * TwipsPerPixel);
}

void EditControl::View::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint inViewport = event->position().toPoint();
    const QPoint at = viewport()->mapTo(this, inViewport);
    QsciScintilla::mouseReleaseEvent(event);
    emit owner_->MouseUp(buttonMask(event->button()), shiftMask(event->modifiers()), at.x() * TwipsPerPixel,
                         at.y() * TwipsPerPixel);
    if (event->button() == Qt::LeftButton) {
        const long pos =
            SendScintilla(SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(inViewport.x()), inViewport.y());
        if (pos >= 0) {
            const long start = SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(pos), 1);
            const long end = SendScintilla(SCI_WORDENDPOSITION, static_cast<unsigned long>(pos), 1);
            if (end > start)
                emit owner_->WordClick(owner_->range(start, end));
        }
    }
}

void EditControl::View::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QsciScintilla::wheelEvent(event);
        return;
    }
    // One line per wheel step, whatever the size of the step.
    owner_->SetFirstVisibleLine(owner_->FirstVisibleLine() + (delta > 0 ? -1 : 1));
    event->accept();
}

void EditControl::View::focusInEvent(QFocusEvent* event) {
    QsciScintilla::focusInEvent(event);
    emit owner_->GotFocus();
}

void EditControl::View::focusOutEvent(QFocusEvent* event) {
    QsciScintilla::focusOutEvent(event);
    emit owner_->LostFocus();
}

void EditControl::View::paintEvent(QPaintEvent* event) {
    owner_->styleVisibleLines();
    QsciScintilla::paintEvent(event);
}

// QScintilla sets the default style from the palette whenever the widget is enabled or disabled, which
// paints the paper white around the coloured words: the control's own font and colours go back on.
void EditControl::View::changeEvent(QEvent* event) {
    QsciScintilla::changeEvent(event);
    if (owner_ && (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange))
        owner_->applyFontAndColours();
}

} // namespace lumvo::platform
