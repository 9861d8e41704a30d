// How a folder is shared decides the mode and group of every file the programs create in
// it; and the file system under a folder decides how it is locked.

#include "filebase/shared_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/filebase/filebase_fixture.h"

namespace blax {
namespace {

namespace fs = std::filesystem;
using test::kNobody;
using test::runAsNobody;
using test::ScratchDir;

// Stands for the folder's group in these tests. It has to differ from the creating process's own
// group, or the st_gid checks could not tell a group that was given from the default one.
constexpr unsigned kUsersGroup = 100;

// Uses lstat, so a link is described itself and not its target. A failed call fails the test and
// returns a zeroed struct, whose mode reads as 0.
struct stat lstatOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

// Creates `name` in `dir` as a program would (mode 0666 through the umask), shares it and
// returns its mode.
unsigned createShared(const fs::path& dir, const char* name) {
  // The sharing is read from the folder first, because the new file's descriptor is then adjusted
  // to match it.
  const FolderSharing sharing = folderSharing(dir);
  EXPECT_EQ(sharing.error, 0);
  // O_EXCL makes sure the mode returned belongs to a file created here, so each call in one folder
  // needs a new name.
  const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  EXPECT_GE(fd, 0) << name;
  EXPECT_EQ(shareCreatedFile(fd, sharing), 0);
  ::close(fd);
  return lstatOf(dir / name).st_mode & 07777;
}

// The umask belongs to the whole process, so the old one is put back at the end of the scope;
// otherwise one case's mask would leak into the next.
class UmaskGuard {
 public:
  explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskGuard() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(FolderSharing, SetgidOrGroupWritableFoldersGiveTheGroupReadAndWriteWhateverTheUmask) {
  // Sharing adds group read and write to what the umask left and touches nothing else. With 02775
  // and umask 077, open gives 0600 and sharing makes it 0660; with 0775 and 022, 0644 becomes
  // 0664. The row 0755 with 002 ends at 0664 through the umask alone, though the folder is not
  // shared.
  struct Case {
    unsigned folderMode;
    mode_t umask;
    bool shared;
    unsigned fileMode;
  } const cases[] = {
      {0755, 022, false, 0644}, {0700, 077, false, 0600}, {0775, 022, true, 0664},
      {02755, 022, true, 0664}, {02775, 077, true, 0660}, {02770, 027, true, 0660},
      {0775, 002, true, 0664},  {0755, 002, false, 0664}, {01777, 022, true, 0664},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::oct << "folder " << c.folderMode << " umask " << c.umask);
    ScratchDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), c.folderMode), 0);
    // Set after the scratch folder exists, so the case's mask applies only to the file created in
    // it.
    UmaskGuard mask(c.umask);
    EXPECT_EQ(folderSharing(dir.path()).shared, c.shared);
    EXPECT_EQ(createShared(dir.path(), "BISYSLOG.DAT"), c.fileMode);
  }
}

TEST(FolderSharing, ACreatedFileTakesTheFolderGroupWhereTheCreatorMayGiveIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a folder by another group";
  ScratchDir dir;
  // Group-writable without setgid: the kernel gives a new file the creator's group.
  ASSERT_EQ(::chown(dir.path().c_str(), 0, kUsersGroup), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0775), 0);
  UmaskGuard mask(022);
  EXPECT_EQ(createShared(dir.path(), "BILOCK.LCK"), 0664u);
  EXPECT_EQ(lstatOf(dir.path() / "BILOCK.LCK").st_gid, kUsersGroup);

  // A member of the group gives it; one that is not keeps its own, the mode still set.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  // The exit codes tell the failures apart: 1 is a wrong mode, 2 a wrong group.
  const int code = runAsNobody(
      [&] {
        ::umask(077);
        if (createShared(dir.path(), "member.tmp") != 0660) return 1;
        return lstatOf(dir.path() / "member.tmp").st_gid == kUsersGroup ? 0 : 2;
      },
      {kNobody, kUsersGroup});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(runAsNobody([&] {
              ::umask(077);
              if (createShared(dir.path(), "stranger.tmp") != 0660) return 1;
              return lstatOf(dir.path() / "stranger.tmp").st_gid == kNobody ? 0 : 2;
            }),
            0);
}

// The path form reports failure as an errno value. The target starts at 0600, so a group bit added
// through the link would show.
TEST(FolderSharing, SharingByPathLeavesALinkAndItsTargetAlone) {
  ScratchDir dir;
  ScratchDir outside;
  ASSERT_EQ(::chmod(dir.path().c_str(), 02775), 0);
  const fs::path target = outside.path() / "target";
  ::close(::open(target.c_str(), O_WRONLY | O_CREAT, 0600));
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  fs::create_symlink(target, dir.path() / "BIJOURNL.DB-wal");
  const FolderSharing sharing = folderSharing(dir.path());
  EXPECT_EQ(shareCreatedFile(dir.path() / "BIJOURNL.DB-wal", sharing), ELOOP);
  EXPECT_EQ(lstatOf(target).st_mode & 07777, 0600u);
  EXPECT_EQ(shareCreatedFile(dir.path() / "missing", sharing), ENOENT);

  // With 022 the file really starts at 0644, so the 0664 below can only come from sharing.
  UmaskGuard mask(022);
  ::close(::open((dir.path() / "BIJOURNL.DB").c_str(), O_WRONLY | O_CREAT, 0644));
  EXPECT_EQ(shareCreatedFile(dir.path() / "BIJOURNL.DB", sharing), 0);
  EXPECT_EQ(lstatOf(dir.path() / "BIJOURNL.DB").st_mode & 07777, 0664u);
}

// An unreadable folder gives an errno value and counts as not shared, so a caller has to look at
// error before trusting shared.
TEST(FolderSharing, AFolderThatCannotBeLookedAtSaysWhy) {
  ScratchDir dir;
  EXPECT_EQ(folderSharing(dir.path() / "missing").error, ENOENT);
  ::close(::open((dir.path() / "file").c_str(), O_WRONLY | O_CREAT, 0644));
  EXPECT_EQ(folderSharing(dir.path() / "file").error, ENOTDIR);
  const FolderSharing none = folderSharing(dir.path() / "missing");
  EXPECT_FALSE(none.shared);
}

TEST(FolderSharing, APermissionMessageKeepsNameOwnerAndModeAsLongAsTheyFit) {
  ScratchDir dir;
  const fs::path file = dir.path() / "BISYSLOG.DAT";
  ::close(::open(file.c_str(), O_WRONLY | O_CREAT, 0644));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  // The owner is whichever account runs the test, so its name is taken from the facts, up to the
  // comma, and not written out here.
  const std::string owner =
      permissionFacts(file, false).substr(0, permissionFacts(file, false).find(','));
  const std::string head = " BISYSLOG.DAT: permission denied";
  // Each form is what a line of its own length gets: the way out shortens first, then the
  // word "owner" goes, then the way out, then the owner and mode.
  const std::string forms[] = {
      head + " (owner " + owner + ", mode 640). Ask for the folder to be made group-writable.",
      head + " (owner " + owner + ", mode 640). Ask for group write.",
      head + " (" + owner + ", mode 640). Ask for group write.",
      head + " (owner " + owner + ", mode 640).",
      head + " (" + owner + ", mode 640).",
      head + ".",
  };
  for (const std::string& form : forms) {
    // A line exactly as long as a form gets that form, and so does one a character longer, because
    // the next longer form needs more than one extra character.
    EXPECT_EQ(permissionMessage(file, "BISYSLOG.DAT", form.size()), form);
    EXPECT_EQ(permissionMessage(file, "BISYSLOG.DAT", form.size() + 1), form);
  }
  // Even the shortest form needs 33 characters here, so a width of 10 cuts the text after its
  // tenth character.
  EXPECT_EQ(permissionMessage(file, "BISYSLOG.DAT", 10), " BISYSLOG.");
}

// The kind is worked out from the number alone, so file servers are covered without mounting one.
// Local types share the one name "local".
TEST(FileSystemKind, FileServersAreToldFromLocalDisks) {
  struct Case {
    std::uint64_t magic;
    bool network;
    const char* name;
  } const cases[] = {
      {0x6969, true, "nfs"},
      {0xFF534D42, true, "cifs"},
      {0xFE534D42, true, "smb2"},
      {0x517B, true, "smb"},
      {0x01021997, true, "9p"},
      {0x65735546, true, "fuse"},
      {0xEF53, false, "local"},
      {0x01021994, false, "local"} /* tmpfs */,
      {0x9123683E, false, "local"} /* btrfs */,
      {0x794C7630, false, "local"} /* overlay */,
  };
  for (const Case& c : cases) {
    const FileSystemKind kind = fileSystemKindOfMagic(c.magic);
    EXPECT_EQ(kind.network, c.network) << std::hex << c.magic;
    EXPECT_EQ(kind.name, c.name) << std::hex << c.magic;
  }
}

// The scratch folder may lie on any file system, so only a successful look and a non-zero magic
// are checked, not the kind.
TEST(FileSystemKind, AScratchFolderIsLookedAtAndAMissingPathIsAnError) {
  ScratchDir dir;
  const FileSystemKind here = fileSystemKind(dir.path());
  EXPECT_EQ(here.error, 0);
  EXPECT_NE(here.magic, 0u);
  const FileSystemKind missing = fileSystemKind(dir.path() / "missing");
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_FALSE(missing.network);
}

}  // namespace
}  // namespace blax
