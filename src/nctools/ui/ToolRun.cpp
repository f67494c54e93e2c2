#include "nctools/ui/ToolRun.h"

#include "foundation/NumberText.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/ui/EditControl.h"

#include <cmath>

namespace lumvo::nctools {

QString ToolRunHost::makeTempFile() {
    return GetTempName(QStringLiteral("dnc")).trimmed();
}

void ToolRunHost::markModifiedOf(platform::EditControl& editor) {
    if (currentEditor() == &editor)
        markModified();
}

bool ToolRunHost::loadEditorFromFile(platform::EditControl& editor, const QString& path, QString* error) {
    if (currentEditor() == &editor)
        return loadWindowFromFile(false, path, error);
    if (!editor.ReplaceWholeTextFromFile(path, error))
        return false;
    editor.SetFirstVisibleLine(1);
    editor.SetFirstVisiblePos(0);
    markModifiedOf(editor);
    return true;
}

ToolWindowLock::ToolWindowLock(ToolRunHost& host) : host_(host) {
    if (programState().findWindowShown)
        host_.hideFindWindow();
    host_.disableDuringSeq(true);
}

ToolWindowLock::~ToolWindowLock() {
    host_.setToolCaption(QString());
    platform::yieldEventsNow();
    host_.disableDuringSeq(false);
}

QString tookText(double seconds) {
    // A run under a hundredth of a second still reads as a number ("0"), and a whole number has no point.
    QString number = formatNumber(seconds, QStringLiteral("####.##"));
    if (number.startsWith(QLatin1Char('.')))
        number.prepend(QLatin1Char('0'));
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    return QStringLiteral("Took ") + number + QStringLiteral(" secs...");
}

ToolRun::ToolRun(ToolRunHost& host, platform::EditControl& editor, ToolRunStyle style)
    : host_(host), editor_(&editor), style_(std::move(style)) {
    firstVisible_ = editor_->FirstVisibleLine();
    programState().toolCancelled = false;
    programState().toolRunning = true;
    host_.setToolRunning(true);
    lineCount_ = editor_->LineCount();
    editor_->SetHighlight(false);
    host_.showProgress(0);
    if (!style_.caption.isEmpty())
        host_.setToolCaption(style_.caption);
    platform::yieldEventsNow();
    started_ = platform::clock().monotonic();
    switch (style_.progress) {
    case ToolRunStyle::Progress::Hundredths:
        interval_ = lineCount_ / 100;
        break;
    case ToolRunStyle::Progress::Every100Lines:
        interval_ = 100;
        break;
    case ToolRunStyle::Progress::EveryNLines:
        interval_ = style_.progressLines;
        break;
    }
}

ToolRun::~ToolRun() {
    if (!ended_)
        end(false);
}

platform::EditControl& ToolRun::editor() {
    return *editor_;
}

bool ToolRun::cancelled() const {
    return programState().toolCancelled || editor_.isNull();
}

bool ToolRun::atLine(int i) {
    if (editor_.isNull())
        return false;
    if (style_.followEveryLine)
        editor_->SetFirstVisibleLine(i);
    if (interval_ == 0 || i % interval_ == 0) {
        host_.showProgress(std::floor(double(i) / lineCount_ * 100.0));
        if (style_.lineStatus) {
            host_.statusbar(QStringLiteral("Line %1 of %2").arg(i).arg(lineCount_));
            editor_->SetFirstVisibleLine(i);
        } else {
            // The view follows the run: painting it 25 times a second is enough and leaves the time to the run.
            platform::yieldEventsEvery(std::chrono::milliseconds(40));
        }
    }
    return !cancelled();
}

void ToolRun::end(bool textReplaced) {
    if (ended_)
        return;
    ended_ = true;
    host_.showProgress(100);
    if (editor_)
        editor_->SetHighlight(true);
    programState().toolRunning = false;
    host_.setToolRunning(false);
    if (editor_ && (!textReplaced || style_.keepViewAfterResult))
        editor_->SetFirstVisibleLine(firstVisible_);
    if (style_.reportTime) {
        const double seconds = double((platform::clock().monotonic() - started_).count()) / 1000.0;
        host_.statusbar(tookText(seconds));
    }
}

// Pieces of about this size are written at a time.
constexpr qsizetype resultPieceSize = 256 * 1024;

ToolResultFile::ToolResultFile(const QString& path) : path_(path), file_(path) {
    ok_ = !path.isEmpty() && file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    why_ = path.isEmpty() ? QStringLiteral("no temporary file could be made") : file_.errorString();
    piece_.reserve(resultPieceSize + 1024);
}

void ToolResultFile::appendLine(const QByteArray& line) {
    if (!ok_)
        return;
    piece_.append(line);
    piece_.append("\r\n", 2);
    if (piece_.size() >= resultPieceSize)
        writePiece();
}

void ToolResultFile::writePiece() {
    if (ok_ && !piece_.isEmpty() && file_.write(piece_) != piece_.size()) {
        ok_ = false;
        why_ = file_.errorString();
    }
    piece_.resize(0); // keeps the room for the next piece
}

bool ToolResultFile::finish() {
    writePiece();
    if (file_.isOpen()) {
        if (ok_ && !file_.flush()) {
            ok_ = false;
            why_ = file_.errorString();
        }
        file_.close();
    }
    return ok_;
}

QString ToolResultFile::error() const {
    return path_.isEmpty() ? why_ : path_ + QStringLiteral(": ") + why_;
}

namespace {

// The run's lines in order, read from the window a piece of whole lines at a time. A piece is copied out of the
// control, so what happens in the window while the run yields cannot pull it away; the next piece is read only
// once the run has seen the window still there.
class WindowLines {
public:
    explicit WindowLines(ToolRun& run) : run_(run) {}

    // Line i, i counting up from 1 by one at a time; without its line end. It is a view of the piece, good until
    // the next call.
    QByteArrayView line(int i) {
        if (i > last_) {
            last_ = run_.editor().GetLines(i, pieceBytes, piece_);
            at_ = 0;
        }
        const char* data = piece_.constData();
        const qsizetype size = piece_.size();
        qsizetype end = at_;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        const QByteArrayView text(data + at_, end - at_);
        at_ = end;
        if (at_ < size && data[at_++] == '\r' && at_ < size && data[at_] == '\n')
            ++at_;
        return text;
    }

private:
    static constexpr int pieceBytes = 256 * 1024;
    ToolRun& run_;
    QByteArray piece_;
    qsizetype at_ = 0;
    int last_ = 0;
};

} // namespace

ToolRunResult transformWindow(ToolRunHost& host, const ToolRunStyle& style, const LineRule& rule) {
    ToolRunResult result;
    platform::EditControl* editor = host.currentEditor();
    if (!editor || editor->TextLength() == 0 || host.editorLocked())
        return result;
    result.ran = true;

    const QString temp = host.makeTempFile();
    ToolResultFile out(temp);
    ToolRun run(host, *editor, style);
    const int lines = run.lineCount();
    WindowLines window(run);
    for (int i = 1; i <= lines; ++i) {
        const QByteArrayView line = window.line(i);
        if (i == lines && line.isEmpty())
            break;
        if (!run.atLine(i))
            break;
        if (const std::optional<QByteArray> next = rule(line))
            out.appendLine(*next);
    }
    const bool written = out.finish();
    result.cancelled = run.cancelled();

    if (!result.cancelled) {
        QString loadError;
        if (!written) {
            result.error = out.error();
        } else if (!host.loadWindowFromFile(false, temp, &loadError)) {
            result.error = temp + QStringLiteral(": ") + loadError;
        } else {
            result.replaced = true;
        }
    }
    if (result.cancelled)
        host.markModified(); // as after every transform, also when cancelled
    run.end(result.replaced);
    if (!result.error.isEmpty())
        platform::prompts().message(QStringLiteral("The result could not be written, the text is unchanged.\n\n") +
                                        result.error,
                                    platform::Buttons::Ok, platform::Icon::Exclamation);
    return result;
}

} // namespace lumvo::nctools
