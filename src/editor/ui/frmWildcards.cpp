/*
 * Replaces what a wildcard pattern matches in the current editor window. Command1_Click() has
 * replacePatternInText() build a changed copy, and only a finished copy with changes goes on,
 * through a temporary file, to loadWindowFromFile(). During the search a callback scrolls the
 * view, lets events in and decides whether to continue; so Command2_Click(), by setting
 * toolCancelled, can stop a run that is still on the stack. running_ decides whether the second
 * button quits or cancels.
 */
#include "editor/ui/frmWildcards.h"

#include "editor/PatternReplace.h"
#include "editor/ui/EditorDialogParts.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/ui/DialogKeys.h"
#include "machines/ui/CaptionEditing.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/ui/EditControl.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumvo {

namespace {

// Succeeds only when every byte is written and flushed: QFile buffers, so a full disk may not show
// before flush(). A partly written file is left for the caller to remove.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

frmWildcards::frmWildcards(EditorWindows& editors, QWidget* parent)
    : QDialog(parent), editors_(editors), writeFile_(writeWholeFile) {
    setObjectName(QStringLiteral("frmWildcards"));
    setWindowTitle(QStringLiteral("Replace Using Pattern Matching"));
    useFixedDialogFrame(this);
    setModal(true);

    Label1[0] = new QLabel(QStringLiteral("Enter Pattern Match eg Z???.???"), this);
    Label1[0]->setObjectName(QStringLiteral("Label1(0)"));
    editCaptionOn(Label1[0], CaptionTrigger::DoubleClick);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Label2 = new QLabel(QStringLiteral("Replace With"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    editCaptionOn(Label2, CaptionTrigger::DoubleClick);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    const char* const directions[3] = {"Search Up File", "Search Down File", "Search All File"};
    for (int i = 0; i < 3; ++i) {
        optDirection[i] = new QRadioButton(this);
        optDirection[i]->setObjectName(QStringLiteral("optDirection(%1)").arg(i));
        editCaptionOn(optDirection[i], CaptionTrigger::DoubleClick);
        // Label1[0] is the pattern's caption, so direction labels sit one place further:
        // optDirection[2] goes with Label1[3].
        Label1[i + 1] = editor::boxLabel(QStringLiteral("Label1(%1)").arg(i + 1), QString::fromLatin1(directions[i]),
                                         optDirection[i], this);
    }
    optDirection[2]->setChecked(true);
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("&Quit"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmWildcards::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmWildcards::Command2_Click);
    cmdLanguageSelect = languageSelectButton(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1[0]);
    layout->addWidget(Text1);
    layout->addWidget(Label2);
    layout->addWidget(Text2);
    auto* options = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        options->addWidget(optDirection[i], i, 0);
        options->addWidget(Label1[i + 1], i, 1);
    }
    options->setColumnStretch(1, 1);
    layout->addLayout(options);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdLanguageSelect, 0, Qt::AlignBottom);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Text1->setMinimumWidth(fontMetrics().horizontalAdvance(Label1[0]->text()));
    applyCaptions(this);
}

// Direct children are enough, as Qt disables what lies inside them. Command2 is enabled after the
// loop, because it has to stay clickable to cancel the run.
void frmWildcards::setRunning(bool running) {
    running_ = running;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setEnabled(!running);
    Command2->setEnabled(true);
    Command2->setText(running ? QStringLiteral("&Cancel") : QStringLiteral("&Quit"));
}

void frmWildcards::tell(const QString& text, bool problem) {
    platform::prompts().message(text, platform::Buttons::Ok,
                                problem ? platform::Icon::Exclamation : platform::Icon::Information,
                                platform::programTitle());
}

void frmWildcards::Command1_Click() {
    if (running_)
        return;
    const QByteArray pattern = editor::programBytes(Text1);
    QPointer<platform::EditControl> editor = editors_.currentControl();
    // An empty pattern, no current window or an empty text ends the click without a message.
    if (pattern.isEmpty() || !editor || editor->TextLength() == 0)
        return;
    ProgramState& st = programState();
    const QByteArray replacement = editor::programBytes(Text2);
    int direction = 2;
    for (int i = 0; i < 3; ++i) {
        if (optDirection[i]->isChecked()) {
            direction = i;
            break;
        }
    }
    // The callback scrolls the window during the run, so the top line is noted here and set again
    // at the end.
    const int savedTop = editor->FirstVisibleLine();
    editor->GetSelection();
    const int caretLine = editor->StartLine();

    // Cleared first, or a cancel left from an earlier run would stop this one at its first
    // callback.
    st.toolCancelled = false;
    setRunning(true);
    editors_.setToolRunning(true);
    // The window follows the work at each breath of the event loop; a window closed meanwhile ends the run.
    auto lastBreath = platform::clock().monotonic();
    const PatternReplaceResult result =
        replacePatternInText(editor->Text(), pattern, replacement, direction, caretLine, [&](int line) {
            // The clock is asked only at line numbers divisible by 1024 (0, 1024, 2048), and
            // events run only when 10 ms have passed since the last time.
            if ((line & 1023) == 0 && platform::clock().monotonic() - lastBreath >= std::chrono::milliseconds(10)) {
                if (editor)
                    editor->SetFirstVisibleLine(line);
                platform::yieldEventsNow();
                lastBreath = platform::clock().monotonic();
            }
            // Tested at every call, not just after a yield; a closed window turns the pointer null
            // and stops the search as a cancel does.
            return editor && !programState().toolCancelled;
        });
    editors_.setToolRunning(false);

    QString problem;
    if (!result.cancelled && result.changedLines > 0) {
        const QString path = GetTempName(QStringLiteral("dnc")).trimmed();
        QString error;
        // Writing and loading happen inside the conditions, so their order matters: each step runs
        // only when those before it raised no problem.
        if (editor && editor->ReadOnly())
            problem = QStringLiteral("The editor window is locked: the text is unchanged.");
        else if (path.isEmpty())
            problem = QStringLiteral("No temporary file could be made for the result: the text is unchanged.");
        else if (!writeFile_(path, result.text, &error))
            problem = QStringLiteral("The result could not be written to ") + path + QStringLiteral(" (") + error +
                      QStringLiteral("): the text is unchanged.");
        else if (editor && editors_.currentControl() == editor && !editors_.loadWindowFromFile(false, path, &error))
            problem = QStringLiteral("The result could not be read back from ") + path + QStringLiteral(" (") + error +
                      QStringLiteral("): the text is unchanged.");
        // The file only carries the result over, so it is removed after a failure as well.
        if (!path.isEmpty()) {
            QFile::remove(path);
            forgetTempFile(path);
        }
    }
    if (editor)
        editor->SetFirstVisibleLine(savedTop);
    setRunning(false);

    // The problem comes first: the search itself succeeded then, and the last branch would report
    // changes that were not made.
    if (!problem.isEmpty())
        tell(problem, true);
    else if (result.cancelled)
        tell(QStringLiteral("Cancelled - Nothing Was Changed"));
    else if (result.changedLines == 0)
        tell(QStringLiteral("Nothing Matched"));
    else
        tell(QString::number(result.changedLines) + QStringLiteral(" Matched Entries Changed"));
}

// During a run this is called from the callback's yield. It raises the flag and returns; the
// dialog stays open, and the search ends at its next callback.
void frmWildcards::Command2_Click() {
    platform::yieldEventsNow();
    if (running_) {
        programState().toolCancelled = true;
        platform::yieldEventsNow();
        return;
    }
    // The base class by name, as this class's reject() would come straight back here.
    QDialog::reject();
}

// Esc follows the second button, so during a run it cancels and leaves the dialog open.
void frmWildcards::reject() {
    Command2_Click();
}

void frmWildcards::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

} // namespace lumvo
