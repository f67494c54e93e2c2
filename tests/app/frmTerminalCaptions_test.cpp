// The caption dialog walks the real main window: its boxes pair with the toolbars and the menu bar.
#include "TerminalServices.h"
#include "app/frmTerminal.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/frmButtonSetup.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

TEST(frmTerminalCaptions, ButtonSetupPairsItsBoxesWithTheRealMenuBarAndToolbars) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    frmTerminal window;
    test::TerminalServices services(&window);
    ASSERT_EQ(mainWindowCaptions(), &window);

    frmButtonSetup dialog(&window);
    // The boxes read as the buttons show: the button's "&&" is one ampersand in its box.
    for (int i = 0; i < frmButtonSetup::buttonsPerBar; ++i) {
        EXPECT_EQ(dialog.Text1[i]->text(), window.controls().btnToolBar.value(i)->text().replace("&&", "&")) << i;
        EXPECT_EQ(dialog.Text2[i]->text(), window.controls().btnToolBar2.value(i)->text().replace("&&", "&")) << i;
    }
    // One box per menu item, separators left out; the title boxes are the entries of the bar itself.
    ASSERT_EQ(dialog.Text3.size(), 111);
    QList<int> titles;
    for (int n = 0; n < dialog.Text3.size(); ++n)
        if (dialog.isTitleBox(n))
            titles << n;
    EXPECT_EQ(titles, QList<int>({0, 19, 30, 31, 63, 78, 87, 105, 110}));
    EXPECT_EQ(dialog.Text3[0]->text(), window.controls().menuItems.value("mnuFileHeader")->text());

    // OK stores a changed caption and the main window shows it at once.
    dialog.Text3[0]->setText("&Datei");
    dialog.Command1[0]->click();
    EXPECT_EQ(GetLanguageX("Language-Menus", "mnuFileHeader", ""), "&Datei");
    EXPECT_EQ(window.controls().menuItems.value("mnuFileHeader")->text(), "&Datei");
}

} // namespace
