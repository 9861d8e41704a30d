// The print file and the text copies in a folder that a class shares: created the group's,
// never written through whatever another account planted under their names, and a print
// file that cannot be written named with its reason.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/printer_host.h"
#include "tests/support/planted_entry.h"

namespace blax {
namespace {

namespace fs = std::filesystem;

// The tests run print output against throwaway folders under /tmp, each deleted with its contents
// when its Folder object goes out of scope. Steps that could block, or that need another account,
// run in a forked child whose exit code carries the verdict back: 0 for success, a small number
// for the check that failed, 98 or 99 for trouble in the child itself. The parent then looks at
// what is left on disk, because expectations recorded inside the child would be lost with it.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/blax-print-files-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as an empty string, so a comparison with non-empty text also
// fails when the file is missing.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> page(const std::string& s) { return {s.begin(), s.end()}; }

HostPrinterPorts printFileIn(const fs::path& dir) {
  HostPrinterOptions o;
  o.workingDirectory = dir.string();
  // This folder is never created, so no line printer is found and port 1 falls back to BLAXPRN.PRN
  // in dir.
  o.deviceRoot = (dir / "no-devices").string();
  return HostPrinterPorts(o);
}

bool ready(HostPrinterPorts& p) { return (p.status(1) & printer_status::kSelected) != 0; }

// body's result in a child process, with an alarm: a hang is 99.
int inChild(const std::function<int()>& body, bool asNobody = false) {
  // Output still buffered at the fork would exist in both processes and could be written twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  // The child leaves only through _exit, so it neither goes on with the remaining tests nor runs
  // the destructors that would delete the parent's folders.
  if (pid == 0) {
    ::alarm(10);
    if (asNobody) {
      const gid_t nobody = 65534;
      // Groups go first and the user last: once the user ID is no longer root's, the process may
      // not change its groups.
      if (::setgroups(1, &nobody) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
          ::setresuid(65534, 65534, 65534) != 0) {
        ::_exit(98);
      }
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by any signal gives 99, so a crash looks the same here as the alarm ending a hang.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

using testing::describe;
using testing::kPlantedKinds;
using testing::plant;
using testing::Planted;

TEST(PrintFiles, WhatWasPlantedUnderTheirNamesIsNeverWrittenThrough) {
  const bool root = ::geteuid() == 0;
  const std::string copy = "REPORT-A-S1-P02.TXT";
  for (const std::string& name : {std::string("BLAXPRN.PRN"), copy, copy + ".tmp"}) {
    for (const Planted kind : kPlantedKinds) {
      if (kind == Planted::kDevice && !root) continue;  // mknod needs root
      SCOPED_TRACE(name + " as " + describe(kind));
      Folder dir;
      Folder outside;
      const fs::path precious = outside.path() / "precious";
      std::ofstream(precious) << "keep";
      ASSERT_TRUE(plant(kind, dir.path() / name, precious));

      if (name == "BLAXPRN.PRN") {
        // Not ready, the page refused, and the message names the entry.
        const int code = inChild([&] {
          HostPrinterPorts p = printFileIn(dir.path());
          if (ready(p)) return 1;
          if (p.write(page("page\f"))) return 2;
          const std::string trouble = p.trouble();
          // find must return 0, so the message has to begin with the space and the file name; 76
          // characters is the longest accepted.
          if (trouble.find(" BLAXPRN.PRN is ") != 0 || trouble.size() > 76) return 3;
          return 0;
        });
        EXPECT_EQ(code, 0);
      } else {
        // The copy replaces what stood under its name, or, where it cannot (a directory),
        // fails with the reason; a planted temporary name is not used at all.
        const int code = inChild([&] {
          errno = 0;
          const bool written = writePrintCopy((dir.path() / copy).string(), "the report\n");
          // Only a directory under the final name may make the copy fail. A directory under the
          // .tmp name must not, so that case goes on to the checks below.
          if (kind == Planted::kDirectory && name == copy)
            return !written && errno == EISDIR ? 0 : 4;
          if (!written) return 5;
          return contents(dir.path() / copy) == "the report\n" ? 0 : 6;
        });
        EXPECT_EQ(code, 0);
        if (name == copy && kind != Planted::kDirectory) {
          EXPECT_FALSE(fs::is_symlink(dir.path() / copy));
          // symlink_status does not follow links, so a link to a regular file would not pass.
          EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / copy)));
        }
      }
      EXPECT_EQ(contents(precious), "keep") << "written outside the folder";
    }
  }
}

TEST(PrintFiles, InASharedFolderTheyAreTheGroupsWhateverTheUmask) {
  for (const unsigned folderMode : {02775u, 0755u}) {
    Folder dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), folderMode), 0);
    // Under this umask a file created with mode 0666 ends as 0644, so the 0664 expected in the
    // 02775 folder cannot come from a plain create.
    const mode_t old = ::umask(022);
    HostPrinterPorts p = printFileIn(dir.path());
    ASSERT_TRUE(p.write(page("page\f")));
    ASSERT_TRUE(writePrintCopy((dir.path() / "REPORT-A-S1-P03.TXT").string(), "copy\n"));
    ::umask(old);
    const unsigned expected = folderMode == 02775u ? 0664u : 0644u;
    for (const char* name : {"BLAXPRN.PRN", "REPORT-A-S1-P03.TXT"}) {
      struct stat st {};
      ASSERT_EQ(::lstat((dir.path() / name).c_str(), &st), 0);
      // The mask 07777 keeps the set-ID and sticky bits, so these must be clear as well.
      EXPECT_EQ(st.st_mode & 07777, expected)
          << name << " in a folder of mode " << std::oct << folderMode;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "a temporary was left behind";
  }
}

TEST(PrintFiles, APrintFileThisAccountMayNotWriteIsNamedWithOwnerAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a part as another account";
  Folder dir;
  // mkdtemp makes the folder 0700, which the other account could not even enter; opened up, only
  // the file's own mode stands in the way.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  std::ofstream(dir.path() / "BLAXPRN.PRN") << "first page\f";
  ASSERT_EQ(::chmod((dir.path() / "BLAXPRN.PRN").c_str(), 0644), 0);
  const int code = inChild(
      [&] {
        HostPrinterPorts p = printFileIn(dir.path());
        if (ready(p)) return 1;
        return p.trouble() ==
                       " BLAXPRN.PRN: permission denied (owner root, mode 644). Ask for group "
                       "write."
                   ? 0
                   : 2;
      },
      true);
  EXPECT_EQ(code, 0);
  // One it may write has no trouble to tell.
  HostPrinterPorts own = printFileIn(dir.path());
  EXPECT_TRUE(ready(own));
  EXPECT_EQ(own.trouble(), "");
}

}  // namespace
}  // namespace blax
