/*
 * Checks how a local path becomes a network name, how a share definition yields its folder, and
 * how a folder is asked for. getUNCPath first looks for the mount that holds the path. A network
 * mount gives the server's name, and any other path is matched against this computer's shares. The
 * overload with sources reads the files it is handed, while the one without them depends on the
 * BrowseShell setting of the current machine section.
 */
#include "foundation/ProgramState.h"
#include "foundation/modBrowseForFolder.h"
#include "foundation/modIniStorage.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Replaces the mount table, the share lists and the host name, so the results don't depend on the
// computer that runs the test. PC01 then shows up as the server in names built from local shares.
NetworkPathSources fixtureSources() {
    NetworkPathSources sources;
    sources.mountTable = test::fixturePath("modBrowseForFolder/mounts");
    sources.sambaConfig = test::fixturePath("modBrowseForFolder/smb.conf");
    sources.usershareFolder = test::fixturePath("modBrowseForFolder/usershares");
    sources.hostName = "PC01";
    return sources;
}

} // namespace

TEST(GetUNCPath, NetworkMountsAndSharesGiveTheNetworkName) {
    struct Case {
        QString path, expected;
    };
    // An exact folder match wins, so "/data/NC/LATHE" gives Lathe. "/data/NC/MILL/P1" has no share
    // of its own and takes NCPART plus the rest of the path. Matches end at a folder boundary, so
    // "/data/NCPROGS" is not inside "/data/NC" and falls to DATA. Case counts too, which sends
    // "/DATA/nc" to ROOT.
    const Case cases[] = {
        // network mounts: the server's name, without looking at the shares
        {"/mnt/cnc/PARTS/LATHE", "//fileserver/cnc/PARTS/LATHE"},
        {"/mnt/cnc", "//fileserver/cnc"},
        {"/mnt/old progs/A1", "//fileserver/old progs/A1"},
        {"/mnt/nfs/P1", "nas01:/export/nc/P1"},
        // a local disk mounted inside a network mount is local
        {"/mnt/cnc/local/A", "//PC01/ROOT/mnt/cnc/local/A"},
        // shares of this computer: the exact folder first, then the first share that contains the path
        {"/data/NC", "//PC01/NCPART"},
        {"/data/NC/", "//PC01/NCPART"},
        {"/data", "//PC01/DATA"},
        {"/data/NC/LATHE", "//PC01/Lathe"},
        {"/data/NC/MILL/P1", "//PC01/NCPART/MILL/P1"},
        {"/data/NCPROGS", "//PC01/DATA/NCPROGS"},
        {"/data/tmp/x", "//PC01/DATA/tmp/x"},
        {"/DATA/nc", "//PC01/ROOT/DATA/nc"},
        {"/srv/x", "//PC01/ROOT/srv/x"},
        {"/", "//PC01/ROOT"},
    };
    const NetworkPathSources sources = fixtureSources();
    for (const Case& c : cases)
        EXPECT_EQ(getUNCPath(c.path, sources), c.expected) << qPrintable(c.path);
}

TEST(GetUNCPath, PathsNoShareCoversStayLocal) {
    NetworkPathSources sources = fixtureSources();
    // Holds neither a smb.conf nor any usershare, so no share can match. The path then comes back
    // untouched, even with its trailing slash.
    QTemporaryDir empty;
    sources.sambaConfig = empty.filePath("smb.conf");
    sources.usershareFolder = empty.path();
    for (const QString path : {"/data/NC", "/home/shop/NC/"})
        EXPECT_EQ(getUNCPath(path, sources), path);
    // Network mounts need only the mount table, so this path is still translated without any
    // shares.
    EXPECT_EQ(getUNCPath("/mnt/cnc/P1", sources), "//fileserver/cnc/P1");

    // No such file exists, so the path no longer counts as lying on a network mount and stays
    // local.
    sources.mountTable = empty.filePath("mounts");
    EXPECT_EQ(getUNCPath("/mnt/cnc/P1", sources), "/mnt/cnc/P1");
}

TEST(GetUNCPath, MachinesWithoutBrowseShellKeepTheirPaths) {
    test::TempProgramFolder folder;
    programState().machineSection = "Machine3";
    // No key: the path comes back as it is, whatever mount it lies on.
    EXPECT_EQ(getUNCPath("/"), "/");
    // Besides a missing key, "0", an empty text and "no" all leave the translation off.
    for (const QString value : {"0", "", "no"}) {
        SaveSettingX("Machine3", "BrowseShell", value);
        EXPECT_EQ(getUNCPath("/data/NC"), "/data/NC") << qPrintable(value);
    }
}

TEST(GetSharePath, TakesTheFolderEntryOnly) {
    struct Case {
        QStringList definition;
        QString folder;
    };
    // The text before the equals sign decides, so "Path" inside a comment's value is not taken.
    // Case and surrounding blanks are ignored, the first match wins over a later "path=/other",
    // and an entry without an equals sign gives nothing.
    const Case cases[] = {
        {{"comment=Path of the programs", "path=/data/NC"}, "/data/NC"},
        {{"Path = /data/NC ", "path=/other"}, "/data/NC"},
        {{"directory=/srv/cnc"}, "/srv/cnc"},
        {{"comment=no folder"}, ""},
        {{"path"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getSharePath(c.definition), c.folder) << qPrintable(c.definition.join('|'));
}

TEST(BrowseForFolder, AsksForAFolderWithTheTitleAndOwner) {
    test::ScriptedPrompts prompts;
    QWidget owner;
    // Answers are used up in the order they are queued. The empty one must come back as an empty
    // path, which callers have to tell apart from a chosen folder.
    prompts.answerFolder("/data/NC");
    prompts.answerFolder("");
    EXPECT_EQ(browseForFolder(&owner, "Choose DNC Folder"), "/data/NC");
    EXPECT_EQ(browseForFolder(&owner, "Choose DNC Folder"), "");
    ASSERT_EQ(prompts.seen().size(), 2u);
    EXPECT_EQ(prompts.seen()[0].kind, "folder");
    EXPECT_EQ(prompts.seen()[0].title, "Choose DNC Folder");
    EXPECT_EQ(prompts.owner(), nullptr);
}
