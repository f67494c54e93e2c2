// The copy of a send kept for the debug terminal's box: hidden during the send, the box gets only the tail of
// what went out, and never less of it than the box would keep had every line been shown in it as it went.
#include "app/Program.h"
#include "app/TerminalSendWindow.h"
#include "app/frmMenus.h"
#include "app/frmTerminal.h"
#include "foundation/modIniStorage.h"
#include "platform/EventYield.h"
#include "platform/FakeSerialPort.h"
#include "seriallink/ui/TransferDisplay.h"
#include "support/MachineKeys.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Lines of a program long enough that the box keeps only the end of it; LF ended.
QByteArrayList programLines(int count) {
    QByteArrayList lines;
    for (int n = 1; n <= count; ++n)
        lines << "N" + QByteArray::number(n * 5) + " G01 X" + QByteArray::number(n % 97) + ".5 F300";
    return lines;
}

// What the box keeps when every line is shown in it as it goes out.
QString keptLineByLine(const QByteArrayList& lines) {
    QPlainTextEdit box;
    for (const QByteArray& line : lines)
        formatDebugText(box, line + "\r\n", false);
    return box.toPlainText();
}

} // namespace

TEST(DebugCopyOfSend, ASendFromDiskLeavesTheTailOfWhatWentOutForSaveWindowToDisk) {
    test::TempProgramFolder folder;
    test::VirtualClock clock; // the waits of the send and of its port's close take no time
    test::ScriptedPrompts prompts;
    SaveSettingX("Settings", "RunBefore", "Yes");
    test::storeMachineKeys({{"KeepAlive", "0"}, {"Handshaking", "0"}});
    Program::Options options;
    options.port = std::make_unique<platform::FakeSerialPort>();
    options.findProgram = [](const QString&) { return true; };
    Program program(std::move(options));
    ASSERT_EQ(program.start(""), std::nullopt);

    const QByteArrayList lines = programLines(4000);
    folder.write("part.nc", lines.join('\n') + '\n');
    const QString all = QString::fromLatin1(lines.join('\n') + '\n');
    const QString kept = keptLineByLine(lines);
    ASSERT_LT(kept.size(), all.size() / 4);

    // As a file dropped on the Send button goes out.
    prompts.setDefaultAnswer(platform::Answer::Ok);
    program.terminal().routes().sendFileNoWindow(folder.file("part.nc"));
    const QPlainTextEdit& box = *program.terminal().controls().textboxTerm;
    EXPECT_FALSE(box.isVisible());
    const QString shown = box.toPlainText();
    EXPECT_TRUE(all.endsWith(shown)) << "not what went out";
    EXPECT_TRUE(shown.endsWith(kept)) << "less than the box keeps line by line";

    // The operator's way to what the box holds after a send: Save Window To Disk.
    prompts.answerFiles({folder.file("debug.txt")});
    program.popupMenus().item(QStringLiteral("mnuSaveWindow"))->trigger();
    // The file ends with one line end more than the box, as the command writes every box.
    EXPECT_EQ(folder.read("debug.txt"), (shown + "\n").toLatin1().replace("\n", "\r\n"));
}

TEST(DebugCopyOfSend, AHiddenBoxShowsTheTailWhenShownAndAShownBoxFollowsTheSend) {
    test::TempProgramFolder folder;
    frmTerminal window;
    TerminalSendWindow sendWindow(window);
    QPlainTextEdit& box = *window.controls().textboxTerm;
    sendWindow.lockForSend(true);
    const QByteArrayList lines = programLines(3000);
    for (const QByteArray& line : lines)
        sendWindow.showSentData(line + "\r\n");
    EXPECT_TRUE(box.document()->isEmpty()) << "rendered while hidden";

    window.show();
    box.show();
    const QString all = QString::fromLatin1(lines.join('\n') + '\n');
    EXPECT_TRUE(all.endsWith(box.toPlainText()));
    EXPECT_TRUE(box.toPlainText().endsWith(keptLineByLine(lines)));

    // Shown, the box catches up with the send within a screen's while.
    sendWindow.showSentData("M30\r\n");
    const QDeadlineTimer limit(30'000);
    while (!box.toPlainText().endsWith("M30\n") && !limit.hasExpired())
        platform::waitForEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(box.toPlainText().endsWith(QString::fromLatin1(lines.last()) + "\nM30\n"));
}
