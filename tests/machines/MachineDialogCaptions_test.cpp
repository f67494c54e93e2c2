#include "foundation/CaptionLink.h"
#include "foundation/ProgramState.h"
#include "machines/frmChangeNameCNC.h"
#include "machines/frmDefaultDir.h"
#include "machines/frmExampleSettings.h"
#include "machines/frmExtensions.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace lumvo;

namespace {

class RecordingCaptions final : public CaptionLink {
public:
    RecordingCaptions() { setCaptionLink(this); }
    ~RecordingCaptions() override { setCaptionLink(nullptr); }
    void applyLanguage(QWidget* window) override { calls << "apply " + window->objectName(); }
    void editFormCaptions(QWidget* window) override { calls << "form " + window->objectName(); }
    void editControlCaption(QWidget* control) override { calls << "control " + control->objectName(); }
    QStringList calls;
};

void mouse(QWidget* w, bool doubleClick) {
    const QPointF at(2, 2);
    QMouseEvent press(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at, w->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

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
        RecordingCaptions captions;
        std::unique_ptr<QWidget> window(c.make());
        const QString name = window->objectName();
        window->show();
        window->findChild<QPushButton*>("cmdLanguageSelect")->click();
        mouse(window.get(), true);
        if (!c.singleClick.isEmpty())
            mouse(window->findChild<QWidget*>(c.singleClick), false);
        if (!c.doubleClick.isEmpty())
            mouse(window->findChild<QWidget*>(c.doubleClick), true);
        QStringList expected{"apply " + name, "form " + name, "form " + name};
        if (!c.singleClick.isEmpty())
            expected << "control " + c.singleClick;
        if (!c.doubleClick.isEmpty())
            expected << "control " + c.doubleClick;
        EXPECT_EQ(captions.calls, expected) << qPrintable(name);
    }
}
