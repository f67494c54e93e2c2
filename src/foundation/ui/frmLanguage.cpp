/*
 * Runs the caption editor in two modes, one caption alone or a window caption with a list of
 * button captions. The opener calls one of the prepare methods, in window mode then offers the
 * buttons and their count, and only then shows the dialog, because showEvent fixes the size from
 * what was prepared. Whether Frame1 is hidden tells OK which mode is active. The text of Text1 is
 * only handed back through programState(), while button captions are stored and applied here.
 */
#include "foundation/ui/frmLanguage.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/modLanguage.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lumvo {

namespace {
// Sizes are kept in twips and divided by 15 with the remainder dropped: a box is 3090 / 15 = 206
// pixels wide, the one-caption window 1305 / 15 = 87 high.
constexpr int twipsPerPixel = 15;
constexpr int oneCaptionHeightTwips = 1305;
constexpr int windowHeightTwips = 1705;
constexpr int boxPitchTwips = 370;
constexpr int boxWidthTwips = 3090;
} // namespace

frmLanguage::frmLanguage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLanguage"));
    setWindowTitle(QStringLiteral("Enter Your Caption"));
    // The title bar gets no close button, in keeping with reject() doing nothing.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    Label1 = new QLabel(QStringLiteral("Enter Your Caption Here"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(boxWidthTwips / twipsPerPixel);
    Label1->setBuddy(Text1);
    Command1[0] = new QPushButton(QStringLiteral("Ok"), this);
    Command1[0]->setObjectName(QStringLiteral("Command1(0)"));
    Command1[0]->setDefault(true);
    Command1[1] = new QPushButton(QStringLiteral("Cancel"), this);
    Command1[1]->setObjectName(QStringLiteral("Command1(1)"));
    Command1[1]->setAutoDefault(false);
    Frame1 = new QGroupBox(QStringLiteral("Command Button Captions"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* boxes = new QGridLayout(Frame1);
    for (int i = 0; i < buttonBoxes; ++i) {
        Label2[i] = new QLabel(Frame1);
        Label2[i]->setObjectName(QStringLiteral("Label2(%1)").arg(i));
        QFont plain = Label2[i]->font();
        plain.setBold(false);
        Label2[i]->setFont(plain);
        Text2[i] = new QLineEdit(Frame1);
        Text2[i]->setObjectName(QStringLiteral("Text2(%1)").arg(i));
        Text2[i]->setMinimumWidth(boxWidthTwips / twipsPerPixel);
        // A place text that looks like markup is shown as typed instead of being rendered.
        Label2[i]->setTextFormat(Qt::PlainText);
        boxes->addWidget(Label2[i], i, 0);
        boxes->addWidget(Text2[i], i, 1);
    }
    boxes->setColumnStretch(1, 1);
    // The empty row under the last box takes the spare height, so the offered boxes stay together
    // at the top.
    boxes->setRowStretch(buttonBoxes, 1);

    auto* top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(Text1, 1, 0);
    top->addWidget(Command1[0], 1, 1);
    top->addWidget(Command1[1], 1, 2);
    top->setColumnStretch(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Frame1, 1);

    for (int i = 0; i < 2; ++i)
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    Text1->setFocus();
}

void frmLanguage::prepareOneCaption(const QString& caption) {
    Text1->setText(caption);
    Text1->selectAll();
    Frame1->hide();
    heightPixels_ = oneCaptionHeightTwips / twipsPerPixel;
}

// Call this before offerButton: it hides every box left from an earlier use and sets the count
// back to 0. The window's object name is kept in the frame's Tag, from which OK builds the storage
// section.
void frmLanguage::prepareWindow(QWidget* window, const QString& caption) {
    window_ = window;
    Text1->setText(caption);
    Text1->selectAll();
    Frame1->setProperty("Tag", window->objectName());
    Frame1->show();
    for (int i = 0; i < buttonBoxes; ++i) {
        Text2[i]->hide();
        Label2[i]->hide();
    }
    setOfferedCount(0);
}

void frmLanguage::offerButton(int index, const QString& key, const QString& caption, const QString& place) {
    // Buttons past the twelfth are dropped here without a message, so an opener may offer all it
    // finds.
    if (index < 0 || index >= buttonBoxes)
        return;
    Text2[index]->setText(caption);
    Text2[index]->setProperty("Tag", key);
    Text2[index]->show();
    Label2[index]->setText(place.isEmpty() ? QString() : place + QStringLiteral(" :"));
    Label2[index]->setVisible(!place.isEmpty());
    Text2[index]->setAccessibleName(place); // a screen reader names the box by its place too
}

void frmLanguage::setOfferedCount(int count) {
    // Adding up in twips before dividing loses less than one pixel in all: 3 buttons give 1705 + 3
    // * 370 = 2815, so 187 pixels.
    const int heightTwips = windowHeightTwips + count * boxPitchTwips;
    heightPixels_ = heightTwips / twipsPerPixel;
}

void frmLanguage::Command1_Click(int index) {
    ProgramState& state = programState();
    if (index != 0) {
        state.dialogResult.clear();
        // done() is called directly because reject() is overridden to do nothing and would leave
        // the dialog open.
        done(QDialog::Rejected);
        return;
    }
    state.dialogResult = Text1->text();
    if (!Frame1->isHidden()) {
        const QString section = QStringLiteral("Language-") + Frame1->property("Tag").toString();
        // Boxes that were not offered are hidden and may hold old text and keys, so they must be
        // skipped. isHidden() reads each box's own state, whether or not the dialog is on screen.
        for (QLineEdit* box : Text2) {
            if (box->isHidden())
                continue;
            const QString key = box->property("Tag").toString();
            SaveLanguageX(section, key, box->text());
            // window_ turns null if the edited window is destroyed; the caption is then still
            // stored, but no button is changed.
            if (window_)
                if (QAbstractButton* button = buttonByKey(window_, key))
                    button->setText(box->text());
        }
    }
    accept();
}

void frmLanguage::reject() {}

void frmLanguage::showEvent(QShowEvent* event) {
    // A fixed window, tall enough for every offered button; fonts may need more than the design height.
    layout()->activate();
    // The larger height wins: with 187 prepared and a hint of 210, the window is 210 high.
    const QSize hint = sizeHint();
    setFixedSize(hint.width(), std::max(hint.height(), heightPixels_));
    QDialog::showEvent(event);
}

} // namespace lumvo
