// The pad character dialog: the stored code selects its entry, OK stores the choice, Cancel stores nothing.
#include "app/frmXmodemPad.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "support/TempProgramFolder.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace lumvo;

TEST(frmXmodemPad, ShowsTheStoredCodeAndOkStoresTheChoice) {
    // Each row gives the stored text, the entry it must select, the full list, and what OK stores.
    // A stored 65 matches none of the three fixed entries, so a fourth, "ASCII=65", is added for
    // it; text that is no number falls back to Space and is stored as 32.
    const std::tuple<const char*, const char*, QStringList, const char*> cases[] = {
        {"0", "Null", {"Null", "Space", "CTRL-Z"}, "0"},
        {"26", "CTRL-Z", {"Null", "Space", "CTRL-Z"}, "26"},
        {"not a number", "Space", {"Null", "Space", "CTRL-Z"}, "32"},
        {"65", "ASCII=65", {"Null", "Space", "CTRL-Z", "ASCII=65"}, "65"},
    };
    for (const auto& [stored, selected, entries, kept] : cases) {
        test::TempProgramFolder folder;
        // The section is set before the dialog is built, because the dialog takes its setting from
        // the current machine's section.
        programState().machineSection = "Machine3";
        SaveSettingX("Machine3", "XModemPad", stored);
        frmXmodemPad pad;
        QStringList shown;
        for (int i = 0; i < pad.Combo1()->count(); ++i)
            shown << pad.Combo1()->itemText(i);
        EXPECT_EQ(shown, entries) << stored;
        EXPECT_EQ(pad.Combo1()->currentText(), selected) << stored;
        pad.Command1_Click(0); // OK on the shown entry stores its code
        EXPECT_EQ(GetSettingX("Machine3", "XModemPad", ""), kept) << stored;
    }
}

TEST(frmXmodemPad, CancelLeavesTheSettingAlone) {
    test::TempProgramFolder folder;
    SaveSettingX("Machine1", "XModemPad", "32");
    frmXmodemPad pad;
    // Entry 0 is Null, so a Cancel that stored the choice would leave "0" instead of "32".
    pad.Combo1()->setCurrentIndex(0);
    pad.Command1_Click(1);
    EXPECT_EQ(GetSettingX("Machine1", "XModemPad", ""), "32");
    frmXmodemPad again;
    // Entry 2 is CTRL-Z, stored as its code 26.
    again.Combo1()->setCurrentIndex(2);
    again.Command1_Click(0);
    EXPECT_EQ(GetSettingX("Machine1", "XModemPad", ""), "26");
}
