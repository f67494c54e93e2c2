/*
 * Runs searches and replacements in whichever editor window is current at the click.
 * Command1_Click() first hands the options to that window's control, then does one search, one
 * replacement or the whole pass of replaceAll(). That pass lets events in while it works, so
 * running_ holds back clicks and text changes, and the last button only sets stopRequested_ for
 * the loop to see. Outside a pass, Quit and Esc end in unload(), which saves the place and deletes
 * the window.
 */
#include "editor/ui/frmFind.h"

#include "editor/ui/EditorDialogParts.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogKeys.h"
#include "machines/ui/CaptionEditing.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/ui/EditControl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace lumvo {

namespace {

// At 96 pixels to the inch one pixel is 1440 / 96 = 15 twips.
constexpr int TwipsPerPixel = 15;

} // namespace

frmFind::frmFind(EditorWindows& editors, QWidget* main) : QDialog(main), editors_(editors), main_(main) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("find..."));
    useFixedDialogFrame(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    setModal(false);

    const auto label = [this](int i, const char* caption) {
        Label1[i] = new QLabel(QString::fromLatin1(caption), this);
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        editCaptionOn(Label1[i], CaptionTrigger::DoubleClick);
    };
    label(0, "&Search Text");
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    Label1[0]->setBuddy(txtFind);
    label(1, "Rep&lace With");
    txtReplace = new QLineEdit(this);
    txtReplace->setObjectName(QStringLiteral("txtReplace"));
    Label1[1]->setBuddy(txtReplace);

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    const char* const checks[2] = {"&Whole Words Only", "&Case Insensitive"};
    for (int i = 0; i < 2; ++i) {
        // The boxes carry no text; their captions are labels further on in Label1. Check1[1] goes
        // with Label1[3], and optDirection[2] below with Label1[6].
        Check1[i] = new QCheckBox(Frame1);
        Check1[i]->setObjectName(QStringLiteral("Check1(%1)").arg(i));
        Label1[i + 2] = editor::boxLabel(QStringLiteral("Label1(%1)").arg(i + 2), QString::fromLatin1(checks[i]),
                                         Check1[i], Frame1);
    }
    // The box says insensitive while the control is told whether case matters, so setOptions()
    // passes the opposite.
    Check1[1]->setChecked(true);
    const char* const directions[3] = {"Search Up File", "Search Down File", "Search All File"};
    for (int i = 0; i < 3; ++i) {
        optDirection[i] = new QRadioButton(Frame1);
        optDirection[i]->setObjectName(QStringLiteral("optDirection(%1)").arg(i));
        editCaptionOn(optDirection[i], CaptionTrigger::DoubleClick);
        Label1[i + 4] = editor::boxLabel(QStringLiteral("Label1(%1)").arg(i + 4), QString::fromLatin1(directions[i]),
                                         optDirection[i], Frame1);
    }
    optDirection[1]->setChecked(true);

    const char* const captions[5] = {"Find Ne&xt", "&Replace", "Rep&lace All", "S&kip", "&Quit"};
    const char* const tips[5] = {"Find Next Word...", "Replace Word...", "Replace All Words...",
                                 "Skip This Replacement...", "Quit..."};
    for (int i = 0; i < 5; ++i) {
        Command1[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        Command1[i]->setToolTip(QString::fromLatin1(tips[i]));
        Command1[i]->setAutoDefault(false);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    Command1[0]->setDefault(true);
    Command1[0]->setEnabled(false);
    cmdLanguageSelect = languageSelectButton(this);

    // Search boxes at the top, options below them, the buttons in a column at the right.
    auto* options = new QGridLayout(Frame1);
    options->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        options->addWidget(Check1[i], i, 0);
        options->addWidget(Label1[i + 2], i, 1);
    }
    for (int i = 0; i < 3; ++i) {
        options->addWidget(optDirection[i], i, 2);
        options->addWidget(Label1[i + 4], i, 3);
    }
    options->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QStringLiteral("Whole Words Only")) + 12);
    auto* left = new QGridLayout;
    left->addWidget(Label1[0], 0, 0);
    left->addWidget(txtFind, 0, 1);
    left->addWidget(Label1[1], 1, 0);
    left->addWidget(txtReplace, 1, 1);
    left->addWidget(Frame1, 2, 0, 1, 2);
    left->setRowStretch(3, 1);
    left->addWidget(cmdLanguageSelect, 4, 0, Qt::AlignLeft | Qt::AlignBottom);
    txtFind->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 18);
    auto* right = new QVBoxLayout;
    for (QPushButton* button : Command1)
        right->addWidget(button);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    // The fixed size follows the layout's size hint, so the window grows or shrinks when setFace()
    // shows or hides widgets.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(txtFind, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The search box stays usable during Replace All; typing there must not wake the frozen
        // buttons. replaceAll() sets them when it ends.
        if (running_)
            return;
        for (int i = 0; i <= 3; ++i)
            Command1[i]->setEnabled(!text.isEmpty());
    });
    setFace(0);
    applyCaptions(this);
    programState().findWindowShown = true;
}

// Covers a window destroyed without unload(), for example together with its parent.
frmFind::~frmFind() {
    programState().findWindowShown = false;
}

// On a 1920 by 1080 screen at 0,0 a window 400 wide saved at 30000 twips asks for pixel 2000 and
// gets 1520, the last place where it fits.
QPoint frmFind::placeOnScreen(int leftTwips, int topTwips, QSize window, const QRect& screen) {
    // Kept whole on the screen: a place saved on a larger or another screen comes back to its nearest edge.
    const int maxLeft = std::max(screen.left(), screen.right() + 1 - window.width());
    // bottom() is the last row inside the rectangle, hence the + 1. With a window taller than the
    // screen, max() keeps the limits in the order std::clamp needs.
    const int maxTop = std::max(screen.top(), screen.bottom() + 1 - window.height());
    return {std::clamp(leftTwips / TwipsPerPixel, screen.left(), maxLeft),
            std::clamp(topTwips / TwipsPerPixel, screen.top(), maxTop)};
}

void frmFind::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show places the window: hideFindForm() shows it again after each message, and
    // it must stay where the operator moved it.
    if (!placed_) {
        placed_ = true;
        QScreen* screen = main_ && main_->screen() ? main_->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const QSize size = sizeHint().expandedTo(this->size());
        // Without a saved place the window is centred, in twips like a saved one: 400 pixels in an
        // area 1920 wide from 0 give 760 pixels, so 11400.
        const QString centreX = QString::number((area.left() + (area.width() - size.width()) / 2) * TwipsPerPixel);
        const QString centreY = QString::number((area.top() + (area.height() - size.height()) / 2) * TwipsPerPixel);
        const int left = GetSettingX(QStringLiteral("Settings"), QStringLiteral("FindX"), centreX).toInt();
        const int top = GetSettingX(QStringLiteral("Settings"), QStringLiteral("FindY"), centreY).toInt();
        move(placeOnScreen(left, top, size, area));
    }
    txtFind->setFocus();
}

// Asks for the box's own hidden state; isVisible() would also be false whenever the whole window
// is hidden.
bool frmFind::replaceFace() const {
    return !txtReplace->isHidden();
}

// Any mode but 1 is the find face. Replace stays visible in both, as clicking it is what switches
// to the other face.
void frmFind::setFace(int mode) {
    const bool replacing = mode == 1;
    for (QWidget* w : {static_cast<QWidget*>(txtReplace), static_cast<QWidget*>(Label1[1]),
                       static_cast<QWidget*>(Command1[3]), static_cast<QWidget*>(Command1[2])})
        w->setVisible(replacing);
}

void frmFind::prepare(const QString& searchText, int mode) {
    txtFind->setText(searchText);
    // Needed besides the textChanged handler, because setting the same text again, such as an
    // empty one in a new window, emits nothing.
    for (int i = 0; i <= 3; ++i)
        Command1[i]->setEnabled(!searchText.isEmpty());
    txtFind->selectAll();
    setWindowTitle(mode == 1 ? QStringLiteral("find and replace...") : QStringLiteral("find..."));
    setFace(mode);
}

// Repeated at each click, since another control may be current by now. The option's index is the
// direction: 0 up, 1 down, 2 whole file.
void frmFind::setOptions() {
    platform::EditControl* editor = editors_.currentControl();
    if (!editor)
        return;
    for (int i = 0; i < 3; ++i) {
        if (optDirection[i]->isChecked()) {
            editor->SetSearchDirection(i);
            break;
        }
    }
    editor->SetSearchMatchCase(!Check1[1]->isChecked());
    editor->SetSearchWholeWords(Check1[0]->isChecked());
}

bool frmFind::findNext() {
    platform::EditControl* editor = editors_.currentControl();
    if (!editor)
        return false;
    editor->SetSearchFindString(txtFind->text());
    if (!editor->CanFindNext() || !editor->Find())
        return false;
    editor->GetSelection();
    editor->SetFirstVisibleLine(editor->StartLine());
    return true;
}

// A window that stays on top could cover the message, so it hides first, and the yield lets that
// take effect. show() runs showEvent(), which returns the focus to the search box.
void frmFind::hideFindForm(const QString& message) {
    hide();
    platform::yieldEventsNow();
    platform::prompts().message(message, platform::Buttons::Ok, platform::Icon::Information, platform::programTitle());
    show();
    platform::yieldEventsNow();
}

// During Replace All a click arrives from inside the loop's own yield, so it may only leave a
// request and return.
void frmFind::Command1_Click(int index) {
    if (running_) {
        if (index == 4) // Stop: the pass ends before its next replacement
            stopRequested_ = true;
        return;
    }
    setOptions();
    switch (index) {
    case 0:
    // Skip is the same search as Find Next: it moves on without replacing.
    case 3:
        if (!findNext())
            hideFindForm(QStringLiteral("Search text is not found..."));
        break;
    case 1:
        // In the find face the first click only brings up the replacement box and replaces
        // nothing.
        if (!replaceFace()) {
            setWindowTitle(QStringLiteral("Find & Replace"));
            setFace(1);
            break;
        }
        if (platform::EditControl* editor = editors_.currentControl()) {
            editor->SetSearchFindString(txtFind->text());
            editor->SetSearchReplaceString(txtReplace->text());
            if (editor->Replace())
                editors_.markModified();
        }
        if (!findNext())
            hideFindForm(QStringLiteral("Replace text is not found..."));
        break;
    case 2:
        replaceAll();
        break;
    case 4:
        unload();
        break;
    default:
        break;
    }
}

void frmFind::replaceAll() {
    // The yield in the loop can let this editor window be closed; the pointer then turns null and
    // is tested before further use.
    QPointer<platform::EditControl> editor = editors_.currentControl();
    if (!editor)
        return;
    // Kept from the start, as another tab may be current when the text is marked modified.
    const int window = editors_.currentWindow();
    running_ = true;
    stopRequested_ = false;
    Command1[4]->setText(QStringLiteral("&Stop"));
    QWidget* const frozen[] = {Command1[0], Command1[1], Command1[2], Command1[3], Check1[0],       Check1[1],
                               Label1[2],   Label1[3],   Label1[4],   Label1[5],   optDirection[0], optDirection[1]};
    for (QWidget* w : frozen)
        w->setEnabled(false);
    editors_.setToolRunning(true);
    editor->SetToolRunning(true);

    editor->SetSearchFindString(txtFind->text());
    editor->SetSearchReplaceString(txtReplace->text());
    int count = 0;
    // The window shows the result at the end: repainting a large program between replacements would cost
    // more than the replacements.
    editor->widget()->setUpdatesEnabled(false);
    editor->SetSearchScrolls(false);
    // Everything up to EndUndoAction() is one undo step, so the loop has no return that would skip
    // it.
    editor->BeginUndoAction();
    editor->SetSearchHoldsSelection(true);
    // Replacements go in runs of a few hundred, each far shorter than the time between two yields.
    constexpr int Run = 512;
    while (editor && !stopRequested_) {
        // 1200 matches may come as 512, 512 and 176; the fourth call returns 0 and ends the pass.
        const int made = editor->ReplaceSome(Run);
        if (made == 0)
            break;
        count += made;
        // Stop and a closed window reach the loop only here. The selection is released while
        // events run and held again if the editor is still there.
        if (platform::yieldDue()) {
            editor->SetSearchHoldsSelection(false);
            platform::yieldEventsNow();
            if (editor)
                editor->SetSearchHoldsSelection(true);
        }
    }
    if (editor) {
        editor->SetSearchHoldsSelection(false);
        editor->EndUndoAction();
        editor->SetSearchScrolls(true);
        editor->widget()->setUpdatesEnabled(true);
        editor->SetToolRunning(false);
        if (count > 0)
            editors_.markModifiedAt(window);
    }
    // Outside the test above, because this must end even when the window worked on is gone.
    editors_.setToolRunning(false);

    Command1[4]->setText(QStringLiteral("&Quit"));
    for (QWidget* w : frozen)
        w->setEnabled(true);
    // The loop above enabled all four buttons, but the search text may have been emptied during
    // the pass.
    const bool hasText = !txtFind->text().isEmpty();
    for (int i = 0; i <= 3; ++i)
        Command1[i]->setEnabled(hasText);
    // Cleared before the message, since hideFindForm() handles events and clicks must act normally
    // by then.
    running_ = false;
    hideFindForm(count == 0   ? QStringLiteral("No occurrences were replaced...")
                 : count == 1 ? QStringLiteral("1 occurrence replaced...")
                              : QString::number(count) + QStringLiteral(" occurrences replaced..."));
}

void frmFind::unload() {
    if (platform::EditControl* editor = editors_.currentControl())
        editor->widget()->setFocus();
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("FindX"), QString::number(x() * TwipsPerPixel));
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("FindY"), QString::number(y() * TwipsPerPixel));
    programState().findWindowShown = false;
    hide();
    // Deferred, because a click or key press of this window is still being handled.
    deleteLater();
}

void frmFind::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

// QDialog::reject() would only hide the window, without saving its place or deleting it. The close
// box arrives here too.
void frmFind::reject() {
    Command1_Click(4);
}

} // namespace lumvo
