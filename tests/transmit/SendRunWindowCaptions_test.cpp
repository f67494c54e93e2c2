// The windows of the repeat, custom-string and scanner sends keep every caption whole at desktop font sizes.
#include "platform/FakeSerialPort.h"
#include "support/CutCaptions.h"
#include "support/TempProgramFolder.h"
#include "transmit/ui/frmPaceData.h"
#include "transmit/ui/frmRepeatCount.h"
#include "transmit/ui/frmScanCode.h"
#include "transmit/ui/frmSendCustom.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace lumvo;

TEST(SendRunWindows, NoCaptionIsCutAtDesktopFontSizes) {
    test::TempProgramFolder folder;
    platform::FakeSerialPort port;
    // These are functions, not finished windows, so that each window is built after the font for
    // its round has been set.
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"frmRepeatCount", [] { return new frmRepeatCount; }},
        {"frmSendCustom", [&] { return new frmSendCustom(port); }},
        {"frmPaceData",
         [] {
             auto* pace = new frmPaceData;
             pace->Label1->setText("Click To Send Next Character ");
             pace->Label2->setText("[<SPC>]");
             return pace;
         }},
        {"frmScanCode", [] { return new frmScanCode({}); }},
    };
    // The font belongs to the whole application, so it is saved here and put back at the end for
    // tests that run later in the same process.
    const QFont desktop = QApplication::font();
    for (const int points : {9, 11, 13}) {
        QFont font = desktop;
        font.setPointSize(points);
        QApplication::setFont(font);
        for (const auto& [name, make] : windows) {
            std::unique_ptr<QWidget> window(make());
            window->show();
            // Pending events are handled first so that the window has its shown layout when the
            // captions are measured.
            QApplication::processEvents();
            // Joining the cut captions and comparing with an empty text makes a failure name the
            // captions, not just count them.
            EXPECT_EQ(test::cutCaptions(window.get()).join(" | ").toStdString(), "") << name << " at " << points;
        }
    }
    QApplication::setFont(desktop);
}
