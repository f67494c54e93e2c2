// The wizard's protocol analyzer (step 4): while the machine punches a program, the wizard's port is switched
// through candidate settings at every break or line error until data come in cleanly; what came is judged, and
// Store writes the settings found into the chosen machine's section.

#include "app/frmWizard.h"

#include "app/frmLoopBack.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogParts.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "seriallink/SerialSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace lumvo {

namespace {

constexpr int sampleShown = 200; // characters the display must hold before Next is offered
constexpr auto quietAfterLineEvent = std::chrono::seconds(5);
constexpr auto startingPhase = std::chrono::milliseconds(250);
// The end of block is named from at most the first 1024 characters of a longer sample.
constexpr int endOfBlockSampleSize = 4096;

} // namespace

void frmWizard::openDebugWindow() {
    showPicture(2);
    picLED->setVisible(true);
    lblStart->setText(QStringLiteral("Waiting For Data From CNC..."));
    cmdStart->setText(QStringLiteral("&Start"));
    cmdStart_Click();
}

void frmWizard::cmdStart_Click() {
    if (starting_)
        return;
    if (cmdStart->text() == QLatin1String("&Start")) {
        startAnalyzer();
        return;
    }
    timReceiveFile_->stop();
    Timer1_->stop();
    disableCMD(true);
    dialog::restoreMousePointer();
}

void frmWizard::startAnalyzer() {
    starting_ = true;
    dialog::busyMousePointer();
    lblStart->setStyleSheet(QStringLiteral("color: black;"));
    analysis_.passCount = 0;
    sampleText_.clear();
    Label4->setText(QStringLiteral("Send A File FROM your CNC now..."));
    disableCMD(false);
    analysis_.selectCNC(analysis_.speedGroup, currentBaudRates());
    timReceiveFile_->stop();

    platform::SerialPort& port = *SaxComm1_;
    port.setFixedOption(QStringLiteral("mode"), 1);
    port.setRts(true);
    port.setDtr(true);
    port.setHandshaking(4); // none: the machine's flow control is not known yet
    port.setFixedOption(QStringLiteral("analyzerStart"), true);
    port.clearInput();
    port.clearOutput();
    // Whatever the line brings in the first quarter second (the machine's reaction to DTR and RTS rising) is
    // thrown away. Timed on the monotonic clock: the time of day jumps at midnight and with clock changes.
    const platform::Deadline quarter(startingPhase);
    while (!quarter.expired() && !unloaded_) {
        port.readAll();
        platform::sleepWithEvents(int(std::min(quarter.remaining(), platform::Clock::Ms(10)).count()));
    }
    starting_ = false;
    if (unloaded_) {
        dialog::restoreMousePointer();
        return;
    }
    port.setFixedOption(QStringLiteral("analyzerStart"), false);
    shunt();

    Text1->clear();
    lblStart->setText(QStringLiteral("Waiting For Data..."));
    timReceiveFile_->start();
    Timer1_->start();
    dialog::restoreMousePointer();
    cmdNext->setEnabled(false);
    Text1->setFocus();
}

void frmWizard::disableCMD(bool enabled) {
    cmdQuit->setEnabled(enabled);
    cmdStart->setText(enabled ? QStringLiteral("&Start") : QStringLiteral("&Stop"));
    cmdStart->setToolTip(enabled ? QStringLiteral("Start Protocol Analyzer")
                                 : QStringLiteral("Stop Protocol Analyzer"));
    Text1->setFocus();
    platform::yieldEventsNow();
}

void frmWizard::shunt() {
    const ProtocolAnalysis::Shunt next = analysis_.shunt();
    if (next.groupChanged) {
        // The walk has chosen the group already: the list only shows it.
        const QSignalBlocker quiet(lstSpeed);
        lstSpeed->setCurrentRow(analysis_.speedGroup);
    }
    SaxComm1_->clearInput();
    SaxComm1_->setSettings(next.settings);
    // What came in at the settings before is garbled: the end of block is named from the new settings' data.
    endOfBlockSample_.clear();
}

void frmWizard::SaxComm1_CommEvent(int code) {
    static constexpr int switching[] = {1001, 1004, 1005, 1006, 1008, 1009};
    if (currentStep_ != 3 || std::find(std::begin(switching), std::end(switching), code) == std::end(switching))
        return;
    shunt();
    lblStart->setText(QStringLiteral("Analyzing Next..."));
    platform::yieldEventsNow();
    lastLineEventTime_ = platform::clock().monotonic();
}

void frmWizard::timReceiveFile_Timer() {
    if (!SaxComm1_->isOpen()) {
        timReceiveFile_->stop();
        platform::prompts().message(QStringLiteral("Port ") + SaxComm1_->portName() + QStringLiteral(" Is Not Open"),
                                    platform::Buttons::Ok, platform::Icon::Critical, platform::programTitle());
        hide();
        reject();
        return;
    }
    if (SaxComm1_->inputCount() > 0) {
        lblStart->setText(SaxComm1_->settings());
        Label4->setText(QStringLiteral("Data received FROM your CNC..."));
        const QString received = QString::fromLatin1(SaxComm1_->readAll());
        if (endOfBlockSample_.size() < endOfBlockSampleSize)
            endOfBlockSample_ += received.left(endOfBlockSampleSize - endOfBlockSample_.size());
        frmLoopBack::appendTerminalText(*Text1, received);
    }
    if (lastLineEventTime_ && displayText().size() > sampleShown &&
        platform::clock().monotonic() - *lastLineEventTime_ > quietAfterLineEvent)
        cmdNext->setEnabled(true);
}

void frmWizard::Timer1_Timer() {
    lblStart->setStyleSheet(blinkOn_ ? QStringLiteral("color: rgb(192, 0, 0);") : QStringLiteral("color: black;"));
    blinkOn_ = !blinkOn_;
}

QString frmWizard::displayText() const {
    // The display shows each CR LF of the normalised data as one line end.
    QString text = Text1->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void frmWizard::processFile() {
    checkWhatYouHave();
    SaxComm1_->clearInput();
    Text1->clear();
    if (!lblStart->text().contains(QLatin1Char(',')))
        lblStart->setText(QStringLiteral("Waiting For Data From CNC..."));
    timReceiveFile_->stop();
    disableCMD(true);
    dialog::restoreMousePointer();
    Timer1_->stop();
}

void frmWizard::checkWhatYouHave() {
    if (sampleText_.isEmpty())
        sampleText_ = displayText();
    const AnalysisVerdict verdict = lumvo::checkWhatYouHave(sampleText_, lblStart->text(), endOfBlockSample_);
    switch (verdict.outcome) {
    case AnalysisVerdict::NothingDetected:
    case AnalysisVerdict::Garbage:
        lblSettings->setText(verdict.text);
        cmdStore->setEnabled(false);
        break;
    case AnalysisVerdict::Unchanged:
        break;
    case AnalysisVerdict::Detected:
        lblSettings->setText(verdict.text);
        detectedEob_ = verdict.endOfBlock;
        cmdStore->setEnabled(true);
        break;
    }
}

void frmWizard::saveSettingsAway() {
    const auto keys = detectedSettingsKeys(lblStart->text(), detectedEob_, wizardPortName_, currentBaudRates());
    if (keys.isEmpty())
        return;
    for (const auto& [key, value] : keys)
        SaveSettingX(wizardMachineSection_, key, value);
    if (links_.cmbCNCVisible)
        links_.cmbCNCVisible->setToolTip(makeSettings());
}

void frmWizard::cmdStore_Click() {
    saveSettingsAway();
    settingsStored_ = true;
    cmdStore->setEnabled(false);
}

} // namespace lumvo
