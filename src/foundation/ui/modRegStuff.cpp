/*
 * Tests whether settings can be stored by writing a random value and reading it back, and warns
 * when the two differ. chkCanWIni gets the value from ashem and leaves the warning to
 * warnSettingsNotWritten, which other code can also call directly.
 */
#include "foundation/ui/modRegStuff.h"

#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/frmTip.h"
#include "platform/Prompts.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>

namespace lumvo {

QString ashem() {
    // The string starts as all "a", and the loop skips indexes 11 and 24, so those two keep it.
    QString value(36, QLatin1Char('a'));
    for (int i = 0; i < value.size(); ++i)
        if (i != 11 && i != 24)
            value[i] = QLatin1Char(char('a' + QRandomGenerator::global()->bounded(26)));
    return value;
}

bool chkCanWIni(bool unattended) {
    const QString settings = QStringLiteral("Settings");
    // Old systems could not write large private-profile files reliably; there the test was skipped.
    const QString file = programState().settingsFile.isEmpty() ? TheIni() : programState().settingsFile;
    if (getWindowsMajorVersion() < 5 && QFileInfo(file).size() >= 60000)
        return true;
    const QString value = ashem();
    // A fresh value for each test keeps one left in the file by an earlier run from passing as a
    // successful write.
    SaveSettingX(settings, QStringLiteral("chkCanWrite"), value);
    if (GetSettingX(settings, QStringLiteral("chkCanWrite"), QString()) == value)
        return true;
    warnSettingsNotWritten(unattended);
    return false;
}

void warnSettingsNotWritten(bool unattended) {
    // Any setting other than "0" silences the warning, but chkCanWIni still returns false.
    if (GetSettingX(QStringLiteral("Settings"), QStringLiteral("WarnIniSettings"), QStringLiteral("0")) !=
        QLatin1String("0"))
        return;
    const QString caption = QStringLiteral("Can't Write To Settings File **Warning**");
    if (unattended) {
        platform::prompts().message(programState().settingsWarningText, platform::Buttons::Ok,
                                    platform::Icon::Exclamation, caption);
        return;
    }
    frmTip tip;
    tip.setWindowTitle(caption);
    tip.setTag(caption);
    tip.Text1->setPlainText(programState().settingsWarningText);
    tip.Command1->hide();
    tip.exec();
}

} // namespace lumvo
