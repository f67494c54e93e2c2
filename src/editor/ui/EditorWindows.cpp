/*
 * Keeps the table of editor windows and carries out the file and edit commands on them. Slot, tab
 * and control share one index, and closing marks the slot and hides the tab instead of removing
 * either. The tab strip leads: a change of tab runs tabClicked, which sets currentWindow_, and the
 * commands then work on that window. Opening adds slot and tab with signals blocked, loads the
 * control and only then selects the tab. Slot 0 is special: countOpenWindows leaves it out, and it
 * comes back when no other window is left.
 */
#include "editor/ui/EditorWindows.h"

#include "editor/ui/EditorWindowHost.h"
#include "editor/ui/frmAskDeleteNulls.h"
#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/modText.h"
#include "machines/ExtensionFilter.h"
#include "machines/MachineProfile.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/ui/EditControl.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

namespace lumvo {

namespace {

const QString settingsSection = QStringLiteral("Settings");

platform::Answer ask(const QString& text, platform::Buttons buttons, platform::Icon icon) {
    return platform::prompts().message(text, buttons, icon, platform::programTitle());
}

// A window without a file of its own: its name is a placeholder ("Untitled2", "Merge1", "Compare1") or empty.
// Files are always held by their absolute path, so a name that is not one cannot be written as it stands.
bool isPlaceholder(const QString& filePath) {
    return filePath.isEmpty() || !QFileInfo(filePath).isAbsolute();
}

// The machine's "Description (*.EXT)|*.EXT|..." filter as the file dialog takes it: each description names its
// patterns, in both letter cases, since file names here are case-sensitive.
QString dialogFilter(const QString& storedFilter) {
    const QStringList parts = storedFilter.split(QLatin1Char('|'));
    QStringList entries;
    // The pieces come in pairs, description then pattern, and a last piece without a partner is
    // dropped. "Text (*.TXT)|*.TXT" becomes "Text (*.TXT *.txt)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        QString description = parts[i];
        // Qt reads the patterns from the parentheses, so a pair the description brings along is
        // cut before the new one is added.
        const int open = description.indexOf(QLatin1Char('('));
        if (open >= 0)
            description = description.left(open).trimmed();
        // "*" also matches names without a dot, which "*.*" does not.
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        else if (pattern.toLower() != pattern)
            pattern += QLatin1Char(' ') + pattern.toLower();
        entries << description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace

EditorWindows::EditorWindows(EditorWindowHost& host, QObject* parent) : QObject(parent), host_(host) {
    EditorSlot first;
    first.filePath = QStringLiteral("Untitled1");
    slots_ << first;
    if (platform::EditControl* editor = host_.editorControl(0)) {
        editor->SetTag(first.filePath);
        connectEvents(0, *editor);
    }
    connect(host_.tabStrip(), &QTabWidget::currentChanged, this, &EditorWindows::tabClicked);
}

EditorWindows::~EditorWindows() = default;

void EditorWindows::Form_Load() {
    currentWindow_ = 0;
    previousTab_ = 0;
    if (platform::EditControl* editor = txtTerm(0)) {
        // The first window keeps the font the load gave it; the colouring follows the settings read there.
        const ProgramState& st = programState();
        std::array<int, platform::NcBlockColouring::LetterCount> letters{};
        for (int i = 0; i < platform::NcBlockColouring::LetterCount; ++i)
            letters[size_t(i)] = st.blockColours.value(i + 1, 65280);
        editor->SetBlockColours(letters, int(leadingInteger(st.editorForeColor)));
        editor->SetHighlight(st.colourizeBlocks);
    }
}

// Gives a newly opened window the stored font, the first window's colours and the block colouring.
// Each font setting is applied on its own, so one that is empty or unusable leaves that property
// of the control as it was.
void EditorWindows::applyDisplaySettings(platform::EditControl& editor) const {
    const int size = integerPart(GetSettingX(settingsSection, QStringLiteral("FontSize"), QString())).toInt();
    if (size > 0)
        editor.SetFontSize(size);
    if (const auto bold = wholeTextTruth(GetSettingX(settingsSection, QStringLiteral("FontBold"), QString())))
        editor.SetFontBold(*bold);
    const QString name = GetSettingX(settingsSection, QStringLiteral("FontName"), QString());
    if (!name.isEmpty())
        editor.SetFontName(name);
    if (platform::EditControl* first = txtTerm(0); first && first != &editor) {
        editor.SetForeColor(first->ForeColor());
        editor.SetBackColor(first->BackColor());
    }
    const ProgramState& st = programState();
    std::array<int, platform::NcBlockColouring::LetterCount> letters{};
    for (int i = 0; i < platform::NcBlockColouring::LetterCount; ++i)
        letters[size_t(i)] = st.blockColours.value(i + 1, 65280);
    editor.SetBlockColours(letters, int(leadingInteger(st.editorForeColor)));
    // Colouring stays off in a window opened while a tool runs, whatever the setting says.
    editor.SetHighlight(st.colourizeBlocks && !toolRunning_);
}

// ---- the table ----

platform::EditControl* EditorWindows::txtTerm(int index) const {
    return host_.editorControl(index);
}

platform::ProgramText* EditorWindows::currentEditor() {
    return txtTerm(currentWindow_);
}

QString EditorWindows::currentFilePath() const {
    return slots_.value(currentWindow_).filePath;
}

QString EditorWindows::tabCaption(int index) const {
    return host_.tabStrip()->tabText(index);
}

QStringList EditorWindows::tabCaptions() const {
    QStringList captions;
    for (int i = 0; i < host_.tabStrip()->count(); ++i)
        captions << tabCaption(i);
    return captions;
}

int EditorWindows::addEditorWindowSlot() {
    QTabWidget* tabs = host_.tabStrip();
    // The number of tabs is the new index for both tables. This holds because this class hides
    // tabs and does not remove them, so the strip and slots_ stay equally long.
    const int n = tabs->count();
    slots_.resize(n + 1);
    // Adding a tab must not make it current yet: the window behind it is not there.
    const QSignalBlocker block(tabs);
    tabs->addTab(new QWidget, QString());
    return n;
}

// Returns false when no new window came up: the operator declined over NULs, the path is no file,
// the file was empty, or no control could be made. An empty path opens a blank "Untitled" window.
// A file that cannot be read into the control still returns true.
bool EditorWindows::openFileInNewWindow(const QString& path) {
    QString file = path;
    if (!file.isEmpty()) {
        // Comes before the size is read, because it may rewrite the file: one holding nothing but
        // NULs is left with zero bytes and then meets the question below.
        if (fileHasNullsSoCancel(file))
            return false;
        const QFileInfo info(file);
        if (!info.isFile())
            return false;
        if (info.size() == 0) {
            if (ask(QStringLiteral("The File ") + file + QStringLiteral(" Is Zero Length\nDo You Want To Delete It?"),
                    platform::Buttons::YesNo, platform::Icon::Question) == platform::Answer::Yes)
                QFile::remove(file);
            return false;
        }
        // The absolute path is what fileAlreadyOpen compares and what isPlaceholder tells a real
        // file by.
        file = info.absoluteFilePath();
    }

    const int n = addEditorWindowSlot();
    EditorSlot& slot = slots_[n];
    slot.filePath = file;
    platform::EditControl* editor = host_.loadEditorControl(n);
    if (!editor)
        return false;
    editor->widget()->hide();
    editor->SetTag(file);
    connectEvents(n, *editor);
    if (!file.isEmpty()) {
        QString error;
        // The window opens all the same; the operator is told why it is empty.
        if (!editor->LoadFromFile(file, &error))
            ask(QStringLiteral("The File ") + file + QStringLiteral(" Could Not Be Read\n") + error,
                platform::Buttons::Ok, platform::Icon::Exclamation);
    }
    applyDisplaySettings(*editor);

    QTabWidget* tabs = host_.tabStrip();
    // Tab n still has an empty caption here, so it does not count itself: beside "Untitled1" alone
    // the new window becomes "Untitled2". The name replaces the loaded path in slot and tag, so a
    // later save asks where to write instead of going back to the merge or compare file.
    auto placeholder = [&](const QString& stem) {
        const QString name = nextPlaceholderName(tabCaptions(), stem);
        tabs->setTabText(n, name);
        slots_[n].filePath = name;
        editor->SetTag(name);
    };
    if (file.isEmpty()) {
        placeholder(QStringLiteral("Untitled"));
    } else if (file.contains(QLatin1String("merge.$$$"))) {
        placeholder(QStringLiteral("Merge"));
        slots_[n].modified = true;
        slots_[n].isMerge = true;
    } else if (file.contains(QLatin1String("compare.$$$"))) {
        placeholder(QStringLiteral("Compare"));
        slots_[n].modified = true;
        slots_[n].isCompare = true;
    } else {
        tabs->setTabText(n, getFileNameFromPath(file));
    }
    tabs->setCurrentIndex(n); // the tab's click makes the window current
    editor->widget()->show();
    editor->widget()->raise();

    // The first file opened while the first window is empty takes its place on screen.
    platform::EditControl* first = txtTerm(0);
    // Slot 0 is not in the count, so 1 means the new window is the sole other one. A blank new
    // window leaves the first on the strip, and so does a first window that holds text.
    if (countOpenWindows() == 1 && first && first->TextLength() == 0 && !file.isEmpty()) {
        first->widget()->hide();
        tabs->setTabVisible(0, false);
    }
    if (!file.isEmpty() && !slots_[n].isMerge)
        host_.addRecentOpened(file);
    return true;
}

int EditorWindows::countOpenWindows() const {
    int count = 0;
    for (int i = 1; i < slots_.size(); ++i) {
        if (!slots_[i].closed)
            ++count;
    }
    return count;
}

// Searches from tab 1 and returns the tab count when none is visible, so the caller has to compare
// before using the result.
int EditorWindows::findFirstVisibleTab() const {
    QTabWidget* tabs = host_.tabStrip();
    int i = 1;
    while (i < tabs->count() && !tabs->isTabVisible(i))
        ++i;
    return i;
}

void EditorWindows::selectNextTab() {
    QTabWidget* tabs = host_.tabStrip();
    for (int i = currentWindow_ + 1; i < tabs->count(); ++i) {
        if (tabs->isTabVisible(i)) {
            tabs->setCurrentIndex(i);
            return;
        }
    }
    // Past the last tab the search wraps: with tabs 0 to 3 visible and 3 current, tab 1 comes
    // next, not 0.
    const int first = findFirstVisibleTab();
    if (first < tabs->count())
        tabs->setCurrentIndex(first);
}

void EditorWindows::fileAlreadyOpen(const QString& path) {
    // File names are case-sensitive here: only the same file finds its window.
    const QString wanted = QFileInfo(path).absoluteFilePath();
    // The search skips slot 0 and closed slots; a closed window keeps its path, so without the
    // closed test its hidden tab would be selected.
    for (int i = 1; i < slots_.size(); ++i) {
        if (!slots_[i].closed && slots_[i].filePath == wanted) {
            host_.tabStrip()->setCurrentIndex(i);
            return;
        }
    }
    openFileInNewWindow(path);
}

// Works as fileAlreadyOpen does, but a window already holding the file is loaded again from disk,
// and changes in it are replaced without a question.
void EditorWindows::fileAlreadyOpen2(const QString& path) {
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (int i = 1; i < slots_.size(); ++i) {
        if (!slots_[i].closed && slots_[i].filePath == wanted) {
            // The tab is selected first because loadCurrentFromFile works on the current window.
            host_.tabStrip()->setCurrentIndex(i);
            loadCurrentFromFile(wanted);
            return;
        }
    }
    openFileInNewWindow(path);
}

void EditorWindows::loadCurrentFromFile(const QString& path) {
    platform::EditControl* editor = currentControl();
    if (!editor)
        return;
    QString error;
    if (!editor->LoadFromFile(path, &error)) {
        ask(QStringLiteral("The File ") + path + QStringLiteral(" Could Not Be Read\n") + error, platform::Buttons::Ok,
            platform::Icon::Exclamation);
        return;
    }
    slots_[currentWindow_].modified = false;
    editor->widget()->raise();
}

void EditorWindows::reloadWindowsShowing(const QString& path) {
    const QString wanted = QFileInfo(path).absoluteFilePath();
    // Starts at slot 0 and goes on after a match, so several windows on one file are all
    // refreshed. Slots with an empty name are passed over before a path is built from it.
    for (int i = 0; i < slots_.size(); ++i) {
        if (slots_[i].closed || slots_[i].filePath.isEmpty() ||
            QFileInfo(slots_[i].filePath).absoluteFilePath() != wanted)
            continue;
        platform::EditControl* editor = txtTerm(i);
        QString error;
        if (editor && editor->LoadFromFile(path, &error))
            slots_[i].modified = false;
        else if (editor)
            ask(QStringLiteral("The File ") + path + QStringLiteral(" Could Not Be Read\n") + error,
                platform::Buttons::Ok, platform::Icon::Exclamation);
    }
}

void EditorWindows::openFileIntoWindow() {
    MainWindowLink* window = mainWindowLink();
    if (!window)
        return;
    const QString chosen = window->OpenCNCFile(QStringLiteral("*"), QStringLiteral("Open CNC File"));
    if (chosen.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    platform::yieldEventsNow();
    host_.showEditorArea();
    // Several chosen files arrive as one string cut by NULs, the folder first: the parts "/prog",
    // "A.nc" and "B.nc" open A.nc and B.nc from /prog. A single file arrives as a plain path.
    if (chosen.contains(QChar(0))) {
        const QStringList parts = chosen.split(QChar(0), Qt::SkipEmptyParts);
        const QString folder = AddDirSep(QString(parts.value(0)));
        for (int i = 1; i < parts.size(); ++i)
            fileAlreadyOpen(folder + parts[i]);
    } else {
        fileAlreadyOpen(chosen);
    }
    window->disableMenus(false);
    QApplication::restoreOverrideCursor();
}

// Returns true when the window is closed or already was, false when it stays because the operator
// cancelled or a save failed; closeAllWindows stops on false. The questions come first and the
// table changes after them, so a false result leaves slot, tab and control in place.
bool EditorWindows::closeMyFile() {
    // A copy, because hiding the tab further down makes the strip select another one, and
    // tabClicked then moves currentWindow_.
    const int c = currentWindow_;
    if (c < 0 || c >= slots_.size() || slots_[c].closed)
        return true;
    platform::EditControl* editor = txtTerm(c);
    platform::EditControl* first = txtTerm(0);
    // The first control's read-only state stands for the whole editor; while it is set, the window
    // closes without a question.
    const bool locked = first && first->ReadOnly();
    EditorSlot& slot = slots_[c];
    if (!locked && editor) {
        if (slot.isMerge) {
            const platform::Answer answer = ask(QStringLiteral("Do You Want To Save The Merged File?"),
                                                platform::Buttons::YesNoCancel, platform::Icon::Question);
            if (answer == platform::Answer::Cancel)
                return false;
            if (answer == platform::Answer::Yes) {
                // A cancelled Save As keeps the window, as Cancel does: the merge result is not thrown away.
                const QString path = askSaveAsName(slot.filePath, sendExtension(), false);
                if (path.isEmpty() || !writeWindowTo(*editor, path))
                    return false;
            }
        } else if (isModified(c)) {
            const QString name = slot.filePath.isEmpty() ? tabCaption(c) : slot.filePath;
            const platform::Answer answer = ask(QStringLiteral("The text in [") + name +
                                                    QStringLiteral("] has changed.\nDo you want to save the changes?"),
                                                platform::Buttons::YesNoCancel, platform::Icon::Question);
            if (answer == platform::Answer::Cancel)
                return false;
            if (answer == platform::Answer::Yes) {
                QString path = slot.filePath;
                if (isPlaceholder(path)) {
                    // A window without a file is asked for one; cancelling keeps the window and its text.
                    path = askSaveAsName(tabCaption(c), sendExtension(), true);
                    if (path.isEmpty())
                        return false;
                }
                if (!writeWindowTo(*editor, path))
                    return false;
            }
        }
    }

    QTabWidget* tabs = host_.tabStrip();
    // Set before the tab is hidden: the tab change runs tabClicked and its listeners at once, and
    // they then find this slot already closed.
    slots_[c].closed = true;
    if (c > 0) {
        host_.unloadEditorControl(c);
    } else if (first) {
        first->widget()->hide();
    }
    tabs->setTabVisible(c, false); // the strip shows another tab, whose click makes it current
    if (countOpenWindows() != 0)
        return true;

    // No window from 1 up is left: the first window is shown again. One that is still in use keeps its text;
    // a closed one comes back empty as "Untitled1".
    if (!first)
        return true;
    if (slots_[0].closed) {
        first->SetText({});
        first->SetTag(QString());
        tabs->setTabText(0, QStringLiteral("Untitled1"));
        // The fresh slot is open again but has an empty path, although its tab reads "Untitled1";
        // an empty path counts as a placeholder, so closing it with changes asks for a name.
        slots_[0] = EditorSlot{};
        host_.showNoFileCaption();
    }
    tabs->setTabVisible(0, true);
    first->widget()->show();
    first->widget()->raise();
    currentWindow_ = 0;
    previousTab_ = 0;
    tabs->setCurrentIndex(0);
    // A first window just emptied has neither name nor text and keeps the no-file caption set
    // above.
    if (!slots_[0].filePath.isEmpty() || first->TextLength() > 0)
        host_.setCaption(0);
    // Emitted here because the strip gives no signal when tab 0 is already current, and tabClicked
    // then does not run.
    emit currentWindowChanged(0);
    return true;
}

// Stops with false at the first window that stays; those closed before it remain closed. When the
// last other window goes, closeMyFile reopens slot 0 empty, but the loop is past it by then and
// does not ask again.
bool EditorWindows::closeAllWindows() {
    // Slot by slot, each window in use made current and closed with its question. What the tab strip shows
    // decides nothing: the first window's tab is hidden while files cover an empty first window, and a first
    // window with changes behind a hidden tab is shown and asked about all the same.
    QTabWidget* tabs = host_.tabStrip();
    for (int i = 0; i < slots_.size(); ++i) {
        if (slots_[i].closed)
            continue;
        if (!tabs->isTabVisible(i)) {
            if (!isModified(i))
                continue; // nothing to ask; it stays as it is should the operator cancel a later question
            tabs->setTabVisible(i, true);
        }
        tabs->setCurrentIndex(i);
        // Called directly because the strip gives no signal for a tab that is already current, and
        // closeMyFile works on currentWindow_.
        tabClicked(i);
        if (!closeMyFile())
            return false;
    }
    return true;
}

void EditorWindows::hideAllTextBoxes(bool hide, bool disable) {
    for (int i = 0; i < slots_.size(); ++i) {
        if (slots_[i].closed)
            continue;
        if (platform::EditControl* editor = txtTerm(i)) {
            // The windows lie on top of each other: only the current one is shown again.
            editor->widget()->setVisible(!hide && i == currentWindow_);
            editor->SetEnabled(!disable);
        }
    }
    host_.tabStrip()->setVisible(!hide);
    if (!hide) {
        if (platform::EditControl* editor = currentControl())
            editor->widget()->raise();
    }
}

void EditorWindows::tabClicked(int index) {
    if (index < 0 || index >= slots_.size())
        return;
    // Read before it is overwritten. A repeated call for the same tab has nothing to hide, and a
    // window that was just closed may have no control left to hide.
    const int previous = previousTab_;
    currentWindow_ = index;
    previousTab_ = index;
    if (previous != index) {
        if (platform::EditControl* old = txtTerm(previous))
            old->widget()->hide();
    }
    if (platform::EditControl* editor = txtTerm(index)) {
        editor->widget()->show();
        host_.setCaption(index);
        editor->widget()->raise();
        editor->widget()->setFocus();
    }
    emit currentWindowChanged(index);
}

// ---- saving ----

QString EditorWindows::sendExtension() const {
    return MachineSettings::current(MachineReader::FileDialog)
        .text(QStringLiteral("SendExtension1"), QStringLiteral("TXT"));
}

// Returns the path to write, or an empty string when the operator cancelled or refused to
// overwrite; the callers treat both as no save. With useExtension, "Untitled2" and "TXT" are
// proposed as "Untitled2.TXT".
QString EditorWindows::askSaveAsName(const QString& name, const QString& ext, bool useExtension) {
    platform::yieldEventsNow();
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save As ");
    request.filter = dialogFilter(buildExtensionFilter(ExtensionKind::Send));
    request.save = true;
    request.confirmOverwrite = false; // asked below, in the program's own words
    const QString proposal = useExtension ? name + QLatin1Char('.') + ext : name;
    const QFileInfo proposed(proposal);
    // A name with a full path opens the dialog in its own folder; a placeholder starts in the
    // machine's SendDirectory.
    if (proposed.isAbsolute()) {
        request.folder = proposed.absolutePath();
        request.fileName = proposed.fileName();
    } else {
        request.folder = MachineSettings::current(MachineReader::FileDialog).text(QStringLiteral("SendDirectory"));
        request.fileName = proposal;
    }
    const QStringList chosen = platform::prompts().chooseFiles(request);
    if (chosen.isEmpty())
        return {};
    const QString path = chosen.first();
    if (QFileInfo::exists(path) &&
        ask(QStringLiteral("The File ") + path + QStringLiteral(" Already Exists...\nDo You Want To Overwrite It...?"),
            platform::Buttons::YesNo, platform::Icon::Question) != platform::Answer::Yes)
        return {};
    return path;
}

bool EditorWindows::writeWindowTo(platform::EditControl& editor, const QString& path) {
    QString error;
    if (editor.SaveToFile(path, &error))
        return true;
    ask(QStringLiteral("The File ") + path + QStringLiteral(" Could Not Be Saved\n") + error, platform::Buttons::Ok,
        platform::Icon::Exclamation);
    return false;
}

bool EditorWindows::saveTextBox(const QString& file) {
    platform::EditControl* editor = currentControl();
    return editor && writeWindowTo(*editor, file);
}

// Saves by the kind of window: a merge result and a window without a file ask for a name and are
// bound to it, a window with a file is written back without a dialog, and the first window asks
// each time. From the point where the menus are disabled there is no early return, so they come
// back on at the end.
void EditorWindows::saveWindowToFile() {
    const int c = currentWindow_;
    platform::EditControl* editor = txtTerm(c);
    if (!editor || c >= slots_.size())
        return;
    if (editor->TextLength() == 0) {
        ask(QStringLiteral("Nothing In The File To Save"), platform::Buttons::Ok, platform::Icon::Information);
        return;
    }
    MainWindowLink* window = mainWindowLink();
    if (window)
        window->disableMenus(true);
    const QString ext = sendExtension();
    QTabWidget* tabs = host_.tabStrip();
    // Tag, slot and tab caption each hold the name and have to change together; the changed flag
    // is cleared along with them.
    auto bindTo = [&](const QString& path) {
        editor->SetTag(path);
        slots_[c].modified = false;
        slots_[c].filePath = path;
        tabs->setTabText(c, getFileNameFromPath(path));
        host_.setCaption(c);
    };
    EditorSlot& slot = slots_[c];
    // Tested first, because a name such as "Merge1" is a placeholder too and would take the next
    // branch.
    if (c >= 1 && slot.isMerge) {
        const QString path = askSaveAsName(slot.filePath, ext, true);
        if (!path.isEmpty() && writeWindowTo(*editor, path)) {
            // A saved merge result is an ordinary window from now on; it still counts as changed.
            const bool wasModified = slot.modified;
            bindTo(path);
            slots_[c].modified = wasModified;
            slots_[c].isMerge = false;
        }
    } else if (c >= 1 && (editor->Tag().contains(QLatin1String("Untitled")) || isPlaceholder(slot.filePath))) {
        const QString path = askSaveAsName(tabCaption(c), ext, false);
        if (!path.isEmpty() && writeWindowTo(*editor, path)) {
            bindTo(path);
            host_.addRecentOpened(path);
        }
    } else if (c >= 1) {
        if (!slot.closed && !editor->Tag().isEmpty() && saveTextBox(slot.filePath)) {
            slots_[c].modified = false;
            host_.setCaption(c);
        }
    } else {
        // The first window always asks where to write.
        const QString path = askSaveAsName(tabCaption(0), ext, false);
        if (!path.isEmpty() && writeWindowTo(*editor, path))
            bindTo(path);
    }
    if (window)
        window->disableMenus(false);
}

void EditorWindows::mnuSaveAs() {
    const int c = currentWindow_;
    platform::EditControl* editor = txtTerm(c);
    if (!editor || c >= slots_.size())
        return;
    if (editor->TextLength() == 0) {
        ask(QStringLiteral("Zero Length File"), platform::Buttons::Ok, platform::Icon::Critical);
        return;
    }
    const QString ext = sendExtension();
    if (slots_[c].filePath.isEmpty()) {
        const QString path = askSaveAsName(tabCaption(c), ext, true);
        if (!path.isEmpty())
            writeWindowTo(*editor, path);
        return;
    }
    const QString path = askSaveAsName(slots_[c].filePath, ext, false);
    if (path.isEmpty() || !writeWindowTo(*editor, path))
        return;
    slots_[c].filePath = path;
    host_.tabStrip()->setTabText(c, getFileNameFromPath(path));
    editor->SetTag(path);
    slots_[c].modified = false;
    host_.setCaption(c);
}

// ---- NUL characters ----

bool EditorWindows::fileHasNullsSoCancel(const QString& file) {
    // A result of true means the file is not to be opened. A WarnNulls value of 0, or one that is
    // no number, turns the check off; otherwise just the first 1000 bytes are looked at.
    bool ok = false;
    const double warn = GetSettingX(settingsSection, QStringLiteral("WarnNulls"), QStringLiteral("0")).toDouble(&ok);
    if (!ok || warn == 0)
        return false;
    if (!startHoldsNul(file))
        return false;
    // 0 gives up the opening, 1 strips the file first, and any other answer opens it as it is. A
    // failed strip is reported and the opening goes on with the old file.
    const int answer = frmAskDeleteNulls::ask(platform::prompts().owner());
    if (answer == 0)
        return true;
    if (answer == 1) {
        QString error;
        if (!stripNulsFromFile(file, &error))
            ask(error, platform::Buttons::Ok, platform::Icon::None);
    }
    return false;
}

// ---- edit commands ----

bool EditorWindows::isModified(int index) const {
    if (index < 0 || index >= slots_.size())
        return false;
    const platform::EditControl* editor = txtTerm(index);
    // Either flag is enough: the slot's is set by this class, for instance for a merge result, and
    // the control's is kept by the control.
    return slots_[index].modified || (editor && editor->Modified());
}

void EditorWindows::markModified() {
    if (currentWindow_ >= 0 && currentWindow_ < slots_.size())
        slots_[currentWindow_].modified = true;
}

void EditorWindows::markModifiedAt(int index) {
    if (index >= 0 && index < slots_.size() && !slots_[index].closed)
        slots_[index].modified = true;
}

void EditorWindows::mnuCutProc() {
    platform::EditControl* first = txtTerm(0);
    platform::EditControl* editor = currentControl();
    if (!editor || (first && first->ReadOnly()))
        return;
    editor->CutToClipboard();
    markModified();
}

void EditorWindows::mnuCopyProc() {
    if (platform::EditControl* editor = currentControl())
        editor->CopyToClipboard();
}

void EditorWindows::mnuPasteProc() {
    platform::EditControl* first = txtTerm(0);
    if (first && first->ReadOnly())
        return;
    QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText()) {
        ask(QStringLiteral("The Data On The ClipBoard Is Not Text"), platform::Buttons::Ok,
            platform::Icon::Information);
        return;
    }
    // With no usable current window the paste goes into the first control, without the changed
    // mark and the capitals step.
    if (currentWindow_ < 0 || currentWindow_ >= slots_.size() || slots_[currentWindow_].closed) {
        if (first)
            first->PasteFromClipboard();
        return;
    }
    markModified();
    // The clipboard itself is rewritten, so the capitals also reach whatever is pasted from it
    // later, and its other formats are gone.
    if (host_.capitalsOn())
        clipboard->setText(clipboard->text().toUpper());
    if (platform::EditControl* editor = currentControl())
        editor->PasteFromClipboard();
}

void EditorWindows::mnuPasteMenu() {
    // The key down of Ctrl+V sets the flag and the control pastes by itself; the first Paste
    // command that follows is swallowed and clears it, so the text does not go in twice.
    if (pasteKeySeen_) {
        pasteKeySeen_ = false;
        return;
    }
    mnuPasteProc();
}

void EditorWindows::mnuUndoProc() {
    platform::EditControl* editor = currentControl();
    if (!editor)
        return;
    editor->Undo();
    // If one step leaves the window empty while more can be undone, a second step is taken at
    // once, so the operator does not stop at the blank state.
    if (editor->TextLength() == 0 && editor->CanUndo())
        editor->Undo();
    // The slot flag is set anew, not added to: with nothing left to undo it goes back to
    // unchanged.
    slots_[currentWindow_].modified = editor->CanUndo() && editor->Modified();
}

void EditorWindows::mnuRedoProc() {
    platform::EditControl* editor = currentControl();
    if (!editor)
        return;
    editor->Redo();
    if (editor->TextLength() == 0 && editor->CanRedo())
        editor->Redo();
    // Tests CanUndo(), not CanRedo(): a step just redone can be undone again, and that is what
    // makes the text differ.
    slots_[currentWindow_].modified = editor->CanUndo() && editor->Modified();
}

bool EditorWindows::loadWindowFromFile(bool cancelled, const QString& path, QString* error) {
    if (cancelled)
        return true;
    platform::EditControl* editor = currentControl();
    if (!editor)
        return false;
    if (!editor->ReplaceWholeTextFromFile(path, error))
        return false;
    editor->SetFirstVisibleLine(1);
    editor->SetFirstVisiblePos(0);
    markModified();
    return true;
}

// ---- events ----

void EditorWindows::showStatus(const QString& text) const {
    if (MainWindowLink* window = mainWindowLink())
        window->statusbar(text);
}

void EditorWindows::UpdatePos(int index) {
    platform::EditControl* editor = txtTerm(index);
    if (!editor)
        return;
    if (editor->TextLength() <= 0) {
        showStatus(QStringLiteral("Ready"));
        return;
    }
    editor->GetSelection();
    showStatus(QStringLiteral("Block %1 of %2 Pos %3")
                   .arg(editor->StartLine())
                   .arg(editor->LineCount())
                   .arg(qint16(editor->StartPos())));
}

void EditorWindows::onVertScroll(int index) {
    if (toolRunning_ || programState().transferMode != -1)
        return;
    // The control reports the scroll while it paints; the status line, which lets events run, follows once
    // the paint is over, and a burst of scrolling shows only where it ended.
    if (scrollStatusPending_)
        return;
    scrollStatusPending_ = true;
    QTimer::singleShot(0, this, [this, index] {
        scrollStatusPending_ = false;
        platform::EditControl* editor = txtTerm(index);
        // Asked again because a tool or a transfer may have started since the scroll was reported;
        // the control is looked up again because its window may have been closed.
        if (editor && !toolRunning_ && programState().transferMode == -1)
            showStatus(QStringLiteral("Line %1 of %2").arg(editor->FirstVisibleLine()).arg(editor->LineCount()));
    });
}

void EditorWindows::setToolRunning(bool running) {
    toolRunning_ = running;
    if (platform::EditControl* editor = currentControl())
        editor->SetToolRunning(running);
}

// shift is compared as a whole: 1 is Shift alone and 2 is Ctrl alone, so Ctrl+Shift+C matches none
// of the branches.
void EditorWindows::onKeyUp(int index, int keyCode, int shift) {
    // Virtual-key codes: 45 Insert, 46 Delete.
    if (shift == 1 && keyCode == 45) {
        markModified();
    } else if (shift == 2 && keyCode == 'C') {
        mnuCopyProc();
    } else if (shift == 2 && keyCode == 'X') {
        mnuCutProc();
        markModified();
    } else if (keyCode == 46) {
        markModified();
    } else if (shift == 2 && (keyCode == 'Z' || keyCode == 'Y')) {
        // The control's own undo and redo keys: the window counts as changed as after the Undo command.
        if (platform::EditControl* editor = txtTerm(index))
            slots_[index].modified = editor->CanUndo() && editor->Modified();
    }
    UpdatePos(index);
    if (keyUpTail_)
        keyUpTail_(keyCode);
}

// The lambdas hold the index by value, which stays right because slots do not move. Key codes
// arrive by reference, so a handler can change what the control goes on to use.
void EditorWindows::connectEvents(int index, platform::EditControl& editor) {
    connect(&editor, &platform::EditControl::KeyDown, this, [this](int& keyCode, int shift) {
        if (shift == 2 && keyCode == 'V') {
            // The control pastes this key itself. The flag lives only while the key is handled, so that a
            // Paste command started by the same key does not paste a second time, and a later one does paste.
            pasteKeySeen_ = true;
            QTimer::singleShot(0, this, [this] { pasteKeySeen_ = false; });
        }
    });
    connect(&editor, &platform::EditControl::KeyPress, this, [this](int& keyAscii) {
        // Control characters other than the editing keys (Ctrl+C arrives as 3) change nothing.
        if (keyAscii >= 32 || keyAscii == 8 || keyAscii == 9 || keyAscii == 10 || keyAscii == 13)
            markModified();
        // Writing to the reference changes the typed character: 'g' (103) goes in as 'G' (71).
        if (host_.capitalsOn())
            keyAscii = CapitalsOnly(keyAscii);
    });
    connect(&editor, &platform::EditControl::KeyUp, this,
            [this, index](int& keyCode, int shift) { onKeyUp(index, keyCode, shift); });
    connect(&editor, &platform::EditControl::MouseUp, this, [this, index](int, int, int, int) { UpdatePos(index); });
    connect(&editor, &platform::EditControl::MouseDown, this, [this, &editor](int button, int, int x, int y) {
        if (button != 2 || !popupMenu_) // the right button
            return;
        // Pending events first (the click's own focus change), then the menu beside the mouse.
        for (int i = 0; i < 10; ++i)
            platform::yieldEventsNow();
        // A click at x 1500 gives 100, and the menu position is then set 25 pixels right of and
        // below that point.
        const QPoint at(x / 15, y / 15); // twips to pixels
        popupMenu_(editor.widget()->mapToGlobal(at) + QPoint(25, 25));
    });
    connect(&editor, &platform::EditControl::VertScroll, this, [this, index] { onVertScroll(index); });
    connect(&editor, &platform::EditControl::EditStateChanged, this, [this, index] {
        if (index == currentWindow_)
            emit editStateChanged();
    });
    connect(&editor, &platform::EditControl::GotFocus, this, [this] { host_.editorFocused(); });
}

} // namespace lumvo
