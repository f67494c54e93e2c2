/*
 * Lets the operator pick a source machine on the left and a destination on the right, then writes
 * the source's settings over the destination's. A row change in either list runs List1_Click,
 * which enables the copy button only for two different rows and spells out the direction in
 * Label1. Command1_Click relies on that enabled state, asks for confirmation and gathers the
 * permitted keys into one SettingsBatch. The window stays open after a copy, so another can
 * follow; the second button closes it.
 */
#include "machines/ui/frmCopyDNC.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/modRegStuff.h"
#include "machines/MachineProfile.h"
#include "machines/ui/DialogButtons.h"
#include "platform/IniFile.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace lumvo {

frmCopyDNC::frmCopyDNC(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCopyDNC"));
    setWindowTitle(QStringLiteral("Copy And Paste DNC Settings"));
    useFixedDialogFrame(this);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Copy Settings"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(420);
    for (int i = 0; i < 2; ++i) {
        List1[i] = new QListWidget(this);
        List1[i]->setObjectName(QStringLiteral("List1(%1)").arg(i));
        List1[i]->setMinimumSize(200, 220);
        connect(List1[i], &QListWidget::currentRowChanged, this, &frmCopyDNC::List1_Click);
    }
    makeCommand1(this, Command1, QStringLiteral("Copy Settings"), QStringLiteral("Quit"),
                 [this](int i) { Command1_Click(i); });

    auto* lists = new QHBoxLayout;
    lists->addWidget(List1[0]);
    lists->addWidget(List1[1]);
    auto* buttons = bottomButtonRow(nullptr, {Command1[0], Command1[1]});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    for (int n = 1; n <= machineCount; ++n) {
        // Only machines stored as visible are offered: a missing Visible hides the machine here.
        const MachineSettings machine = MachineSettings::machine(n);
        if (machine.text(QStringLiteral("Visible"), QString()) != QLatin1String("-1"))
            continue;
        const QString alias = machine.text(QStringLiteral("Alias"));
        // Both lists get the same machines in the same order, which lets List1_Click compare plain
        // row numbers. The machine number travels as item data because rows shift when a machine
        // is hidden: with machine 2 hidden, row 1 is machine 3.
        for (QListWidget* list : List1) {
            auto* item = new QListWidgetItem(alias, list);
            item->setData(Qt::UserRole, n);
        }
    }
    for (QListWidget* list : List1)
        if (list->count())
            list->setCurrentRow(0);
    // With no visible machine no row is ever set and no signal arrives, so this call is what
    // disables the copy button and sets the prompt.
    List1_Click();
}

// The pattern is anchored at both ends, so only whole key names match: "Qty3" and "queue12" stay
// on the destination, while a key such as "Qty" without digits would be copied.
bool frmCopyDNC::staysOnDestination(const QString& key) {
    // The machine's identity and the state of its last transfers, recent files and send queue. The queue's
    // counts stay with its files: a count copied onto another queue would send a program many times.
    static const QRegularExpression runTimeKey(
        QStringLiteral("^(Alias|CommPort|lastfilesent|lastline|startLine|QueueRepeat|QueueType|Queue\\d+|Qty\\d+|"
                       "RecentSentFile\\d+|RecentReceiveFile\\d+|RecentFile\\d+)$"),
        QRegularExpression::CaseInsensitiveOption);
    return runTimeKey.match(key).hasMatch();
}

void frmCopyDNC::List1_Click() {
    const int left = List1[0]->currentRow();
    const int right = List1[1]->currentRow();
    const bool both = left >= 0 && right >= 0;
    Command1[0]->setEnabled(both && left != right);
    if (!both || left == right)
        Label1->setText(QStringLiteral("Copy Settings...Select The Other CNC"));
    else
        Label1->setText(QStringLiteral("Copy Settings From ") + List1[0]->currentItem()->text() +
                        QStringLiteral(" to ") + List1[1]->currentItem()->text());
}

void frmCopyDNC::Command1_Click(int index) {
    if (index != 0) {
        accept();
        return;
    }
    // An enabled button means that both lists have a current row and the rows differ, so the two
    // item pointers below are not null.
    if (!Command1[0]->isEnabled())
        return;
    const QListWidgetItem* from = List1[0]->currentItem();
    const QListWidgetItem* to = List1[1]->currentItem();
    const QString source = machineSectionName(from->data(Qt::UserRole).toInt());
    const QString destination = machineSectionName(to->data(Qt::UserRole).toInt());
    const QString question = QStringLiteral("Ok To Update ") + to->text() + QStringLiteral(" with settings from ") +
                             from->text() + QStringLiteral(" ?");
    if (platform::prompts().message(question, platform::Buttons::YesNo, platform::Icon::Question) !=
        platform::Answer::Yes)
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QPushButton* button : Command1)
        button->setEnabled(false);
    // Read directly, not through GetSettingX, so that long values are copied whole.
    const QString file = currentSettingsFile();
    QStringList done;
    SettingsBatch copy; // one replace of the file; a key refused on its own does not stop the copy
    // Only keys present in the source are visited, so a key that just the destination has keeps
    // its value. Key names are compared without case: if the source holds a key twice, the second
    // is skipped.
    for (const QString& key : platform::IniFile::keys(file, source)) {
        if (staysOnDestination(key) || done.contains(key, Qt::CaseInsensitive))
            continue;
        done << key;
        const std::optional<QString> value = platform::IniFile::read(file, source, key);
        copy.SaveSettingX(destination, key, value.value_or(QString()));
    }
    const bool written = copy.commit();
    for (QPushButton* button : Command1)
        button->setEnabled(true);
    // The loop above enabled both buttons regardless of the selection; this puts the rule for the
    // copy button back in force.
    List1_Click();
    QApplication::restoreOverrideCursor();
    if (!written)
        warnSettingsNotWritten();
}

void frmCopyDNC::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

} // namespace lumvo
