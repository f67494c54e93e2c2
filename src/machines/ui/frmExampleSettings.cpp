/*
 * Lists the presets found in the presets file and writes the chosen one into the current machine's
 * section of the settings. The constructor fills the list and selects the preset named like the
 * machine, if there is one. Command1_Click then copies the keys of presetKeys() in one batch, has
 * the PresetTarget reload, and closes the window. The listed name doubles as the section name when
 * the preset is read, so a preset's section and its alias have to be the same text.
 */
#include "machines/ui/frmExampleSettings.h"

#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/modRegStuff.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/DialogButtons.h"
#include "platform/EventYield.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

namespace {

// Every line that holds "Alias=" names a preset: the text after the line's first "=", as it stands.
QStringList presetNames(const QString& path) {
    // A file that cannot be opened gives an empty list, which in turn leaves the install button
    // disabled. Only the first "=" splits the line, so "Alias=Mill=A" yields "Mill=A".
    QStringList names;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.contains("Alias="))
            names << QString::fromUtf8(line.mid(line.indexOf('=') + 1));
    }
    return names;
}

} // namespace

const QStringList& frmExampleSettings::presetKeys() {
    // "Alias" is part of the set, so installing a preset also renames the machine. A key that is
    // not listed here is not installed, even when the preset holds it.
    static const QStringList keys{"Alias",
                                  "CharacterSet",
                                  "iParity",
                                  "iStopBits",
                                  "Handshaking",
                                  "DripFeedPacketSize",
                                  "iBaudrate",
                                  "iDataLength",
                                  "WaitForXON",
                                  "EOBSend",
                                  "HeaderSend",
                                  "TrailerSend",
                                  "HeaderReceive",
                                  "TrailerReceive",
                                  "Discard",
                                  "RemoveUnwantedStrings1",
                                  "WaitForBuffer",
                                  "RTSEnable",
                                  "DTREnable",
                                  "ReceiveHeaderSend",
                                  "ReceiveTrailerSend",
                                  "WaitAfterReceive",
                                  "WaitAfterSending",
                                  "LineDelay",
                                  "HeaderReceiveInc",
                                  "TrailerReceiveInc"};
    return keys;
}

QString frmExampleSettings::presetsPath() {
    // The program's own files carry its title in lower case ("lumvo.cfg").
    return AddDirSep(platform::programFolder()) + platform::programTitle().toLower() + QStringLiteral(".cfg");
}

frmExampleSettings::frmExampleSettings(PresetTarget* target, QWidget* parent)
    : QDialog(parent), target_(target), presetsPath_(presetsPath()) {
    setObjectName(QStringLiteral("frmExampleSettings"));
    setWindowTitle(QStringLiteral("Example CNC Settings"));
    useFixedDialogFrame(this);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Click To Insert CNC Setting..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    editCaptionOn(Label1, CaptionTrigger::DoubleClick);
    lstCNC = new QListWidget(this);
    lstCNC->setObjectName(QStringLiteral("lstCNC"));
    lstCNC->setSortingEnabled(true);
    lstCNC->setMinimumSize(280, 200);
    // Enter must not install: neither button is the default.
    makeCommand1(this, Command1, QStringLiteral("&Install"), QStringLiteral("&Cancel"),
                 [this](int i) { Command1_Click(i); });
    cmdLanguageSelect = languageSelectButton(this);

    auto* buttons = bottomButtonRow(cmdLanguageSelect, {Command1[0], Command1[1]});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lstCNC, 1);
    layout->addLayout(buttons);

    lstCNC->addItems(presetNames(presetsPath_));
    // The list sorts itself, so rows are searched in sorted order after the names are in. The
    // match ignores case, and without one the first row is chosen; an empty list skips this, since
    // it has no row to select.
    if (lstCNC->count()) {
        const QString machineName = target_ ? target_->machineNameText() : QString();
        int row = 0;
        for (int i = 0; i < lstCNC->count(); ++i)
            if (lstCNC->item(i)->text().compare(machineName, Qt::CaseInsensitive) == 0) {
                row = i;
                break;
            }
        lstCNC->setCurrentRow(row);
    }
    // Nothing to install without a preset.
    Command1[0]->setEnabled(lstCNC->count() > 0);
    // Takes off one wait cursor that an opener may have set while this window was being built; Qt
    // ignores the call when none is set.
    QApplication::restoreOverrideCursor();
    applyCaptions(this);
}

void frmExampleSettings::Command1_Click(int index) {
    // The second button always cancels, while the install button without a current row does
    // nothing and leaves the window open.
    if (index != 0 || !lstCNC->currentItem()) {
        if (index != 0)
            reject();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString name = lstCNC->currentItem()->text();
    const QString& section = programState().machineSection;
    SettingsBatch install; // one replace of the settings file for the whole preset
    for (const QString& key : presetKeys()) {
        // A key the preset lacks keeps the machine's value; writing it empty would replace every reader's
        // default with the empty text.
        if (!platform::IniFile::read(presetsPath_, name, key))
            continue;
        // The read above only settles whether the key exists; the value that is stored comes from
        // readIniFileValue.
        install.SaveSettingX(section, key, readIniFileValue(name, key, presetsPath_));
    }
    const bool written = install.commit();
    // The order matters: the reload has to follow the commit to see the new values, and the name
    // is set last so that the reload cannot overwrite it. Both also happen after a failed commit,
    // so the dialog then reloads whatever the settings hold.
    if (target_) {
        target_->reloadMachineSettings();
        target_->setMachineNameText(name);
    }
    // The wait cursor goes before the warning, so that the operator does not answer a message
    // under it. The window closes with accept() whether or not the write succeeded.
    QApplication::restoreOverrideCursor();
    if (!written)
        warnSettingsNotWritten();
    platform::yieldEventsNow();
    accept();
}

void frmExampleSettings::reject() {
    QApplication::restoreOverrideCursor();
    platform::yieldEventsNow();
    QDialog::reject();
}

} // namespace lumvo
