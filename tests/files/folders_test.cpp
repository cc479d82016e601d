/*
 * Tests the file helpers: case-insensitive lookup, path joining and file length, and the program
 * folder and private state folder, both of which can be overridden. They also cover atomic
 * replacement of a file through a hidden temporary beside it, copying a file into place, and the
 * list of drives offered for picking from a mount table. The overrides and the environment are
 * process-wide, so each test puts them back. TearDown clears the temp folder override, and tests
 * that change XDG_STATE_HOME or HOME restore the old values. Failure paths use a scoped file size
 * limit, folder modes and a held file lock to show that the old file survives and only stale
 * temporaries are removed.
 */
#include "platform/files/atomic_file.h"
#include "platform/files/drives.h"
#include "platform/files/folders.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace files;
using testsupport::modeOf;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class Folders : public testsupport::TempDirTest {
protected:
    void TearDown() override { setTempDirOverride(QString()); }
};

} // namespace

TEST_F(Folders, CaseInsensitiveLookupLengthAndJoin) {
    // Three bytes on disk, under a lower-case name.
    writeFile(path("velki.mdb"), " \r\n");
    EXPECT_EQ(findFileNoCase(folder(), "VELKI.MDB"), path("velki.mdb"));
    EXPECT_TRUE(existsNoCase(folder(), "VeLkI.MdB"));
    // A missing file gets the fixed spelling.
    EXPECT_EQ(findFileNoCase(folder() + "/", "VELK.INI"), folder() + "/VELK.INI");
    EXPECT_FALSE(existsNoCase(folder(), "VELK.INI"));
    EXPECT_EQ(fileLength(path("velki.mdb")), 3);
    // A missing file and a folder both report length 0.
    EXPECT_EQ(fileLength(path("NONE.DAT")), 0);
    EXPECT_EQ(fileLength(folder()), 0);
    // The join always has exactly one slash between the parts.
    EXPECT_EQ(joinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(joinPath("/a", "b"), "/a/b");
}

TEST(ProgramFolder, IsTheExecutablesFolderUnlessInjected) {
    EXPECT_EQ(programFolder(), QCoreApplication::applicationDirPath());
    setProgramFolder("/opt/velk/");
    // The trailing slash is dropped.
    EXPECT_EQ(programFolder(), "/opt/velk");
    // An empty value undoes the injection.
    setProgramFolder(QString());
    EXPECT_EQ(programFolder(), QCoreApplication::applicationDirPath());
}

TEST_F(Folders, TempDirIsCreatedPrivate) {
    const QString wanted = path("state/velk");
    setTempDirOverride(wanted);
    // Creates the folder, along with its missing parent, and returns it with a trailing slash.
    EXPECT_EQ(GetTempDir(), wanted + "/");
    EXPECT_EQ(modeOf(wanted), mode_t(0700));
}

TEST_F(Folders, DefaultTempDirFollowsXdgStateHome) {
    // Keeps the old values so they can be put back at the end.
    const QByteArray oldXdg = qgetenv("XDG_STATE_HOME"), oldHome = qgetenv("HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder()));
    // With XDG_STATE_HOME set, the folder is velk inside it.
    EXPECT_EQ(GetTempDir(), folder() + "/velk/");
    qunsetenv("XDG_STATE_HOME");
    qputenv("HOME", QFile::encodeName(folder()));
    // Without XDG_STATE_HOME, HOME/.local/state/velk is used and created with mode 0700.
    EXPECT_EQ(GetTempDir(), folder() + "/.local/state/velk/");
    EXPECT_EQ(modeOf(folder() + "/.local/state/velk"), mode_t(0700));
    oldXdg.isNull() ? qunsetenv("XDG_STATE_HOME") : qputenv("XDG_STATE_HOME", oldXdg);
    qputenv("HOME", oldHome);
}

TEST_F(Folders, TempDirRefusesAFolderOthersCanWriteAndAPlainFile) {
    ASSERT_TRUE(QDir().mkdir(path("shared")));
    ::chmod(QFile::encodeName(path("shared")).constData(), 0777);
    // A folder that others can write to is refused, which gives an empty result.
    setTempDirOverride(path("shared"));
    EXPECT_EQ(GetTempDir(), QString());
    writeFile(path("file"));
    // A plain file in the folder's place is refused too.
    setTempDirOverride(path("file"));
    EXPECT_EQ(GetTempDir(), QString());
}

TEST_F(Folders, TempDirRefusesALinkPlantedInASharedStateFolder) {
    // A folder of the user's own, private as required, and the link someone placed where the
    // private folder would be created.
    ASSERT_TRUE(QDir().mkdir(path("mine")));
    ::chmod(QFile::encodeName(path("mine")).constData(), 0700);
    ASSERT_TRUE(QDir().mkdir(path("shared")));
    // shared/velk is a link to a private folder. GetTempDir refuses it rather than follow it, and
    // does not remove it.
    ASSERT_TRUE(QFile::link(path("mine"), path("shared/velk")));
    const QByteArray oldXdg = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(path("shared")));
    EXPECT_EQ(GetTempDir(), QString());
    oldXdg.isNull() ? qunsetenv("XDG_STATE_HOME") : qputenv("XDG_STATE_HOME", oldXdg);
    EXPECT_TRUE(QFileInfo(path("shared/velk")).isSymLink()) << "left as it was";
}

TEST_F(Folders, AtomicWriteReplacesKeepingTheModeAndNoTemporaryFile) {
    const QString ini = path("VELK.INI");
    ASSERT_TRUE(atomicWrite(ini, "\"A\",\"PA\"\r\n"));
    ::chmod(QFile::encodeName(ini).constData(), 0640);
    QString error;
    // Replacing the file keeps the 0640 mode set between the two writes, and no temporary remains
    // afterwards.
    ASSERT_TRUE(atomicWrite(ini, "\"B\",\"NY\"\r\n", &error)) << error.toStdString();
    EXPECT_EQ(readFile(ini), "\"B\",\"NY\"\r\n");
    EXPECT_EQ(modeOf(ini), mode_t(0640));
    EXPECT_EQ(files(), QStringList{"VELK.INI"});
}

TEST_F(Folders, FailedAtomicWriteKeepsTheOldFile) {
    const QString search = path("SEARCH1.VKD");
    writeFile(search, "old");
    QString error;
    bool ok;
    {
        // Writes past 8 bytes fail only inside this block, so the 100-byte write cannot complete.
        testsupport::FileSizeLimit limit(8);
        ok = atomicWrite(search, QByteArray(100, 'x'), &error);
    }
    EXPECT_FALSE(ok);
    // The error message names the file.
    EXPECT_TRUE(error.contains("SEARCH1.VKD"));
    EXPECT_EQ(readFile(search), "old");
    EXPECT_EQ(files(), QStringList{"SEARCH1.VKD"});
}

// A killed run's file in the making goes at the next write of its file; a running writer's
// (locked), one just made, another file's and the user's own hidden files stay.
TEST_F(Folders, AKilledWritersTemporaryFileIsRemovedByTheNextWriterOfItsFile) {
    // Writes a file, then sets both its access and modification times age seconds in the past.
    const auto made = [&](const QString& name, time_t age) {
        writeFile(path(name), "x");
        const timespec times[2] = {{std::time(nullptr) - age, 0}, {std::time(nullptr) - age, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(path(name)).constData(), times, 0);
    };
    made(".VELK.INI.velk-Ab12Cd", 3600); // killed
    made(".VELK.INI.velk-Ab12Cd-journal", 3600);
    made(".VELK.INI.velk-Lk0001", 3600); // still written
    made(".VELK.INI.velk-Zz9999", 0);
    made(".VELKPA.MDB.velk-Ab12Cd", 3600); // another file's: it goes when that one is written
    made(".budget.velk-abc123", 3600);    // the user's
    made(".profile.backup", 3600);
    // Holding an exclusive lock on this temporary stands for a writer that is still running.
    const int writer = ::open(QFile::encodeName(path(".VELK.INI.velk-Lk0001")).constData(), O_RDONLY);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    ASSERT_TRUE(atomicWrite(path("VELK.INI"), "x"));
    ::close(writer);
    // The hour-old unlocked temporary of VELK.INI and its journal are gone. The locked one, the
    // fresh one, the one belonging to another file, and the names not of this form all stay.
    EXPECT_EQ(files(), QStringList({".VELK.INI.velk-Lk0001", ".VELK.INI.velk-Zz9999", ".VELKPA.MDB.velk-Ab12Cd",
                                    ".budget.velk-abc123", ".profile.backup", "VELK.INI"}));
}

TEST_F(Folders, AtomicWriteIntoAnUnwritableFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
    writeFile(path("VELK.INI"), "old");
    ::chmod(QFile::encodeName(folder()).constData(), 0500);
    QString error;
    EXPECT_FALSE(atomicWrite(path("VELK.INI"), "new", &error));
    ::chmod(QFile::encodeName(folder()).constData(), 0700);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path("VELK.INI")), "old");
}

TEST_F(Folders, AtomicWriteOverAFolderFailsAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(QDir().mkdir(path("INITIAL")));
    // A folder in the target's place makes the write fail, and the folder stays a folder.
    EXPECT_FALSE(atomicWrite(path("INITIAL"), "x"));
    EXPECT_TRUE(QFileInfo(path("INITIAL")).isDir());
    EXPECT_EQ(files(), QStringList());
}

TEST_F(Folders, CopyIntoPlaceDropsAStaleJournalAndAFailedCopyKeepsTheOldFile) {
    writeFile(path("REPORT.MDB"), "new");
    writeFile(path("WORK.MDB"), "old");
    writeFile(path("WORK.MDB-journal"), "journal of an interrupted run");
    // An empty string means success. The stale WORK.MDB-journal is removed, and the copy gets
    // owner read and write, mode 0600.
    EXPECT_EQ(copyIntoPlace(path("REPORT.MDB"), path("WORK.MDB"), QFileDevice::ReadOwner | QFileDevice::WriteOwner),
              QString());
    EXPECT_EQ(readFile(path("WORK.MDB")), "new");
    EXPECT_EQ(modeOf(path("WORK.MDB")), 0600u);
    EXPECT_EQ(files(), QStringList({"REPORT.MDB", "WORK.MDB"}));

    // A missing source and a folder as the destination each return a message and leave WORK.MDB as
    // it was.
    EXPECT_NE(copyIntoPlace(path("GONE.MDB"), path("WORK.MDB"), QFileDevice::ReadOwner), QString());
    ASSERT_TRUE(QDir().mkdir(path("INITIAL")));
    EXPECT_NE(copyIntoPlace(path("REPORT.MDB"), path("INITIAL"), QFileDevice::ReadOwner), QString());
    EXPECT_EQ(readFile(path("WORK.MDB")), "new");
    EXPECT_TRUE(QFileInfo(path("INITIAL")).isDir());
    EXPECT_EQ(files(), QStringList({"REPORT.MDB", "WORK.MDB"})); // no temporary copy left
}

TEST(Drives, TheHomeFolderTheWholeFileSystemAndTheUsersVolumesOnce) {
    // Left out are the pseudo file systems, /boot/efi, the snap and overlay mounts, and the
    // per-user runtime folder. A device mounted again elsewhere appears once, at its first mount
    // point, while the network share is kept.
    const QVector<files::Mount> mounts = {
        {"/", "/dev/sda2", "ext4"},
        {"/proc", "proc", "proc"},
        {"/sys/fs/cgroup", "cgroup2", "cgroup2"},
        {"/run/user/1000", "tmpfs", "tmpfs"},
        {"/boot/efi", "/dev/sda1", "vfat"},
        {"/snap/core/17", "/dev/loop3", "squashfs"},
        {"/etc/hosts", "/dev/sda2", "ext4"}, // a bind mount of the system disk
        {"/srv/data", "/dev/sdb1", "xfs"},
        {"/home/pat/data", "/dev/sdb1", "xfs"}, // the same disk bound again
        {"/media/pat/STICK", "/dev/sdc1", "vfat"},
        {"/run/media/pat/DVD", "/dev/sr0", "iso9660"},
        {"/mnt/share", "fileserver:/export", "nfs4"},
        {"/mnt/overlay", "overlay", "overlay"},
    };
    QStringList shown;
    for (const files::Drive& d : files::pickableDrives(mounts, "/home/pat"))
        shown << d.label + " = " + d.root;
    // Home comes first with its label, then /, and every root ends in a slash.
    EXPECT_EQ(shown, QStringList({"Home (/home/pat) = /home/pat/", "/ = /", "/srv/data = /srv/data/",
                                  "/media/pat/STICK = /media/pat/STICK/",
                                  "/run/media/pat/DVD = /run/media/pat/DVD/", "/mnt/share = /mnt/share/"}));
}
