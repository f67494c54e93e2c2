// The set-up wizard on a fake port, for the screenshots: a machine on COM1 punches a program while the
// analyzer runs, so that every step shows what an operator sees. The program folder is $LUMVO_HOME.
//
// Usage: lumvo-wizard-pages
// Prints "step N" once step N is on display; each line read from standard input moves on one step. A line
// after step 5 closes the wizard and the program ends.
#include "app/frmWizard.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/PortMap.h"
#include "support/VirtualClock.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <unistd.h>

using namespace lumvo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    programState().settingsFile = TheIni();
    QDir().mkpath(QFileInfo(TheIni()).absolutePath());
    // The wizard's clock: the analyzer's quarter second and its five quiet seconds pass when told to.
    test::VirtualClock clock;
    platform::PortMap::setDiscovery([] { return QStringList(); });
    const QString devices = QFileInfo(TheIni()).absolutePath();
    for (const char* port : {"COM1", "COM2", "COM10"}) {
        const QString device = devices + "/tty" + port;
        QFile(device).open(QIODevice::WriteOnly);
        SaveSettingX("Ports", port, device);
    }

    QComboBox all, visible;
    for (int k = 1; k <= 64; ++k)
        all.addItem(QStringLiteral("CNC %1").arg(k));
    const struct {
        int machine;
        const char* alias;
    } machines[] = {{1, "Mill-1 Haas VF2"}, {2, "Lathe-2 Okuma"}, {4, "Router-4"}};
    for (const auto& m : machines) {
        all.setItemText(m.machine - 1, m.alias);
        visible.addItem(m.alias, m.machine - 1);
    }
    visible.setCurrentIndex(1);

    auto owned = std::make_unique<platform::FakeSerialPort>();
    platform::FakeSerialPort* port = owned.get();
    frmWizard wizard(WizardLinks{&all, &visible, nullptr}, std::move(owned));
    wizard.show();

    const auto announce = [&] {
        std::printf("step %d\n", wizard.currentStep() + 1);
        std::fflush(stdout);
    };
    const QByteArray program = "%\r\nO1000 (BRACKET)\r\nN10 G90 G54 G00 X0 Y0\r\nN20 S1200 M03\r\nN30 G01 X10. "
                               "F200\r\nN40 Y10.\r\nN50 X0\r\nN60 Y0\r\nN70 M30\r\n%\r\n";
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    const auto next = [&] {
        if (wizard.currentStep() == 4) {
            wizard.cmdCancle->click();
            app.quit();
            return;
        }
        wizard.cmdNext->click();
        if (wizard.currentStep() == 3) {
            // The machine raises its handshake line and punches the program twice.
            port->setCts(false);
            port->receive(program + program);
            wizard.timReceiveFile_Timer();
            clock.advance(std::chrono::seconds(6));
            wizard.timReceiveFile_Timer();
        }
        announce();
    };
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char lines[64];
        const ssize_t got = ::read(STDIN_FILENO, lines, sizeof lines);
        if (got <= 0) {
            wizard.cmdCancle->click();
            app.quit();
            return;
        }
        // The analyzer's start lets events run: no second step may begin inside the first.
        input.setEnabled(false);
        for (ssize_t i = 0; i < got; ++i) {
            if (lines[i] == '\n' && wizard.isVisible())
                next();
        }
        input.setEnabled(true);
    });
    announce();
    return app.exec();
}
