// The program's own file dialog offscreen: what its detail list shows of a folder fits its columns.
#include "platform/WidgetPrompts.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace lumvo;

TEST(WidgetPromptsFileDialog, SizeTypeAndDateColumnsAreAsWideAsWhatTheyShow) {
    const QFont desktop = QApplication::font();
    QFont font = desktop;
    font.setPointSize(13);
    QApplication::setFont(font);
    QTemporaryDir folder;
    QFile sample(folder.filePath("O1000.nc"));
    ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
    sample.write(QByteArray(991, 'X'));
    sample.close();

    test::ModalDriver driver;
    bool measured = false;
    driver.then([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        files->setViewMode(QFileDialog::Detail);
        files->resize(1000, 500);
        auto* list = files->findChild<QTreeView*>("treeView");
        ASSERT_NE(list, nullptr);
        // The folder is read in the background.
        const QDeadlineTimer patience(10000);
        while (list->model()->rowCount(list->rootIndex()) == 0 && !patience.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        QApplication::processEvents();
        ASSERT_GT(list->model()->rowCount(list->rootIndex()), 0);
        QHeaderView* header = list->header();
        for (int column = 1; column < header->count(); ++column) {
            const int shown = header->sectionSize(column);
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            list->resizeColumnToContents(column); // as wide as its contents and its heading ask
            EXPECT_GE(shown, header->sectionSize(column)) << column;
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
    QApplication::setFont(desktop);
}
