// The main window's load, where the program initialises itself, and its shutdown.
//
// Mended against the program's old shutdown on purpose:
// - the editor windows are asked first, before the port is closed or anything is written, and Cancel at any
//   save prompt cancels the whole shutdown;
// - only the temporary files this run made are deleted (other instances' live files stay);
// - Visible is written for every machine;
// - the node monitor is asked to close through its local socket, never by finding a window by its title.
#include "app/TerminalStartup.h"
#include "app/TerminalMachineLists.h"

#include "app/TwipsPlacement.h"
#include "app/frmTerminal.h"

#include "app/CompanionPrograms.h"
#include "app/LineLamps.h"
#include "app/TerminalLayout.h"
#include "app/WindowCloser.h"
#include "app/frmPercent.h"
#include "app/frmProperties.h"
#include "app/frmVisibleCNC.h"
#include "foundation/ProgramState.h"
#include "foundation/ReceptionMark.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/modText.h"
#include "foundation/ui/ProgressBox.h"
#include "foundation/ui/modLanguage.h"
#include "foundation/ui/modRegStuff.h"
#include "machines/MachineProfile.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/Presence.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "platform/TitledWindows.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

#include <limits>

namespace lumvo {

namespace {

const QString settingsSection = QStringLiteral("Settings");

QString setting(const QString& key, const QString& defaultValue) {
    return GetSettingX(settingsSection, key, defaultValue);
}

void saveSetting(const QString& key, const QString& value) {
    SaveSettingX(settingsSection, key, value);
}

// A stored number read the way a conversion to a whole number reads it: nullopt when the text is no number.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return qRound(value);
}

QColor storedColour(int value) {
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// A font key that reads empty is written with its default and read again.
QString fontSetting(const QString& key, const QString& defaultValue) {
    QString value = setting(key, QString());
    if (value.isEmpty()) {
        saveSetting(key, defaultValue);
        value = setting(key, QString());
    }
    // A settings file that cannot be written still gives the default.
    return value.isEmpty() ? defaultValue : value;
}

} // namespace

TerminalStartup::TerminalStartup(frmTerminal& window, StartupLinks links) : window_(window), links_(std::move(links)) {}

// ---- load ----

void TerminalStartup::Form_Load() {
    ProgramState& st = programState();
    st.passwordFile = getSystemFolder() + QStringLiteral("lumvosettings.ini");
    st.keepAlive = 1;
    st.findWindowShown = false;
    platform::setProgramTitle(QStringLiteral("Lumvo"));

    window_.setIconLocation();

    // Nothing to send from the editor yet.
    window_.setButtonEnabled(window_.controls().btnToolBar.value(1), false);
    window_.setItemEnabled(window_.controls().menuItems.value(QStringLiteral("mnuSendWindow1")),
                           window_.controls().btnToolBar.value(1)->isEnabled());
    window_.setItemEnabled(window_.controls().menuItems.value(QStringLiteral("mnuSendWindow2")),
                           window_.controls().menuItems.value(QStringLiteral("mnuSendWindow1"))->isEnabled());

    // The FTP program is found beside this one.
    const bool ftp = QFileInfo(platform::executableFolder() + QStringLiteral("/lumvo-ftp")).isFile();
    window_.controls().menuItems.value(QStringLiteral("mnuFTP"))->setEnabled(ftp);
    window_.setItemEnabled(window_.controls().menuItems.value(QStringLiteral("mnuFTPReceive")), ftp);
    // The shop database program is an outside program in the program folder.
    window_.setItemEnabled(window_.controls().menuItems.value(QStringLiteral("mnuDatabse")),
                           QFileInfo(databaseProgram()).isFile());

    st.transferMode = -1;
    window_.statusbar(QStringLiteral("Ready"));

    // No key of the settings file is read before its path is set.
    st.settingsFile = TheIni();
    st.languageFile = TheLanguageIni();
    // What the load stores (the first run sets up every machine) reaches the file in one replace at its end.
    SettingsHold settingsWrites;
    SaveSettingX(QStringLiteral("Storage"), QStringLiteral("UpdateStorage"), QStringLiteral("1"));

    migrateTransferModes();
    loadMachineList();
    if (setting(QStringLiteral("RunBefore"), QString()).isEmpty())
        firstTimeSetup();

    // Fonts of the first editor window and the debug box.
    const QString fontName = fontSetting(QStringLiteral("FontName"), QStringLiteral("Courier New"));
    const int fontSize = integerPart(fontSetting(QStringLiteral("FontSize"), QStringLiteral("10"))).toInt();
    const bool fontBold =
        wholeTextTruth(fontSetting(QStringLiteral("FontBold"), QStringLiteral("True"))).value_or(true);
    platform::EditControl* editor = window_.controls().txtTerm.value(0);
    editor->SetFontName(fontName);
    if (fontSize > 0)
        editor->SetFontSize(fontSize);
    editor->SetFontBold(fontBold);
    editor->SetHighlight(true);
    QFont terminalFont(fontName);
    if (fontSize > 0)
        terminalFont.setPointSize(fontSize);
    terminalFont.setBold(fontBold);
    window_.controls().textboxTerm->setFont(terminalFont);
    window_.controls().textboxTerm->clear();
    window_.controls().textboxTerm->hide();

    st.useLanguageSupport = int(leadingInteger(setting(QStringLiteral("UseLanguageSupport"), QStringLiteral("0"))));
    window_.setItemEnabled(window_.controls().menuItems.value(QStringLiteral("mnuLanguage")),
                           st.useLanguageSupport > 0);

    // Machine 1 is current until the visible list picks the first shown machine.
    if (window_.controls().cmbCNC->count() > 0) {
        if (window_.controls().cmbCNC->currentIndex() == 0)
            window_.clickCNC_COMBO();
        else
            window_.controls().cmbCNC->setCurrentIndex(0);
    }

    // Colours.
    st.editorBackColor = setting(QStringLiteral("mainTextBackColor"), QStringLiteral("0"));
    st.terminalBackColor = setting(QStringLiteral("mainTerminalBackColor"), QStringLiteral("12632256"));
    st.editorForeColor = setting(QStringLiteral("mainTextForeColor"), QStringLiteral("65280"));
    st.terminalForeColor = setting(QStringLiteral("mainTerminalForeColor"), QStringLiteral("12582912"));
    if (const auto back = wholeNumber(st.editorBackColor))
        editor->SetBackColor(*back);
    if (const auto fore = wholeNumber(st.editorForeColor))
        editor->SetForeColor(*fore);
    QPalette terminal = window_.controls().textboxTerm->palette();
    if (const auto back = wholeNumber(st.terminalBackColor))
        terminal.setColor(QPalette::Base, storedColour(*back));
    if (const auto fore = wholeNumber(st.terminalForeColor))
        terminal.setColor(QPalette::Text, storedColour(*fore));
    window_.controls().textboxTerm->setPalette(terminal);
    st.blockColours = QVector<int>(27, 0);
    for (int i = 1; i <= 26; ++i)
        st.blockColours[i] =
            wholeNumber(setting(QStringLiteral("Colour%1").arg(i), QStringLiteral("65280"))).value_or(0);
    const QString colourize = setting(QStringLiteral("ColourizeBlocks"), QStringLiteral("False"));
    st.colourizeBlocks = wholeTextTruth(colourize).value_or(false);
    st.padLeftMargin = setting(QStringLiteral("PadLeftMargin"), QStringLiteral("0"));
    window_.controls()
        .menuItems.value(QStringLiteral("mnuCapitalise2"))
        ->setChecked(wholeTextTruth(setting(QStringLiteral("capitalise"), QStringLiteral("0"))).value_or(false));

    // Window size and state: a window minimised at the last exit opens at its design size.
    const QString formState = setting(QStringLiteral("FormState"), QStringLiteral("-1"));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    if (formState == QLatin1String("-1")) {
        window_.resize(screenSize.width() - layout::toPixels(340), screenSize.height() - layout::toPixels(340));
    } else if (leadingInteger(formState) == 2) {
        window_.setWindowState(Qt::WindowMaximized);
    } else if (leadingInteger(formState) == 1) {
        window_.resize(layout::toPixels(9900), layout::toPixels(7500));
    } else {
        const int width = wholeNumber(setting(QStringLiteral("FormW"), QStringLiteral("9900"))).value_or(15465);
        const int height = wholeNumber(setting(QStringLiteral("FormH"), QStringLiteral("7500"))).value_or(7755);
        window_.resize(layout::toPixels(width), layout::toPixels(height));
    }

    st.dncStatusStyle = setting(QStringLiteral("DNCStatus"), QStringLiteral("2"));
    st.showCncStatus = setting(QStringLiteral("ShowCNCStatus"), QStringLiteral("1"));
    st.showBreakoutLights = setting(QStringLiteral("ShowBreakoutLights"), QStringLiteral("1"));
    st.folderBrowserType = wholeNumber(setting(QStringLiteral("shellDialogType"), QStringLiteral("0"))).value_or(0);

    // Only the name is kept for the next reception; the file itself goes at once.
    st.receiveTempFile = GetTempName(QStringLiteral("dnc")).trimmed();
    if (!st.receiveTempFile.isEmpty() && QFileInfo::exists(st.receiveTempFile))
        QFile::remove(st.receiveTempFile);

    if (screenSize.width() > 640) {
        const bool showLamps = leadingInteger(st.showBreakoutLights) > 0;
        for (int i = 0; i < 8; ++i)
            window_.controls().lamps->lamp(i)->setVisible(showLamps);
    } else {
        for (int i = 0; window_.controls().btnToolBar.value(i); ++i) {
            for (QToolButton* button :
                 {window_.controls().btnToolBar.value(i), window_.controls().btnToolBar2.value(i)}) {
                const layout::Rect r = layout::placeOf(button);
                layout::setTwips(button, r.left, r.top, r.width - 20, r.height);
            }
        }
        const layout::Rect tab = layout::placeOf(window_.controls().SSTab2);
        layout::setTwips(window_.controls().SSTab2, tab.left, tab.top,
                         layout::placeOf(window_.controls().btnToolBar.value(0)).width + 90, tab.height);
    }

    for (int i = 0; i <= 4; ++i)
        window_.controls().menuItems.value(QStringLiteral("mnuDebug(%1)").arg(i))->setChecked(i == 1);
    st.debugDisplayMode = 1;
    st.intelliCodeFileName = setting(QStringLiteral("intelliCodeFile"), QStringLiteral("fanuc.itc"));

    applyButtonLanguage();
    applyMenuLanguage();

    window_.setWindowTitle(platform::programTitle());

    seedVisibleCNC(window_.controls());
    if (window_.controls().cmbCNCVisible->count() > 0)
        window_.controls().cmbCNCVisible->setCurrentIndex(0);

    // Editor lock, file locking and the printed page's header and footer heights.
    editor->SetReadOnly(wholeTextTruth(setting(QStringLiteral("lockeditor"), QStringLiteral("0"))).value_or(false));
    st.lockFiles = setting(QStringLiteral("LockFiles"), QStringLiteral("0")) == QLatin1String("0") ? -1 : 0;
    const qint64 header = leadingInteger(setting(QStringLiteral("PadHeader"), QStringLiteral("99"))) + 1;
    const qint64 footer = leadingInteger(setting(QStringLiteral("PadTrailer"), QStringLiteral("99"))) + 1;
    const auto fits = [](qint64 v) {
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    };
    st.pageHeaderFooter[0] = fits(header) && fits(footer) ? int(header) : 100;
    st.pageHeaderFooter[1] = fits(header) && fits(footer) ? int(footer) : 100;

    if (!settingsWrites.commit())
        warnSettingsNotWritten(links_.unattended);
    loaded_ = true;
    // From now on the window's close runs the shutdown.
    window_.setCloseSteps([this] { return Form_QueryUnload() && Form_Unload(); });
    nameLeftReceptions();
}

void TerminalStartup::nameLeftReceptions() {
    // What a reception cut off by the end of the program (a kill, a power cut) left may hold a program: it is
    // named once, and never deleted.
    const QList<LeftReception> left = takeLeftReceptions();
    if (left.isEmpty())
        return;
    window_.statusbar(QStringLiteral("A cut-off reception is kept in ") + left.first().file);
    platform::prompts().message(leftReceptionsText(left), platform::Buttons::Ok, platform::Icon::Exclamation,
                                platform::programTitle());
}

void TerminalStartup::migrateTransferModes() {
    if (!setting(QStringLiteral("UpdateDataSendMode"), QString()).isEmpty())
        return;
    // The load holds its writes: the marker and the conversions reach the file in the same replace or not at
    // all, so no later start can add 3 a second time.
    SaveSettingX(settingsSection, QStringLiteral("UpdateDataSendMode"),
                 platform::clock().wallNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    for (int n = 1; n <= machineCount; ++n) {
        const QString section = machineSectionName(n);
        const MachineSettings machine(section);
        const QString mode = machine.text(QStringLiteral("DripFeedPacketSize"), QStringLiteral("0"));
        // An empty value names no mode: it stays as it is.
        if (mode == QLatin1String("0") || mode.isEmpty())
            continue;
        SaveSettingX(section, QStringLiteral("DripFeedPacketSize"),
                     QString::number(machine.number(QStringLiteral("DripFeedPacketSize")) + 3));
    }
}

void TerminalStartup::loadMachineList() {
    QVector<QPair<QString, int>> machines;
    for (int n = 1; n <= machineCount; ++n) {
        const QString section = machineSectionName(n);
        QString alias = GetSettingX(section, QStringLiteral("Alias"), QString());
        if (alias.isEmpty()) {
            SaveSettingX(section, QStringLiteral("Alias"), section);
            alias = section;
        }
        const qint64 visible = leadingInteger(GetSettingX(section, QStringLiteral("Visible"), QStringLiteral("-1")));
        machines.append({alias, int(visible)});
    }
    setMachineList(window_.controls(), machines);
}

void TerminalStartup::firstTimeSetup() {
    saveSetting(QStringLiteral("RunBefore"), QStringLiteral("Yes"));
    const QString caption = QStringLiteral("Setting Program Up For The First Time");
    {
        frmPercent progress(&window_);
        progress.Command1()->setEnabled(false);
        progress.setWindowTitle(caption);
        progress.show();
        progress.repaint();
        for (int n = 1; n <= machineCount; ++n) {
            window_.UpdateStatus(*progress.picture1(), int(double(n) / machineCount * 100 + 0.5), true);
            progress.setWindowTitle(caption + QStringLiteral(" : CNC %1 of %2").arg(n).arg(machineCount));
            if (n > 8)
                continue;
            // The machine is chosen by its place in the list, so equal names still get their own profile.
            window_.controls().cmbCNC->setCurrentIndex(n - 1);
            if (window_.controls().cmbCNC->currentIndex() == n - 1 &&
                programState().machineSection != machineSectionName(n))
                window_.clickCNC_COMBO();
            {
                frmProperties properties(window_.controls().cmbCNC, window_.controls().cmbCNCVisible, &window_,
                                         links_.properties);
                properties.click_OK();
            }
            // Text files (the shipped sample among them) and .nc programs, each with the description the file
            // dialogs show. The first type is the one the FTP window, Find File and the compare window list by.
            for (const QString& family : {QStringLiteral("SendExtension"), QStringLiteral("ReceiveExtension")}) {
                SaveSettingX(machineSectionName(n), family + QLatin1Char('1'), QStringLiteral("TXT"));
                SaveSettingX(machineSectionName(n), family + QStringLiteral("Type1"), QStringLiteral("CNC File"));
                SaveSettingX(machineSectionName(n), family + QLatin1Char('2'), QStringLiteral("NC"));
                SaveSettingX(machineSectionName(n), family + QStringLiteral("Type2"), QStringLiteral("NC File"));
            }
            platform::yieldEvents();
        }
        progress.hide();
    }

    frmVisibleCNC visible(&window_, nullptr);
    visible.Command2()->setEnabled(false);
    visible.setInstruction(QStringLiteral("Decide How Many CNC's To Start With - You Can Change Anytime"));
    if (visible.List1()->count() > 0)
        visible.List1()->setCurrentRow(0);
    if (links_.unattended)
        visible.clickOk(); // nobody can answer: the machines shown are the ones ticked now
    else
        visible.exec();
}

// ---- shutdown ----

bool TerminalStartup::Form_QueryUnload() {
    if (programState().transferMode != -1)
        return false;
    return closeEditorsForShutdown();
}

bool TerminalStartup::closeEditorsForShutdown() {
    if (links_.closeEditors)
        return links_.closeEditors();
    platform::EditControl* editor = window_.controls().txtTerm.value(0);
    if (editor->ReadOnly() || !editor->Modified())
        return true;
    const QString name = editor->Tag().isEmpty() ? window_.controls().SSTab1->tabText(0) : editor->Tag();
    const platform::Answer answer = platform::prompts().message(
        QStringLiteral("The text in [") + name + QStringLiteral("] has changed.\nDo you want to save the changes?"),
        platform::Buttons::YesNoCancel, platform::Icon::Question, platform::programTitle());
    if (answer == platform::Answer::Cancel)
        return false;
    if (answer != platform::Answer::Yes)
        return true;
    QString target = editor->Tag();
    if (target.isEmpty()) {
        platform::FileDialogRequest request;
        request.title = QStringLiteral("Save As");
        request.folder = platform::programFolder();
        request.fileName = window_.controls().SSTab1->tabText(0);
        request.save = true;
        const QStringList chosen = platform::prompts().chooseFiles(request);
        if (chosen.isEmpty())
            return true; // a cancelled Save As still closes the window
        target = chosen.first();
    }
    QString error;
    if (!editor->SaveToFile(target, &error)) {
        // Ending now would lose the text: the program stays open.
        platform::prompts().message(error, platform::Buttons::Ok, platform::Icon::Exclamation);
        return false;
    }
    return true;
}

bool TerminalStartup::closePortForShutdown() {
    platform::SerialPort* port = links_.port;
    if (!port || !port->isOpen())
        return true;
    constexpr auto patience = std::chrono::seconds(10);
    platform::Deadline deadline(patience);
    // A port kept open after a send may still hold the end of that program: its close lets it go first.
    port->setCloseDrainLimit(patience);
    while (port->isOpen()) {
        port->clearInput();
        port->setOpen(false);
        platform::yieldEventsNow();
        window_.statusbar(QStringLiteral("Closing Port..."));
        if (!port->isOpen())
            break;
        if (deadline.expired()) {
            const platform::Answer answer = platform::prompts().message(
                QStringLiteral("Port Cannot Be Closed"), platform::Buttons::AbortRetryIgnore, platform::Icon::Question,
                platform::programTitle());
            if (answer == platform::Answer::Abort)
                return false;
            if (answer == platform::Answer::Ignore)
                break;
            deadline = platform::Deadline(patience);
        }
        platform::sleepWithEvents(100);
    }
    port->setOpen(false);
    return true;
}

bool TerminalStartup::Form_Unload() {
    ProgramState& st = programState();
    if (!closePortForShutdown())
        return false;

    // Everything the shutdown stores reaches the file in one replace.
    SettingsHold settingsWrites;
    saveSetting(QStringLiteral("LastCNC"), QString::number(window_.controls().cmbCNC->currentIndex()));
    // The size the next start gives back to the window, so that it does not grow by its frame each time.
    saveSetting(QStringLiteral("FormW"), QString::number(layout::toTwips(window_.width())));
    saveSetting(QStringLiteral("FormH"), QString::number(layout::toTwips(window_.height())));
    const int state = window_.isMinimized() ? 1 : window_.isMaximized() ? 2 : 0;
    saveSetting(QStringLiteral("FormState"), QString::number(state));

    if (!st.receiveTempFile.isEmpty() && QFileInfo::exists(st.receiveTempFile))
        QFile::remove(st.receiveTempFile);

    saveSetting(QStringLiteral("mainBtnBackColor"), st.buttonBackColor);
    saveSetting(QStringLiteral("mainBtnRollColor"), st.buttonRollColor);
    saveSetting(QStringLiteral("mainTextBackColor"), st.editorBackColor);
    saveSetting(QStringLiteral("mainTerminalBackColor"), st.terminalBackColor);
    saveSetting(QStringLiteral("mainTextForeColor"), st.editorForeColor);
    saveSetting(QStringLiteral("mainTerminalForeColor"), st.terminalForeColor);

    for (int i = 0; i < window_.controls().cmbCNC->count(); ++i)
        SaveSettingX(machineSectionName(i + 1), QStringLiteral("Visible"),
                     QString::number(window_.controls().cmbCNC->itemData(i).toInt()));

    window_.statusbar(QStringLiteral("Cleaning Up Temporary Files..."));
    platform::yieldEventsNow();
    deleteTempFilesMadeThisRun();

    window_.statusbar(QStringLiteral("Closing Down..."));
    platform::yieldEventsNow();
    saveSetting(QStringLiteral("intelliCodeFile"), st.intelliCodeFileName);
    // The program is ending: a box would only hold up the close, so the status line says it.
    QString why;
    if (!settingsWrites.commit(&why))
        window_.statusbar(QStringLiteral("Settings Not Saved: ") + why);

    EndTask(platform::nodeMonitorPresence());
    // A wireless DNC session runs in a program of its own, one window per machine: it is only reported.
    for (int n = 1; links_.outsideWindows && n <= machineCount; ++n) {
        const QString section = machineSectionName(n);
        const QString alias = GetSettingX(section, QStringLiteral("Alias"), section);
        if (links_.outsideWindows->exists(alias + QStringLiteral("-DNC") + QString::number(n)))
            platform::prompts().message(QStringLiteral("DNC Session Active To ") + alias, platform::Buttons::Ok,
                                        platform::Icon::Information, platform::programTitle());
    }
    return true;
}

bool TerminalStartup::EndTask(const QString& title) {
    return links_.windowCloser && links_.windowCloser->closeWindow(title);
}

} // namespace lumvo
