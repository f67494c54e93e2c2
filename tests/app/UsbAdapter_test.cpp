// The USB adapter answer as the main window uses it (KeepAlive's default) and the advice window.
#include "app/PortLayerLink.h"
#include "app/frmUSBDetected.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/Desktop.h"
#include "platform/FakeSerialPort.h"
#include "platform/PortMap.h"
#include "seriallink/PortLayer.h"
#include "support/ScriptedPrompts.h"
#include "support/SysfsTree.h"
#include "support/TempProgramFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QUrl>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// An empty device list in place of real discovery, so the ports under test come from the "Ports"
// settings and not from the computer running the tests.
QStringList (*const noDevices)() = [] { return QStringList(); };

class UsbAdapterTest : public ::testing::Test {
protected:
    UsbAdapterTest() {
        platform::PortMap::setDiscovery(noDevices);
        platform::setProgramTitle(QStringLiteral("Lumvo"));
        programState().machineSection = QStringLiteral("Machine2");
        SaveSettingX("Ports", "COM1", tree.device("ttyS0"));
        SaveSettingX("Ports", "COM12", tree.device("by-id"));
        link.sysfsRoot = tree.sysfsRoot();
    }
    // Discovery and the document opener are global. The opener set by a test captures that test's
    // local variables by reference, so it must be gone before another test could call it.
    ~UsbAdapterTest() override {
        platform::PortMap::setDiscovery(nullptr);
        platform::setDocumentOpener({});
    }

    test::TempProgramFolder folder;
    test::SysfsTree tree;
    test::ScriptedPrompts prompts;
    // Declared before layer and link, which are both built from it.
    platform::FakeSerialPort SaxComm1;
    PortLayer layer{SaxComm1};
    PortLayerLink link{layer, SaxComm1};
};

} // namespace

TEST_F(UsbAdapterTest, KeepAliveDefaultsToOffOnlyForTheMachinesOwnUsbPort) {
    const struct {
        const char* commPort; // the machine's 0-based port index
        int keepAlive;
    } cases[] = {{"11", 0}, {"0", 1}, {"4", 1}};
    // CommPort counts from 0 but port names from 1: "11" is COM12, the USB device, and gives 0;
    // "0" is COM1, a plain port, and gives 1; "4" is COM5, which has no entry, and also gives 1.
    // isComPortUsb below takes the number from the name, hence 12 and 1.
    for (const auto& c : cases) {
        SaveSettingX("Machine2", "CommPort", c.commPort);
        EXPECT_EQ(link.keepAliveDefaultValue(), c.keepAlive) << "CommPort " << c.commPort;
    }
    EXPECT_TRUE(link.isComPortUsb(12));
    EXPECT_FALSE(link.isComPortUsb(1));
}

TEST_F(UsbAdapterTest, OkStoresTheCheckBoxIntoAskUsb) {
    for (const bool ticked : {true, false}) {
        frmUSBDetected notice;
        notice.chkAskUSBAgain->setChecked(ticked);
        notice.Command1_Click();
        // The "?" would come back if nothing had been stored, so an unticked box has to write its
        // "0" too.
        EXPECT_EQ(GetSettingX("Settings", "AskUSB", "?"), ticked ? "1" : "0");
        EXPECT_EQ(notice.result(), QDialog::Accepted);
    }
}

TEST_F(UsbAdapterTest, LinksAreWebAddressesOpenedThroughTheDesktop) {
    QStringList opened;
    bool opens = true;
    platform::setDocumentOpener([&](const QString& url) {
        opened << url;
        return opens;
    });
    frmUSBDetected notice;
    for (int i = 0; i < 4; ++i) {
        const QUrl url(notice.Label2[i]->text());
        EXPECT_TRUE(url.isValid() && url.scheme() == "https") << notice.Label2[i]->text().toStdString();
        notice.Label2_Click(i);
    }
    EXPECT_EQ(opened.size(), 4);
    EXPECT_TRUE(prompts.texts().isEmpty());

    // The opener reads this variable by reference, so the next click meets a desktop that refuses
    // the address and the user is told.
    opens = false;
    notice.Label2_Click(0);
    EXPECT_EQ(prompts.lastText(), "There Is No Association For This File Type");
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(prompts.seen().empty());
    EXPECT_EQ(prompts.seen().back().icon, platform::Icon::Exclamation);
}
