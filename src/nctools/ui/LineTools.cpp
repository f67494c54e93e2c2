/*
 * Rewrites the current editor window in three ways. Line transforms and the word reformat hand a
 * rule to transformWindow, which builds a result file and loads it back; the capital-letter tools
 * change the whole text in memory; the control-code scan edits single lines in place after asking.
 * The stored options are read from the current machine when a tool starts, so a change made during
 * a run does not affect it.
 */
#include "nctools/ui/LineTools.h"

#include "foundation/NumberText.h"
#include "foundation/ValueReaders.h"
#include "machines/MachineProfile.h"
#include "platform/Prompts.h"
#include "platform/ui/EditControl.h"

namespace lumvo::nctools {

namespace {

bool windowHoldsText(ToolRunHost& host) {
    platform::EditControl* editor = host.currentEditor();
    return editor && editor->TextLength() > 0;
}

platform::Answer askYesNo(const QString& text) {
    return platform::prompts().message(text, platform::Buttons::YesNo, platform::Icon::None, platform::programTitle());
}

// The text changed by a whole-text rule, as one undo step that keeps the view.
bool replaceWholeText(ToolRunHost& host, QByteArray (*rule)(const QByteArray&)) {
    platform::EditControl* editor = host.currentEditor();
    if (!editor || editor->TextLength() == 0 || host.editorLocked())
        return false;
    const QByteArray text = editor->Text();
    const QByteArray changed = rule(text);
    // An unchanged text returns before the replacement, so no empty undo step is made.
    if (changed == text)
        return false;
    const int firstVisible = editor->FirstVisibleLine();
    editor->ReplaceWholeText(changed);
    editor->SetFirstVisibleLine(firstVisible);
    return true;
}

} // namespace

// The increment is stored under "SeqEnd", whatever that key's name suggests. N words are used only
// when the whole "UseN" text reads as 1.
SequenceOptions storedSequenceOptions() {
    const MachineSettings machine = MachineSettings::current();
    SequenceOptions options;
    options.start = valNumber(machine.text(QStringLiteral("SeqStart")));
    options.increment = valNumber(machine.text(QStringLiteral("SeqEnd")));
    options.useN = wholeTextNumber(machine.text(QStringLiteral("UseN"))) == 1.0;
    options.zeroes = int(machine.number(QStringLiteral("SeqZeroes")));
    options.blankLines = int(machine.number(QStringLiteral("SeqStripBlankLines")));
    options.ignore = machine.text(QStringLiteral("SeqIgnore")).toLatin1();
    options.restart = machine.text(QStringLiteral("SeqRestart")).toLatin1();
    return options;
}

WordFormats storedWordFormats() {
    const MachineSettings machine = MachineSettings::current();
    WordFormats formats{};
    // Reads the keys WordFormat0 to WordFormat6, so WordFormats must hold at least seven entries.
    for (int k = 0; k < 7; ++k)
        formats[k] = machine.index(QStringLiteral("WordFormat%1").arg(k));
    return formats;
}

ToolRunResult transformLines(ToolRunHost& host, LineMode mode, double start, double increment, bool useN) {
    if (!windowHoldsText(host) || host.editorLocked())
        return {};
    SequenceOptions options = storedSequenceOptions();
    // The caller's values replace the stored start and increment; zeroes, blank lines, ignore and
    // restart stay as the machine has them.
    options.start = start;
    options.increment = increment;
    // Desequencing reads N words as resequencing with N does.
    options.useN = mode == LineMode::Resequence ? useN : true;
    // Carries the sequence from one line to the next. It is made afresh here, so no run continues
    // the numbering of an earlier one.
    SequenceState state;
    ToolRunStyle style;
    style.caption = progressCaption(mode);
    // The rule's result is written before the next line is read, so it may share the line's bytes.
    return transformWindow(host, style, [mode, &options, &state](QByteArrayView line) {
        // The wrapped bytes are not copied and belong to the piece being read, so the state must
        // not keep this array beyond the call without a copy of its own.
        return transformLine(mode, options, state, QByteArray::fromRawData(line.data(), line.size()));
    });
}

// Index 0 becomes mode 1, which alone needs stored numbers passed in; index 3 becomes mode 4 and
// goes through the cast. The LineMode values 2 to 6 must therefore keep the order of the menu.
void clickToolsMenu(ToolRunHost& host, int toolIndex) {
    ToolWindowLock lock(host);
    const int mode = toolIndex + 1;
    if (mode == 1) {
        const SequenceOptions stored = storedSequenceOptions();
        transformLines(host, LineMode::Resequence, stored.start, stored.increment, stored.useN);
    } else if (mode >= 2 && mode <= 6) {
        transformLines(host, static_cast<LineMode>(mode));
    }
}

ToolRunResult formatAxisWords(ToolRunHost& host) {
    // Tested before the lock is made, so with nothing to do the main window is not disabled and
    // the find window stays open.
    if (!windowHoldsText(host) || host.editorLocked())
        return {};
    ToolWindowLock lock(host);
    const WordFormats formats = storedWordFormats();
    ToolRunStyle style;
    style.progress = ToolRunStyle::Progress::Every100Lines;
    style.lineStatus = false;
    style.followEveryLine = true;
    style.keepViewAfterResult = false;
    style.reportTime = false;
    return transformWindow(host, style, [&formats](QByteArrayView line) -> std::optional<QByteArray> {
        // An empty array keeps the blank line in the result; nullopt would drop it.
        if (line.isEmpty())
            return QByteArray();
        return reformatLine(formats, QByteArray::fromRawData(line.data(), line.size()));
    });
}

bool capitalizeWindow(ToolRunHost& host) {
    return replaceWholeText(host, &capitalize);
}

bool reverseCapsWindow(ToolRunHost& host) {
    return replaceWholeText(host, &reverseCaps);
}

// Works on the editor directly, without a result file, so strips already accepted stay in the text
// when the operator cancels later.
void scanCodes(ToolRunHost& host) {
    platform::EditControl* editor = host.currentEditor();
    if (!editor || editor->TextLength() == 0 || host.editorLocked())
        return;
    bool stripped = false;
    {
        // The inner block ends the lock before the closing message, so the main window is enabled
        // again by then.
        ToolWindowLock lock(host);
        ToolRunStyle style;
        style.caption = QStringLiteral("Scanning...");
        ToolRun run(host, *editor, style);
        const int lines = run.lineCount();
        for (int i = 1; i <= lines; ++i) {
            const QByteArray block = editor->GetLine(i);
            if (i == lines && block.isEmpty())
                break;
            if (!block.isEmpty()) {
                if (hasControlCodes(block)) {
                    QString descriptions;
                    const QByteArray clean = stripControlCodes(block, descriptions);
                    const QString question = QStringLiteral("Control Codes Have Been Detected On The Following Block") +
                                             QStringLiteral("\n\n") + QString::fromLatin1(block) +
                                             QStringLiteral("\n\n") + descriptions +
                                             QStringLiteral("\n\nDo You Want To Strip Them Out?");
                    // The line is replaced only after Yes, and it counts as stripped only when
                    // ReplaceLine succeeds.
                    if (askYesNo(question) == platform::Answer::Yes && editor->ReplaceLine(i, clean)) {
                        host.markModified();
                        stripped = true;
                    }
                }
                // Read again because the first question may have changed the line; using the
                // earlier copy would bring the stripped codes back.
                QByteArray now = editor->GetLine(i);
                if (now.contains('\x7f')) {
                    const QString question =
                        QStringLiteral("Control Code 127 {DELETE} Has Been Detected On The Following Block\n\n") +
                        QString::fromLatin1(block) + QStringLiteral("\n\nDo You Want To Strip It Out?");
                    // On Yes each code 127 is removed from the copy: "G1", 127, "X5" is written
                    // back as "G1X5".
                    if (askYesNo(question) == platform::Answer::Yes &&
                        editor->ReplaceLine(i, now.replace('\x7f', QByteArray()))) {
                        host.markModified();
                        stripped = true;
                    }
                }
            }
            // Reached after the line's questions, so a cancel takes effect before the next line.
            if (!run.atLine(i))
                break;
        }
        // False because no whole text was loaded, which makes end() return the view to the line
        // shown at the start.
        run.end(false);
    }
    if (!stripped)
        platform::prompts().message(QStringLiteral("No Control Codes Deleted"), platform::Buttons::Ok,
                                    platform::Icon::Information, platform::programTitle());
}

} // namespace lumvo::nctools
