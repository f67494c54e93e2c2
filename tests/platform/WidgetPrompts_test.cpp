// The program's own file dialog offscreen: its detail list shows a file's size and date whole at every desktop
// font size, also after the dialog was last closed at a smaller one (it keeps its column widths).
// The prompts a program installs follow whether it has a screen.
#include "platform/ui/WidgetPrompts.h"
#include "support/CutCaptions.h"
#include "support/ModalDriver.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace lumvo;

TEST(WidgetPromptsFileDialog, SizeAndDateOfAFileShowWholeAtEveryDesktopFontSize) {
    QTemporaryDir folder;
    QFile program(folder.filePath("O1000.nc"));
    ASSERT_TRUE(program.open(QIODevice::ReadWrite));
    program.write(QByteArray(1023, 'X')); // "1023 bytes": the longest size text below a kilobyte
    ASSERT_TRUE(
        program.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(22, 29, 38)), QFileDevice::FileModificationTime));
    program.close();

    test::atDesktopFontSizes([&](int) {
        test::ModalDriver driver;
        bool measured = false;
        driver.then([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            files->setViewMode(QFileDialog::Detail);
            auto* list = files->findChild<QTreeView*>("treeView");
            ASSERT_NE(list, nullptr);
            // The folder is read in the background.
            const QDeadlineTimer patience(10000);
            while (list->model()->rowCount(list->rootIndex()) == 0 && !patience.hasExpired())
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            QApplication::processEvents();
            ASSERT_EQ(list->model()->rowCount(list->rootIndex()), 1);
            for (int column = 1; column < list->header()->count(); ++column) {
                const QModelIndex cell = list->model()->index(0, column, list->rootIndex());
                EXPECT_GE(list->header()->sectionSize(column), list->sizeHintForIndex(cell).width())
                    << cell.data().toString().toStdString();
            }
            measured = true;
            files->reject();
        });
        platform::WidgetPrompts prompts;
        platform::FileDialogRequest request;
        request.title = "Open CNC File";
        request.folder = folder.path();
        request.filter = "CNC Programs (*.NC *.nc);;All Files (*)";
        EXPECT_TRUE(prompts.chooseFiles(request).isEmpty());
        EXPECT_TRUE(measured);
    });
}

// A run on the offscreen platform has nobody to answer a box: its questions go to standard error, and the prompts
// before it come back when it ends.
TEST(ScreenOrHeadlessPrompts, WithoutAScreenMessagesGoToStandardError) {
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("offscreen"));
    EXPECT_FALSE(platform::hasScreen());
    platform::Prompts* const before = platform::services().prompts;
    {
        const platform::ScreenOrHeadlessPrompts prompts;
        EXPECT_NE(dynamic_cast<platform::HeadlessPrompts*>(platform::services().prompts), nullptr);
    }
    EXPECT_EQ(platform::services().prompts, before);
}
