/*
 * Lets the user assemble a comma-separated list of character codes by double-clicking a table of
 * codes 0 to 127, with an optional repeat count. pickControlCodes() is the way in: it loads the
 * current list into Text1, runs the dialog and reads the answer from the shared
 * programState().dialogResult. Update and reject() both write that field before the dialog closes,
 * so a value left by an earlier dialog is not taken for an answer.
 */
#include "machines/ui/frmAltChars.h"

#include "foundation/ProgramState.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/modLanguage.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lumvo {

namespace {

const char* const controlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                      "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                      "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// Marks a cancelled dialog in dialogResult. An empty text cannot serve for this, because an empty
// list is a valid answer that clears the setting.
const QString cancelled = QStringLiteral("~");
constexpr int maxRepeat = 400;

QPushButton* colouredButton(const QString& caption, const QString& colour, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    // The QPushButton selector confines the colour to the button; a bare declaration would also be
    // inherited by its tooltip.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; }").arg(colour));
    button->setToolTip(tip);
    return button;
}

} // namespace

// Builds one table row from the number, padding and a name; code must not be negative, as it
// indexes controlNames below 32. The padding starts the names of one-digit and two-digit codes in
// the same column: 5 gives "5", four spaces and "ENQ", while 13 gives "13", three spaces and "CR".
QString frmAltChars::codeTableEntry(int code) {
    QString name;
    if (code < 32)
        name = QString::fromLatin1(controlNames[code]);
    else if (code == 32)
        name = QStringLiteral("SPACE");
    else
        name = QChar(code);
    return QString::number(code) + QString(code < 10 ? 4 : 3, QLatin1Char(' ')) + name;
}

frmAltChars::frmAltChars(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAltChars"));
    setWindowTitle(QStringLiteral("ASCII Character Equivalents"));
    // CustomizeWindowHint switches off the default title bar buttons, so only the hints named here
    // are requested.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("&Double Click To Add The CNC control Code"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setToolTip(QStringLiteral("List Of ASCII Control Codes.  Double Click To Add Control Codes"));
    QFont fixed(QStringLiteral("Courier New"), 9, QFont::Bold);
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFixedPitch(true);
    List1->setFont(fixed);
    Label1->setBuddy(List1);

    Label2[1] = new QLabel(QStringLiteral("How &many  do you want to send?"), this);
    Label2[1]->setObjectName(QStringLiteral("Label2(1)"));
    cmbSendNum = new QComboBox(this);
    cmbSendNum->setObjectName(QStringLiteral("cmbSendNum"));
    cmbSendNum->setToolTip(QStringLiteral("Select how many control codes you need to insert..."));
    Label2[1]->setBuddy(cmbSendNum);

    Label2[0] = new QLabel(QStringLiteral("The &current settings will become..."), this);
    Label2[0]->setObjectName(QStringLiteral("Label2(0)"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Label2[0]->setBuddy(Text1);

    Command2[0] = colouredButton(QStringLiteral("&Update"), QStringLiteral("#80ff80"),
                                 QStringLiteral("Insert These Characters To Your Settings..."), this);
    Command2[0]->setObjectName(QStringLiteral("Command2(0)"));
    Command2[0]->setDefault(true);
    Command2[0]->setAutoDefault(true);
    Command2[1] =
        colouredButton(QStringLiteral("&Cancel"), QStringLiteral("#ff8080"), QStringLiteral("Quit...."), this);
    Command2[1]->setObjectName(QStringLiteral("Command2(1)"));
    Command2[1]->setAutoDefault(false);

    cmdLanguageSelect = colouredButton(QString(), QStringLiteral("#80ff80"), QString(), this);
    cmdLanguageSelect->setObjectName(QStringLiteral("cmdLanguageSelect"));
    cmdLanguageSelect->setFixedSize(12, 12);
    cmdLanguageSelect->setAutoDefault(false);

    for (int code = 0; code <= 127; ++code) {
        auto* entry = new QListWidgetItem(codeTableEntry(code), List1);
        // The code travels with the row as data, so the double-click handler need not parse the
        // padded text.
        entry->setData(Qt::UserRole, code);
    }
    List1->setCurrentRow(0);
    // The entries run from 1 without gaps, which lets List1_DblClick take the count as the current
    // index plus 1.
    for (int n = 1; n <= maxRepeat; ++n)
        cmbSendNum->addItem(QString::number(n));
    cmbSendNum->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(List1, 1);
    auto* repeat = new QHBoxLayout;
    repeat->addWidget(Label2[1]);
    repeat->addWidget(cmbSendNum);
    layout->addLayout(repeat);
    layout->addWidget(Label2[0]);
    layout->addWidget(Text1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command2[0]);
    buttons->addWidget(Command2[1]);
    buttons->addWidget(cmdLanguageSelect);
    layout->addLayout(buttons);
    // The width is measured in the list's own font, so this must come after setFont().
    List1->setMinimumSize(List1->fontMetrics().horizontalAdvance(QStringLiteral("127   DEL____")) + 40, 240);
    applyLanguage(this); // before the size is fixed, so that translated captions fit
    enableCaptionEditing(this);
    setFixedSize(sizeHint());

    connect(List1, &QListWidget::itemDoubleClicked, this, &frmAltChars::List1_DblClick);
    connect(Command2[0], &QPushButton::clicked, this, &frmAltChars::Update_Click);
    connect(Command2[1], &QPushButton::clicked, this, &frmAltChars::Cancel_Click);

    // Centres the dialog on the primary screen, which needs the final size set above. With a free
    // area of 1920 by 1040 at the origin and a dialog of 300 by 500, the centres are (959, 519)
    // and (149, 249), so it moves to (810, 270).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Appends the chosen code to the end of Text1, wherever the cursor stands. A count of 1 adds the
// bare code; a higher one adds "#count,code". With "13" in the field, code 0 and a count of 3, the
// result is "13,#3,0".
void frmAltChars::List1_DblClick(QListWidgetItem* entry) {
    if (!entry)
        return;
    const int code = entry->data(Qt::UserRole).toInt();
    const int count = cmbSendNum->currentIndex() + 1;
    const QString item = count > 1
                             ? QStringLiteral("#") + QString::number(count) + QLatin1Char(',') + QString::number(code)
                             : QString::number(code);
    QString text = Text1->text();
    // Adds a separator only where one is missing, so a list that is empty or already ends in a
    // comma gets no extra one.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(',')))
        text += QLatin1Char(',');
    Text1->setText(text + item);
    // The repeat count applies to one insertion and falls back to 1 for the next.
    cmbSendNum->setCurrentIndex(0);
}

void frmAltChars::Update_Click() {
    QString list = Text1->text();
    // Drops a single trailing comma, so "13,10," is handed over as "13,10".
    if (list.endsWith(QLatin1Char(',')))
        list.chop(1);
    programState().dialogResult = list;
    accept();
}

void frmAltChars::Cancel_Click() {
    reject();
}

// Cancel, Escape and the close button all arrive here, so each leaves the marker instead of a
// list.
void frmAltChars::reject() {
    programState().dialogResult = cancelled;
    QDialog::reject();
}

// Blocks until the dialog closes. It returns nullopt on cancel, when the caller should keep its
// list, and otherwise the new list, which may be empty.
std::optional<QString> pickControlCodes(const QString& currentList, QWidget* parent) {
    frmAltChars picker(parent);
    picker.Text1->setText(currentList);
    picker.exec();
    const QString answer = programState().dialogResult;
    if (answer == cancelled)
        return std::nullopt;
    return answer;
}

void frmAltChars::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    // The base class still gets the key afterwards, as it handles Escape and Enter.
    QDialog::keyPressEvent(event);
}

} // namespace lumvo
