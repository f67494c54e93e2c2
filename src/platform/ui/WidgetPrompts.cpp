/*
 * Asks the user through Qt's modal dialogs and translates between their values and the program's
 * own types. Each method builds its dialog on owner(), waits for it to close and returns the
 * result; a cancelled choice comes back as an empty optional, list or string.
 * ScreenOrHeadlessPrompts decides once, when it is built, whether these dialogs or the headless
 * prompts are installed.
 */
#include "platform/ui/WidgetPrompts.h"

#include "platform/ProgramFolders.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace lumvo::platform {

// Needs the application object: before it exists the platform name is empty, which counts as a
// screen here.
bool hasScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// slot_ is declared after both prompts, so it is built once they exist and destroyed before them;
// the installed pointer never outlives its target.
ScreenOrHeadlessPrompts::ScreenOrHeadlessPrompts()
    : slot_(services().prompts,
            hasScreen() ? static_cast<Prompts*>(&widgetPrompts_) : static_cast<Prompts*>(&headlessPrompts_)) {}

Answer WidgetPrompts::message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                              int defaultButton) {
    QMessageBox box(owner());
    box.setWindowTitle(title.isEmpty() ? programTitle() : title);
    box.setText(text);
    switch (icon) {
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::None:
        break;
    }
    // Pairs each Qt button with the answer it stands for. The list serves three times: to show the
    // buttons, to pick the default by position and to translate the click.
    std::vector<std::pair<QMessageBox::StandardButton, Answer>> set;
    switch (buttons) {
    case Buttons::Ok:
        set = {{QMessageBox::Ok, Answer::Ok}};
        break;
    case Buttons::OkCancel:
        set = {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}};
        break;
    case Buttons::AbortRetryIgnore:
        set = {{QMessageBox::Abort, Answer::Abort},
               {QMessageBox::Retry, Answer::Retry},
               {QMessageBox::Ignore, Answer::Ignore}};
        break;
    case Buttons::YesNoCancel:
        set = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
        break;
    case Buttons::YesNo:
        set = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
        break;
    case Buttons::RetryCancel:
        set = {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
        break;
    }
    QMessageBox::StandardButtons all;
    for (const auto& b : set)
        all |= b.first;
    box.setStandardButtons(all);
    // defaultButton counts from 1 and is forced into the list: with Yes, No and Cancel, 2 gives
    // No, 0 gives Yes and 9 gives Cancel.
    const int index = std::clamp(defaultButton, 1, int(set.size())) - 1;
    box.setDefaultButton(set[size_t(index)].first);
    const int clicked = box.exec();
    for (const auto& b : set)
        if (clicked == b.first)
            return b.second;
    // Reached when exec returns something other than a button of the list.
    return closedAnswer(buttons);
}

// An empty text that was confirmed is an answer and comes back as an empty string; only a
// cancelled box gives nullopt.
std::optional<QString> WidgetPrompts::input(const QString& prompt, const QString& title, const QString& initial) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner(), title.isEmpty() ? programTitle() : title, prompt,
                                               QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

namespace {

// The detail list of the dialog's own (not the desktop's) file list: size, type and date as wide as they need,
// the name column taking the rest, so no size or date is cut while there is room.
void fitDetailColumns(QFileDialog& dialog) {
    // Qt's own name for the detail view inside its dialog. Where no such child exists the columns
    // stay as they are.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView* header = list->header();
    // A stretched last section would take the spare width meant for the name column.
    header->setStretchLastSection(false);
    for (int column = 0; column < header->count(); ++column)
        header->setSectionResizeMode(column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

// The dialog's folders without the program's own working files: the working folder (which lies in the program
// folder, a machine's default send and receive folder) and the temporary files it made elsewhere.
class WithoutWorkingFiles final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Runs for each row of the file system model; a rejected folder hides its contents too. With
    // another kind of source model every row passes.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        return !files || !isWorkingFile(files->filePath(files->index(row, 0, parent)));
    }
};

} // namespace

QStringList WidgetPrompts::chooseFiles(const FileDialogRequest& r) {
    // With a name the dialog opens in the folder with that name filled in: "/prog" and "A.nc" give
    // "/prog/A.nc". An absolute fileName overrides the folder.
    const QString start = r.fileName.isEmpty() ? r.folder : QDir(r.folder).filePath(r.fileName);
    QFileDialog dialog(owner(), r.title, start, r.filter);
    // The desktop's own dialog cannot leave files out: Qt's is used.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog does not take ownership of a proxy model by itself; the parent given here frees
    // it.
    dialog.setProxyModel(new WithoutWorkingFiles(&dialog));
    // Device files count as system entries, which the list leaves out unless QDir::System is set.
    if (r.devices)
        dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    if (r.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!r.confirmOverwrite)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setFileMode(r.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    // Comes after the proxy model is set, because the header takes its columns from the model.
    fitDetailColumns(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (r.multiple && !r.save)
        return chosen;
    // A save or a single choice yields one name at most; an empty name is treated like a cancelled
    // dialog.
    return chosen.isEmpty() || chosen.first().isEmpty() ? QStringList{} : QStringList{chosen.first()};
}

QString WidgetPrompts::chooseFolder(const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(owner(), title, start, QFileDialog::ShowDirsOnly);
}

// Red sits in the low byte: 0x0080FF opens the dialog with red 255, green 128 and blue 0, and the
// return line packs them the same way. The top eight bits of initial are ignored and come back as
// zero.
std::optional<std::uint32_t> WidgetPrompts::chooseColour(std::uint32_t initial, const QString& title) {
    const QColor start(int(initial & 0xff), int((initial >> 8) & 0xff), int((initial >> 16) & 0xff));
    const QColor chosen = QColorDialog::getColor(start, owner(), title);
    if (!chosen.isValid())
        return std::nullopt;
    return std::uint32_t(chosen.red()) | std::uint32_t(chosen.green()) << 8 | std::uint32_t(chosen.blue()) << 16;
}

std::optional<FontChoice> WidgetPrompts::chooseFont(const FontChoice& initial, const QString& title) {
    QFont start(initial.name);
    // Qt refuses a point size of zero or less, so such a choice keeps the default size.
    if (initial.size > 0)
        start.setPointSizeF(initial.size);
    start.setBold(initial.bold);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, owner(), title);
    if (!ok)
        return std::nullopt;
    return FontChoice{chosen.family(), chosen.pointSizeF(), chosen.bold()};
}

} // namespace lumvo::platform
