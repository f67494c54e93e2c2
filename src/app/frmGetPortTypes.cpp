#include "app/frmGetPortTypes.h"

#include "app/frmProperties.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/PortMap.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace lumvo {

namespace {

constexpr int highestPort = 128;

} // namespace

QList<int> detectablePorts(const QString& settingsFile) {
    QList<int> numbers;
    const platform::PortMap map(settingsFile);
    for (const auto& [name, device] : map.ports(platform::PortMap::discoverDevices())) {
        const int n = platform::PortMap::portNumber(name);
        if (n >= 1 && n <= highestPort && QFileInfo::exists(device) && !numbers.contains(n))
            numbers << n;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString portNameOfItem(const QString& item) {
    const QString text = item.trimmed();
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    return space < 0 ? text : text.left(space);
}

frmGetPortTypes::frmGetPortTypes(const QStringList& portItems, int selected, PropertiesPort* mainPort,
                                 std::unique_ptr<platform::SerialPort> ownPort, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), portItems_(portItems),
      selected_(selected), mainPort_(mainPort), SaxComm1_(std::move(ownPort)) {
    setObjectName(QStringLiteral("frmGetPortTypes"));
    setWindowTitle(QStringLiteral("All Detected Serial Ports"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("All Detected Serial Ports..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    layout->addWidget(List1);
    auto* buttons = new QHBoxLayout;
    for (int index : {0, 1}) {
        Command1[index] = new QPushButton(index == 0 ? QStringLiteral("Accept Port") : QStringLiteral("Cancel"), this);
        Command1[index]->setObjectName(QStringLiteral("Command1(%1)").arg(index));
        Command1[index]->setAutoDefault(false);
        connect(Command1[index], &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        buttons->addWidget(Command1[index]);
    }
    layout->addLayout(buttons);
    detect();
}

frmGetPortTypes::~frmGetPortTypes() {
    handBack();
}

void frmGetPortTypes::detect() {
    if (mainPort_ && programState().keepAlive > 0) {
        mainPort_->closePortNow();
        mainPort_->setBreakOutBoxLights();
    }
    for (const int n : detectablePorts(currentSettingsFile())) {
        if (SaxComm1_->isOpen())
            SaxComm1_->setOpen(false);
        SaxComm1_->setPortName(QStringLiteral("COM%1").arg(n));
        if (SaxComm1_->setOpen(true) && SaxComm1_->isOpen())
            List1->addItem(QStringLiteral("Com%1").arg(n));
    }
    if (List1->count() == 0)
        return;
    const QString current =
        selected_ >= 0 && selected_ < portItems_.size() ? portNameOfItem(portItems_[selected_]) : QString();
    const auto found = List1->findItems(current, Qt::MatchFixedString);
    if (!current.isEmpty() && !found.isEmpty()) {
        List1->setCurrentItem(found.first());
        return;
    }
    platform::prompts().message(QStringLiteral("Current Selection ") + current + QStringLiteral(" Cannot Be Detected"),
                                platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
    List1->setCurrentRow(0);
}

void frmGetPortTypes::Command1_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    const QListWidgetItem* entry = List1->currentItem();
    if (!entry)
        return;
    for (int i = 0; i < portItems_.size(); ++i) {
        if (portNameOfItem(portItems_[i]).compare(entry->text(), Qt::CaseInsensitive) == 0) {
            accepted_ = i;
            accept();
            return;
        }
    }
    platform::prompts().message(entry->text() + QStringLiteral(" is not in the list"), platform::Buttons::Ok,
                                platform::Icon::None, platform::programTitle());
}

void frmGetPortTypes::done(int result) {
    handBack();
    QDialog::done(result);
}

void frmGetPortTypes::handBack() {
    if (handedBack_)
        return;
    handedBack_ = true;
    if (SaxComm1_->isOpen())
        SaxComm1_->setOpen(false);
    if (!mainPort_)
        return;
    if (programState().keepAlive == 1)
        mainPort_->openPortSilent();
    else
        mainPort_->closePortNow();
    mainPort_->setBreakOutBoxLights();
}

} // namespace lumvo
