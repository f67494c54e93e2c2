/*
 * Checks the diagnosis window: its port list, its temporary file test and its write test on the
 * settings file. A window is built on the folder where the edition's program file is looked for,
 * then load runs the checks and leaves the results in its widgets, and the refresh button runs
 * them again. Port discovery is a process-wide hook, which the tests replace so that only
 * pseudo-terminals or no devices are found. The unwritable cases need a user without root's
 * rights, so one test starts this program again and another runs only in that child.
 */
#include "diagnose/Form1.h"
#include "platform/IniFile.h"
#include "platform/PortMap.h"
#include "platform/TermiosSerialPort.h"
#include "support/PtyPair.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

using namespace lumvo;
using lumvo::diagnose::Form1;

namespace {

QStringList (*const noDevices)() = [] { return QStringList(); };

// The devices the port discovery reports while a test runs.
QStringList& discovered() {
    // Static, so the discovery function can reach the list without capturing anything.
    static QStringList devices;
    return devices;
}

// Finds no devices unless a test names some. The program folder, which holds the settings, and the
// folder searched for the edition's program file are separate, so a test can change one without
// the other.
class DiagnoseTest : public ::testing::Test {
protected:
    DiagnoseTest() { platform::PortMap::setDiscovery(noDevices); }
    // The hook outlives the test, so it is cleared here for whatever runs next in the process.
    ~DiagnoseTest() override { platform::PortMap::setDiscovery(nullptr); }

    void useDevices(const QStringList& devices) {
        discovered() = devices;
        platform::PortMap::setDiscovery([] { return discovered(); });
    }
    QString settingsFile() const { return folder.file(QStringLiteral("lumvo-settings.ini")); }
    static QStringList entries(const Form1& window) {
        QStringList texts;
        for (int i = 0; i < window.List1->count(); ++i)
            texts << window.List1->item(i)->text();
        return texts;
    }
    // Failed checks are told apart by the text colour of their box.
    static bool red(const QLineEdit* box) { return box->palette().color(QPalette::Text) == QColor(Qt::red); }

    test::TempProgramFolder folder;
    QTemporaryDir executableFolder;
};

} // namespace

// Lumvo is chosen for an empty folder too. When several files are present, lumvo goes before
// kelvaworks and kelvaworks before pelmor, whatever the order in which they are listed here.
TEST(DiagnoseEdition, TheMainProgramFileBesideTheExecutableNamesTheEditionAndItsSettingsFile) {
    const struct {
        QStringList files;
        const char* edition;
        const char* settings;
    } cases[] = {
        {{}, "Lumvo", "lumvo-settings.ini"},
        {{"lumvo"}, "Lumvo", "lumvo-settings.ini"},
        {{"kelvaworks"}, "kelvaWorks", "kelvaworks-settings.ini"},
        {{"pelmor"}, "Pelmor", "pelmor-settings.ini"},
        {{"kelvaworks", "lumvo"}, "Lumvo", "lumvo-settings.ini"},
        {{"pelmor", "kelvaworks"}, "kelvaWorks", "kelvaworks-settings.ini"},
        {{"lumvo.exe", "Kelvaworks"}, "Lumvo", "lumvo-settings.ini"},
    };
    test::TempProgramFolder folder;
    for (const auto& c : cases) {
        // A new folder for each case, so files of an earlier case cannot decide the edition.
        QTemporaryDir dir;
        for (const QString& name : c.files) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const diagnose::DiagnoseSettings settings(diagnose::findEditionName(dir.path()));
        EXPECT_EQ(settings.editionName(), QLatin1String(c.edition)) << c.files.join(',').toStdString();
        EXPECT_EQ(settings.TheIni(), folder.file(QLatin1String(c.settings)));
    }
}

TEST_F(DiagnoseTest, PortsOverPseudoTerminalsOpenSendOrAreInUseAndNothingIsStored) {
    test::PtyPair first, second, stored;
    ASSERT_TRUE(first.ok() && second.ok() && stored.ok());
    folder.unmapPorts(); // the numbering of the computer's devices is what is tried here
    // COM3 is taken by the third device, so the first and second devices get the free numbers COM1
    // and COM2.
    platform::IniFile::write(settingsFile(), "Ports", "COM3", stored.slavePath());
    useDevices({first.slavePath(), second.slavePath(), stored.slavePath(), "/dev/lumvo-no-such-port"});
    // Taken after COM3 is written, as the state that the listing has to leave in place.
    const QByteArray before = folder.read("lumvo-settings.ini");

    // Another program holds the second port.
    platform::TermiosSerialPort other(
        [&](const QString&, QString*) -> std::optional<QString> { return second.slavePath(); });
    // Opened within this process and kept open while the window loads, which is why the message
    // expected below carries our own process number.
    ASSERT_TRUE(other.setOpen(true));

    Form1 window(executableFolder.path());
    window.load();
    // The port held says why, as port detection does.
    const QString held = "COM2 - Can't Open: " + second.slavePath() + " is in use by another program (process " +
                         QString::number(::getpid()) + ")";
    EXPECT_EQ(entries(window).join(" | ").toStdString(),
              ("COM1 - Opens OK | " + held + " | COM3 - Opens OK").toStdString())
        << "the stored port keeps its number, the new ones take the free ones, a missing device is not listed";
    // Only the opening bytes are compared, because the write test of the same load may add its own
    // key after them.
    EXPECT_EQ(folder.read("lumvo-settings.ini").left(before.size()), before);
    EXPECT_TRUE(platform::IniFile::keys(settingsFile(), "Ports") == QStringList({"COM3"}))
        << "listing ports gives out no numbers";
    EXPECT_TRUE(window.cmdRefresh->isEnabled());

    // The port that was tried is closed again: someone else can open it now.
    platform::TermiosSerialPort again(
        [&](const QString&, QString*) -> std::optional<QString> { return first.slavePath(); });
    EXPECT_TRUE(again.setOpen(true));
}

TEST_F(DiagnoseTest, ADeviceBeyondTheNumbersAMachineCanBeGivenIsNeitherListedNorSentTo) {
    // Every number from COM1 to COM128 has its entry (where no device is): the computer's own device would be
    // COM129, which no machine can use.
    test::PtyPair device;
    ASSERT_TRUE(device.ok());
    useDevices({device.slavePath()});
    Form1 window(executableFolder.path());
    window.load();
    EXPECT_EQ(window.List1->count(), 0) << entries(window).join(" | ").toStdString();
    // The space the test sends to every port it opens would be waiting at the far end by now.
    pollfd far{device.master(), POLLIN, 0};
    // With a timeout of 0 poll answers at once, and a result of 0 means that nothing is waiting to
    // be read.
    EXPECT_EQ(::poll(&far, 1, 0), 0) << "something was sent to the device";
}

TEST_F(DiagnoseTest, NoPortsStillRunsTheOtherChecks) {
    platform::IniFile::write(settingsFile(), "Settings", "Language", "English");
    Form1 window(executableFolder.path());
    window.load();
    EXPECT_EQ(window.List1->count(), 0);
    EXPECT_EQ(window.Text2->text(), "OK");
    EXPECT_EQ(window.Text3->text(), "OK");
    EXPECT_EQ(window.Text7->text(), "Read & Write OK");
    EXPECT_FALSE(red(window.Text7));
}

TEST_F(DiagnoseTest, WriteTestLeavesAFreshValueAndMissingFileIsRed) {
    // The set-up leaves a settings file behind, so it has to be removed to get this state.
    ASSERT_TRUE(QFile::remove(settingsFile())); // an installation whose main program never ran
    {
        Form1 window(executableFolder.path());
        EXPECT_EQ(window.Label8->text(), "Lumvo Settings File");
        window.load();
        EXPECT_EQ(window.Text7->text(), "INI FILE NOT FOUND");
        EXPECT_TRUE(red(window.Text7));
        EXPECT_FALSE(QFileInfo::exists(settingsFile())) << "a missing file is reported, not made";
    }
    // Creates the file again, now with an old test value that the next load has to replace.
    platform::IniFile::write(settingsFile(), "Settings", "chkCanWrite", "old");
    Form1 window(executableFolder.path());
    window.load();
    EXPECT_EQ(window.Text7->text(), "Read & Write OK");
    EXPECT_FALSE(red(window.Text7));
    const QString first = window.settings().GetSettingX("Settings", "chkCanWrite", {});
    // The value differs from run to run, so only its length and two fixed positions, counted from
    // 0, can be checked.
    ASSERT_EQ(first.size(), 36);
    EXPECT_EQ(first[11], 'a');
    EXPECT_EQ(first[24], 'a');
    window.cmdRefresh->click();
    // The refresh runs the write test again, and a new value shows that it really wrote and did
    // not just find its earlier one.
    EXPECT_NE(window.settings().GetSettingX("Settings", "chkCanWrite", {}), first);
}

TEST_F(DiagnoseTest, AnotherEditionsMissingFileIsReportedEvenWhenTheFirstEditionsExists) {
    platform::IniFile::write(settingsFile(), "Settings", "Language", "English");
    // Opening for writing creates an empty file, which is enough: the edition is decided by the
    // file's name.
    QFile(QDir(executableFolder.path()).filePath("kelvaworks")).open(QIODevice::WriteOnly);
    Form1 window(executableFolder.path());
    window.load();
    EXPECT_EQ(window.Label8->text(), "kelvaWorks Settings File");
    EXPECT_EQ(window.Text7->text(), "INI FILE NOT FOUND");
    // The window must not fall back on the first edition's file, so the test key may not appear
    // there.
    EXPECT_FALSE(platform::IniFile::read(settingsFile(), "Settings", "chkCanWrite"));
}

TEST_F(DiagnoseTest, AllChecksLeaveNothingInTheProgramFolderButTheTestKey) {
    // A program folder that no program of ours has used yet (the fixture's own is seeded by its set-up).
    QTemporaryDir fresh;
    // The variable holds for the whole process. It is kept here and put back before the checks, so
    // the rest of the test and the fixture's clean-up see their own folder again.
    const QByteArray home = qgetenv("LUMVO_HOME");
    qputenv("LUMVO_HOME", fresh.path().toLocal8Bit());
    const QString settings = fresh.filePath("lumvo-settings.ini");
    platform::IniFile::write(settings, "Settings", "Language", "English");
    {
        // The block ends the window's life while the variable still names the fresh folder, so
        // anything it does on closing happens there.
        Form1 window(executableFolder.path());
        window.load();
        window.cmdRefresh->click();
        window.close();
    }
    qputenv("LUMVO_HOME", home);
    // Folders are listed as well as files, so a working folder left behind would also fail the
    // test.
    EXPECT_EQ(QDir(fresh.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"lumvo-settings.ini"});
    EXPECT_EQ(platform::IniFile::keys(settings, "Settings"), (QStringList{"Language", "chkCanWrite"}));
}

TEST_F(DiagnoseTest, ClosingDeletesOnlyTheTemporaryFilesItMade) {
    // This name has the same beginning and ending as the window's own temporary files, so a
    // clean-up that went by the name pattern would delete it.
    folder.write("dnc1A.tmp", "the main program's reception\n");
    folder.write("other.TMP", "x");
    // Made with new so that closing and destroying are separate steps: the file must be gone after
    // close, before the destructor runs.
    auto* window = new Form1(executableFolder.path());
    window->load();
    // A file the window made and still holds (a check that failed half-way) goes at close.
    const QString leftOver = window->GetTempName("dnc");
    ASSERT_FALSE(leftOver.isEmpty());
    EXPECT_TRUE(QFileInfo(leftOver).fileName().startsWith("dnc"));
    EXPECT_TRUE(leftOver.endsWith(".tmp"));
    EXPECT_EQ(QFileInfo(leftOver).absolutePath(), folder.home());
    window->close();
    EXPECT_FALSE(QFileInfo::exists(leftOver));
    delete window;
    EXPECT_EQ(folder.read("dnc1A.tmp"), "the main program's reception\n");
    EXPECT_TRUE(QFileInfo::exists(folder.file("other.TMP")));
}

// Root writes through permission bits, so the unwritable cases run as an ordinary user: this test starts
// the test program again under setpriv and runs the case below there.
TEST(DiagnoseUnprivileged, UnwritableFolderAndSettingsFileShowInRed) {
    // Only root can switch to another user here, so for anyone else the test is skipped.
    if (::getuid() != 0)
        GTEST_SKIP() << "runs as root only, to start the unprivileged run";
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv is not installed";
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString home = base.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));
    // Written while root, with a value that the child must be unable to change. It is read again
    // at the end.
    ASSERT_TRUE(platform::IniFile::write(home + "/lumvo-settings.ini", "Settings", "chkCanWrite", "root's"));
    // Everyone may enter and list, but only the owner may write. A QTemporaryDir starts out open
    // to its owner alone, so without this the child could not even reach the settings file and
    // would fail for the wrong reason.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    QFile::setPermissions(base.path(), readable);
    QFile::setPermissions(home, readable);
    // The child may read the file but not write it, so its settings check gets past finding the
    // file and fails at the writing.
    QFile::setPermissions(home + "/lumvo-settings.ini", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the child at the prepared folder, and the variables after it keep its other folders
    // under the same base. The LUMVO_DIAGNOSE_UNPRIVILEGED mark is what lets the child's test run.
    env.insert("LUMVO_HOME", home);
    env.insert("LUMVO_SYSTEM_DIR", base.filePath("system"));
    env.insert("XDG_DATA_HOME", base.filePath("xdg"));
    env.insert("LUMVO_DIAGNOSE_UNPRIVILEGED", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("XDG_RUNTIME_DIR");
    child.setProcessEnvironment(env);
    // Both streams arrive as one text, so a failure below shows everything the child printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The link is resolved here, before the start. Passed on as it is, /proc/self/exe would name
    // setpriv by the time it was followed. The filter keeps the child to its one test, so it does
    // not start a further child.
    child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups",
                          QFileInfo("/proc/self/exe").symLinkTarget(), "--gtest_filter=DiagnoseUnprivilegedRun.*"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test also ends with exit code 0, so the count of passed tests is needed to prove
    // that the child's test really ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_EQ(platform::IniFile::read(home + "/lumvo-settings.ini", "Settings", "chkCanWrite"), "root's");
}

TEST(DiagnoseUnprivilegedRun, CannotCreateTemporaryFilesNorWriteSettings) {
    // An ordinary run of the whole test program comes through here too. Without the mark there is
    // no prepared folder, so the test steps aside.
    if (!qEnvironmentVariableIsSet("LUMVO_DIAGNOSE_UNPRIVILEGED"))
        GTEST_SKIP() << "the unprivileged half of DiagnoseUnprivileged";
    // As root the writes would succeed and the expectations below would not hold, so a failed
    // change of user is caught first.
    ASSERT_NE(::getuid(), 0u);
    // This test does not use the fixture, so it sets the discovery hook itself and clears it at
    // the end.
    platform::PortMap::setDiscovery(noDevices);
    // The home folder also serves as the executable folder. It holds no program file, so the
    // edition is Lumvo and the settings file prepared by the parent is the one tested.
    Form1 window(qEnvironmentVariable("LUMVO_HOME"));
    window.load();
    EXPECT_EQ(window.Text2->text(), "Can't Create Temporary Files...");
    EXPECT_EQ(window.Text7->text(), "Can't Read & Write To INI");
    EXPECT_EQ(window.Text7->palette().color(QPalette::Text), QColor(Qt::red));
    platform::PortMap::setDiscovery(nullptr);
}
