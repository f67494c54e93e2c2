/*
 * Opens dialogs one by one and checks their captions. The first test puts a recorder in the
 * caption layer and compares the logged calls, in order, with those that opening, the language
 * button and mouse clicks should cause. The second shows dialogs at three font sizes and lets a
 * helper list the captions that do not fit. Dialogs come from factory functions, so that each is
 * built only once the recorder or the font is in place.
 */
#include "foundation/ProgramState.h"
#include "foundation/ui/FrmLogin.h"
#include "foundation/ui/frmButtonSetup.h"
#include "foundation/ui/frmChangePassword.h"
#include "foundation/ui/frmLanguage.h"
#include "machines/ui/frmAltChars.h"
#include "machines/ui/frmChangeNameCNC.h"
#include "machines/ui/frmCopyDNC.h"
#include "machines/ui/frmDefaultDir.h"
#include "machines/ui/frmExampleSettings.h"
#include "machines/ui/frmExtensions.h"
#include "machines/ui/frmTempLocation.h"
#include "support/CutCaptions.h"
#include "support/RecordingCaptions.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using namespace lumvo;

TEST(MachineDialogCaptions, LoadTranslatesAndTheEditEntriesReachTheCaptionLayer) {
    test::TempProgramFolder folder;
    struct Case {
        std::function<QWidget*()> make;
        QString singleClick; // control whose click edits its caption
        QString doubleClick; // control whose double-click does
    };
    const Case cases[] = {
        {[] {
             programState().dialogResult = "SendExtension";
             return new frmExtensions;
         },
         "Label1(1)", "Frame1"},
        {[] { return new frmDefaultDir; }, "", "Label2"},
        {[] { return new frmChangeNameCNC; }, "Label1", ""},
        {[] { return new frmExampleSettings; }, "", "Label1"},
    };
    for (const Case& c : cases) {
        // Declared before the window, the recorder is there when the dialog is built and is
        // destroyed after it.
        test::RecordingCaptions captions;
        std::unique_ptr<QWidget> window(c.make());
        const QString name = window->objectName();
        window->show();
        window->findChild<QPushButton*>("cmdLanguageSelect")->click();
        test::mouseClick(window.get(), true);
        if (!c.singleClick.isEmpty())
            test::mouseClick(window->findChild<QWidget*>(c.singleClick), false);
        if (!c.doubleClick.isEmpty())
            test::mouseClick(window->findChild<QWidget*>(c.doubleClick), true);
        // The two form entries come from the language button and from the double-click on the
        // window itself. For the first case the list goes on with control Label1(1) and then
        // control Frame1, in the order of the clicks above.
        QStringList expected{"apply " + name, "form " + name, "form " + name};
        if (!c.singleClick.isEmpty())
            expected << "control " + c.singleClick;
        if (!c.doubleClick.isEmpty())
            expected << "control " + c.doubleClick;
        EXPECT_EQ(captions.calls, expected) << qPrintable(name);
    }
}

// Also run at scale 2 (see tests/CMakeLists.txt).
TEST(MachineDialogCaptions, NoCaptionIsCutAtDesktopFontSizes) {
    test::TempProgramFolder folder;
    const std::pair<const char*, std::function<QWidget*()>> dialogs[] = {
        {"frmAltChars", [] { return new frmAltChars; }},
        {"frmChangeNameCNC", [] { return new frmChangeNameCNC; }},
        {"frmCopyDNC", [] { return new frmCopyDNC; }},
        {"frmDefaultDir", [] { return new frmDefaultDir; }},
        {"frmExampleSettings", [] { return new frmExampleSettings; }},
        {"frmExtensions",
         [] {
             programState().dialogResult = "SendExtension";
             return new frmExtensions;
         }},
        {"frmTempLocation", [] { return new frmTempLocation; }},
        {"FrmLogin", [] { return new FrmLogin; }},
        {"frmChangePassword", [] { return new frmChangePassword; }},
        {"frmButtonSetup", [] { return new frmButtonSetup; }},
        {"frmLanguage",
         [] {
             // The caption to edit is set before the window is shown, so the check measures the
             // editor with that text in it.
             auto* editor = new frmLanguage;
             editor->prepareOneCaption("Always Default To Send && Receive Folders :");
             return editor;
         }},
    };
    // The application font is shared by all tests in the process. EXPECT does not leave the
    // function on failure, so the line that puts this font back is reached even when a caption is
    // cut.
    const QFont desktop = QApplication::font();
    for (const int points : {9, 11, 13}) {
        QFont font = desktop;
        font.setPointSize(points);
        QApplication::setFont(font);
        for (const auto& [name, make] : dialogs) {
            std::unique_ptr<QWidget> window(make());
            window->show();
            // Pending layout events have to run before sizes are measured.
            QApplication::processEvents();
            EXPECT_EQ(test::cutCaptions(window.get()).join(" | ").toStdString(), "") << name << " at " << points;
        }
    }
    QApplication::setFont(desktop);
}
