#include "foundation/ProgramState.h"
#include "machines/frmChangeNameCNC.h"
#include "machines/frmDefaultDir.h"
#include "machines/frmExampleSettings.h"
#include "machines/frmExtensions.h"
#include "support/RecordingCaptions.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
        QStringList expected{"apply " + name, "form " + name, "form " + name};
        if (!c.singleClick.isEmpty())
            expected << "control " + c.singleClick;
        if (!c.doubleClick.isEmpty())
            expected << "control " + c.doubleClick;
        EXPECT_EQ(captions.calls, expected) << qPrintable(name);
    }
}
