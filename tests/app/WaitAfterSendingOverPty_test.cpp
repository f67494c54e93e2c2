// The wait after sending, through the real window: F2 sends the sample program from disk over a pseudo-terminal
// to the simulated control, and the port is then kept open for the machine a while. What happens in that wait
// comes after a complete send and changes nothing of it.
#include "app/Program.h"
#include "app/frmCancelSend.h"
#include "app/frmTerminal.h"
#include "foundation/modIniStorage.h"
#include "platform/ProgramFolders.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendEngine.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace lumvo;

namespace {

enum class Act { escInStatusWindow, statusWindowButton, escInMainWindow, machineHangsUp };

// The wait as the operator saw it when it began.
struct Seen {
    QString statusLine;
    QString statusWindowTitle;
    QString frameCaption;
    QString button;
};

class WaitAfterSendingOverPty : public ::testing::Test {
protected:
    WaitAfterSendingOverPty() {
        SaveSettingX("Settings", "RunBefore", "Yes");
        SaveSettingX("Settings", "DNCStatus", "2");
        for (const auto& [key, value] : {std::pair{"Visible", "-1"},
                                         {"CommPort", "0"},
                                         {"iBaudrate", "12"},
                                         {"KeepAlive", "0"},
                                         {"WaitAfterSending", "29"}}) // 30 s
            SaveSettingX("Machine1", key, value);
        prompts.setDefaultAnswer(platform::Answer::Ok);
    }

    QString statusLine() const { return lumvo->terminal().findChild<QLabel*>("lblStat(0)")->text().trimmed(); }

    // F2, the sample program chosen, and `act` once the wait after sending shows.
    void sendSampleAndInTheWait(Act act) {
        control.emplace();
        SaveSettingX("Ports", "COM1", control->devicePath());
        Program::Options options;
        options.findProgram = [](const QString&) { return true; };
        lumvo = std::make_unique<Program>(std::move(options));
        ASSERT_EQ(lumvo->start(""), std::nullopt);
        frmTerminal& window = lumvo->terminal();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        frmCancelSend& status = lumvo->sendStatus();
        seen.reset();
        countdown.clear();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QString line = statusLine();
            if (!line.startsWith("Closing the port in"))
                return;
            if (!countdown.contains(line))
                countdown << line;
            if (seen)
                return;
            seen = Seen{line, status.windowTitle(), status.Frame1(status.layoutShown())->title(),
                        status.Command1()->text()};
            switch (act) {
            case Act::escInStatusWindow: {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&status, &press);
                break;
            }
            case Act::statusWindowButton:
                status.Command1()->click();
                break;
            case Act::escInMainWindow: {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&window, &press);
                break;
            }
            case Act::machineHangsUp:
                control->hangUp();
                break;
            }
        });
        watch.start(5);
        prompts.answerFiles({sample()});
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_F2);
    }

    static QString sample() { return platform::programFolder() + "/O1000.TXT"; }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    std::optional<test::SimulatedControl> control;
    std::unique_ptr<Program> lumvo;
    std::optional<Seen> seen;
    QStringList countdown; // the texts of the wait, in the order shown
};

} // namespace

TEST_F(WaitAfterSendingOverPty, TheWaitIsAStateOfItsOwnAndNothingInItUndoesTheSend) {
    const struct {
        const char* what;
        Act act;
    } cases[] = {
        {"Esc in the send status window", Act::escInStatusWindow},
        {"the send status window's button", Act::statusWindowButton},
        {"Esc in the main window", Act::escInMainWindow},
        {"the machine hangs up", Act::machineHangsUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(folder.file("lumvo.log"));
        prompts.clear();
        sendSampleAndInTheWait(c.act);
        ASSERT_TRUE(seen.has_value());
        // The wait shows as itself, counting down, with a button that closes the port sooner; no running send.
        // The count starts from the machine's 30 s; a loaded machine may show the first text a moment late.
        const QRegularExpressionMatch count =
            QRegularExpression("^Closing the port in (\\d+) s$").match(seen->statusLine);
        ASSERT_TRUE(count.hasMatch()) << seen->statusLine.toStdString();
        EXPECT_GE(count.captured(1).toInt(), 20);
        EXPECT_LE(count.captured(1).toInt(), 30);
        EXPECT_EQ(seen->statusWindowTitle, seen->statusLine);
        EXPECT_EQ(seen->frameCaption, seen->statusLine);
        EXPECT_EQ(seen->button, "Close &Now");
        // It ended there: it never counted down to its end.
        EXPECT_FALSE(countdown.contains("Closing the port in 1 s")) << countdown.join(" | ").toStdString();
        // The whole sample arrived, and the send is told as complete everywhere.
        QByteArray wire = folder.read("O1000.TXT");
        wire.replace("\n", "\r\n");
        ASSERT_EQ(wire.size(), 319);
        EXPECT_EQ(control->received(), wire);
        EXPECT_EQ(lumvo->sendEngine().lastOutcome, SendOutcome::completed);
        EXPECT_EQ(statusLine(), "Transfer Completed");
        EXPECT_TRUE(folder.read("lumvo.log").contains(" - Send File To CNC : Completed - "))
            << folder.read("lumvo.log").constData();
        for (const auto& prompt : prompts.seen())
            EXPECT_EQ(prompt.kind, "files") << prompt.text.toStdString(); // F2's file chooser, and no message
        EXPECT_FALSE(lumvo->sendStatus().isVisible());
        lumvo.reset();
    }
}
