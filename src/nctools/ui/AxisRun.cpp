/*
 * Carries out one axis transformation from the first checks to the closing message. The editor's
 * lines go one by one through AxisTransformer into a ToolResultFile, and the text itself is
 * replaced only after the loop, once that file is complete and the run was not cancelled. Event
 * yields during the run can let the editor be closed, so it is held in a QPointer. Progress is
 * diverted to the tool window, while the other host calls pass through to the main window.
 */
#include "nctools/ui/AxisRun.h"

#include "foundation/NumberText.h"
#include "foundation/ProgramState.h"
#include "nctools/ui/ToolRun.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/ui/EditControl.h"

#include <QPointer>

namespace lumvo::nctools {

namespace {

// The main window as the run sees it: everything goes to it but the progress, which the tool window shows.
class ProgressInToolWindow final : public ToolRunHost {
public:
    ProgressInToolWindow(ToolRunHost& host, AxisRunWindow& window) : host_(host), window_(window) {}
    platform::EditControl* currentEditor() override { return host_.currentEditor(); }
    bool editorLocked() const override { return host_.editorLocked(); }
    void disableDuringSeq(bool on) override { host_.disableDuringSeq(on); }
    void hideFindWindow() override { host_.hideFindWindow(); }
    void setToolCaption(const QString& caption) override { host_.setToolCaption(caption); }
    void showProgress(double percent) override { window_.showRunProgress(percent); }
    void statusbar(const QString& text) override { host_.statusbar(text); }
    void setToolRunning(bool running) override { host_.setToolRunning(running); }
    bool loadWindowFromFile(bool cancelled, const QString& path, QString* error) override {
        return host_.loadWindowFromFile(cancelled, path, error);
    }
    void markModified() override { host_.markModified(); }
    // Forwarded although the base class has a default: that default marks a window only while it
    // is the current one, and using it here would bypass an override in the main window.
    void markModifiedOf(platform::EditControl& editor) override { host_.markModifiedOf(editor); }
    QString makeTempFile() override { return host_.makeTempFile(); }

private:
    ToolRunHost& host_;
    AxisRunWindow& window_;
};

// Scope guard: once it is made, every way out of the run, the failed calculation included, takes
// the tool window out of its running state.
struct RunningWindow {
    explicit RunningWindow(AxisRunWindow& w) : window(w) { window.setRunning(true); }
    ~RunningWindow() { window.setRunning(false); }
    AxisRunWindow& window;
};

// The count becomes a double before the division, so 1250 ms gives 1.25 and not 1.
double secondsSince(std::chrono::milliseconds start) {
    return double((platform::clock().monotonic() - start).count()) / 1000.0;
}

} // namespace

QString axisTookText(double seconds) {
    return QStringLiteral("Took ") + formatNumber(seconds, QStringLiteral("0.00")) + QStringLiteral("secs...");
}

AxisRunEnd runAxisTransform(ToolRunHost& mainWindow, AxisRunWindow& window, const AxisSettings& settings) {
    QPointer<platform::EditControl> editor = mainWindow.currentEditor();
    if (!editor || editor->TextLength() == 0 || mainWindow.editorLocked())
        return AxisRunEnd::Nothing;
    mainWindow.statusbar(QStringLiteral("Transforming now..."));
    programState().toolCancelled = false;

    if (amountIsZero(settings.amount)) {
        window.setWindowShown(false);
        const platform::Answer answer =
            platform::prompts().message(QStringLiteral("The Transformation Amount Is Zero - Ok To Carry On ?"),
                                        platform::Buttons::YesNo, platform::Icon::Question);
        window.setWindowShown(true);
        if (answer != platform::Answer::Yes)
            return AxisRunEnd::Declined;
        // The editor may have been closed while the question was open; the QPointer is then null
        // and must not be used below.
        if (!editor)
            return AxisRunEnd::Cancelled;
    }

    const QString temp = mainWindow.makeTempFile();
    ToolResultFile out(temp);

    // Made before host and run, so it is destroyed last: a ToolRun that ends in its destructor
    // still reports through a living host.
    RunningWindow running(window);
    ProgressInToolWindow host(mainWindow, window);
    ToolRunStyle style;
    style.progress = ToolRunStyle::Progress::EveryNLines;
    // This is also the divisor in the loop below, so it must not be 0.
    style.progressLines = axisProgressInterval(editor->LineCount());
    style.lineStatus = false;
    style.reportTime = false;
    const auto started = platform::clock().monotonic();
    ToolRun run(host, *editor, style);

    const AxisTransformer transformer(settings);
    const int lines = run.lineCount();
    for (int i = 1; i <= lines; ++i) {
        const QByteArray line = editor->GetLine(i);
        // Each written line gets CR LF, so writing a blank last line too would turn "A", CR LF
        // into "A" and two line ends.
        if (i == editor->LineCount() && line.trimmed().isEmpty())
            break;
        const std::optional<QByteArray> next = transformer.line(line);
        if (!next) {
            run.end(false);
            window.setWindowShown(false);
            platform::prompts().message(QStringLiteral("Error Calculating"), platform::Buttons::Ok,
                                        platform::Icon::Critical);
            return AxisRunEnd::Failed;
        }
        out.appendLine(*next);
        // With lineStatus off, ToolRun does not scroll at its progress steps, so the view is moved
        // here.
        if (i % style.progressLines == 0)
            editor->SetFirstVisibleLine(i);
        if (!run.atLine(i))
            break;
    }
    const bool written = out.finish();

    AxisRunEnd end = AxisRunEnd::Replaced;
    QString why;
    // Tested first because a closed editor counts as cancelled, which keeps the load below from
    // using a null pointer.
    if (run.cancelled()) {
        end = AxisRunEnd::Cancelled;
    } else if (!written) {
        end = AxisRunEnd::NotWritten;
        why = out.error();
    } else if (!host.loadEditorFromFile(*editor, temp, &why)) {
        end = AxisRunEnd::NotWritten;
        why = temp + QStringLiteral(": ") + why;
    }
    run.end(end == AxisRunEnd::Replaced);
    platform::yieldEventsNow();
    mainWindow.statusbar(axisTookText(secondsSince(started)));
    if (end == AxisRunEnd::NotWritten)
        platform::prompts().message(QStringLiteral("The result could not be written, the text is unchanged.\n\n") + why,
                                    platform::Buttons::Ok, platform::Icon::Exclamation);
    return end;
}

} // namespace lumvo::nctools
