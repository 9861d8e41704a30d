// Any member of a shared folder can put links and other entries in it. For every name the
// filebase creates or opens, each kind of planted entry: the program neither hangs nor
// writes outside the folder, and either plays and saves or stops with a message that names
// the entry.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "filebase/atomic_file_set.h"
#include "filebase/filebase.h"
#include "records/fatal_error.h"
#include "records/market_state.h"
#include "tests/filebase/filebase_fixture.h"
#include "tests/support/planted_entry.h"

namespace blax {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;

using testing::describe;
using testing::kPlantedKinds;
using testing::Planted;

const test::Bytes kOutside = {'k', 'e', 'e', 'p'};

bool plantAfresh(Planted kind, const fs::path& at, const fs::path& outsideFile) {
  fs::remove(at);
  return testing::plant(kind, at, outsideFile);
}

// Starts the game's filebase, loads area B, changes it and saves; the message of the first
// step that did not go through ("" when the save went through). In a child process with an
// alarm, so that a hang fails the test instead of stopping it: "hung" then.
std::string playAndSaveInChild(const fs::path& dir) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    ::alarm(10);
    std::string message;
    try {
      Filebase fb(dir);
      MarketState m;
      StartupResult r = fb.readSystemLog(m);
      if (r.ok()) r = fb.checkLogDate(m, {1993, 3, 4, 10, 0, 0});
      if (r.ok()) r = fb.readActivitySummaries(m);
      if (!r.ok()) {
        message = "start: " + r.message;
      } else {
        fb.loadArea(m, 'B', 3);
        m.storeRecords[1].cash = Real6(4242);
        SaveResult saved = fb.saveSession(m, SaveTarget{'B', 3, 4, true});
        if (!saved.ok || !saved.message.empty()) message = "save: " + saved.message;
      }
    } catch (const FatalError& e) {
      message = std::string("fatal: ") + e.what();
    }
    if (::write(pipeFds[1], message.data(), message.size()) < 0) ::_exit(3);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string message;
  char buffer[512];
  ssize_t n = 0;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) message.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGALRM ? "hung" : "killed";
  return message;
}

TEST(PlantedEntries, EveryNameTheFilebaseUsesRefusesOrReplacesWhatWasPlantedThere) {
  const std::string names[] = {
      kSystemLogFile, kActivitySummaryFile, kStoreDetailFile, kHistoryFile, kDecisionFile,
      kLockFile,      kCommitMarkerFile,    "BISYSLOG.NEW",   "BI0LG.NEW",  "BI0DR.NEW",
      "BI0SD.NEW",    "BI0LD.NEW",
  };
  const bool root = ::geteuid() == 0;
  for (const std::string& name : names) {
    for (Planted kind : kPlantedKinds) {
      if (kind == Planted::kDevice && !root) continue;  // mknod needs root
      SCOPED_TRACE(name + " as " + describe(kind));
      ScratchDir dir;
      ScratchDir outside;
      test::writeDistinctFilebase(dir.path());
      ASSERT_EQ(::chmod(dir.path().c_str(), 02775), 0);
      const fs::path outsideFile = outside.path() / "precious";
      const bool filebaseFile = name.ends_with(".DAT");
      if (kind == Planted::kOutsideLink && filebaseFile) {
        // A filebase file kept elsewhere through a link is saved where it lives.
        fs::rename(dir.path() / name, outsideFile);
        const test::Bytes before = test::readBytes(outsideFile);
        fs::create_symlink(outsideFile, dir.path() / name);
        EXPECT_EQ(playAndSaveInChild(dir.path()), "");
        EXPECT_TRUE(fs::is_symlink(dir.path() / name));
        if (name == kStoreDetailFile || name == kSystemLogFile) {
          EXPECT_NE(test::readBytes(outsideFile), before) << "not saved through the link";
        }
        continue;
      }
      test::writeBytes(outsideFile, kOutside);
      ASSERT_TRUE(plantAfresh(kind, dir.path() / name, outsideFile));

      const std::string message = playAndSaveInChild(dir.path());
      if (message == "hung") {
        ADD_FAILURE() << "hung";
        continue;
      }
      EXPECT_EQ(test::readBytes(outsideFile), kOutside) << "written outside the folder";
      if (!message.empty()) {
        EXPECT_NE(message.find(name), std::string::npos) << message;
        EXPECT_LE(message.size(), std::strlen("start: ") + kMessageLineWidth) << message;
        continue;
      }
      // Went through: the entry was replaced by the game's own file or removed (a lock
      // file's link to an existing file is only locked, and stays).
      struct stat st {};
      const bool there = ::lstat((dir.path() / name).c_str(), &st) == 0;
      if (name == kLockFile) {
        EXPECT_EQ(kind, Planted::kOutsideLink);
      } else {
        EXPECT_TRUE(!there || S_ISREG(st.st_mode)) << "the planted entry is still there";
      }
    }
  }
}

TEST(PlantedEntries, WhatStandsThereIsNamedInTheMessage) {
  // The messages themselves, for the cases where the game must stop.
  struct Case {
    std::string name;
    Planted kind;
    const char* message;
  } const cases[] = {
      {kLockFile, Planted::kDeadLink,
       "start:  BILOCK.LCK is a link to nothing, not a file: remove it from the folder."},
      {kLockFile, Planted::kFifo,
       "start:  BILOCK.LCK is a FIFO, not a file: remove it from the folder."},
      {kLockFile, Planted::kDirectory,
       "start:  BILOCK.LCK is a directory, not a file: remove it from the folder."},
      {kSystemLogFile, Planted::kFifo,
       "start:  BISYSLOG.DAT is a FIFO, not a file: remove it from the folder."},
      {kStoreDetailFile, Planted::kDeadLink,
       "start:  BI0DR.DAT is a link to nothing, not a file: remove it from the folder."},
      {kCommitMarkerFile, Planted::kDirectory,
       "start:  BICOMMIT.MRK is a directory, not a file: remove it from the folder."},
      {"BI0SD.NEW", Planted::kDirectory,
       "start:  BI0SD.NEW is a directory, not a file: remove it from the folder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " as " + describe(c.kind));
    ScratchDir dir;
    test::writeDistinctFilebase(dir.path());
    ASSERT_TRUE(plantAfresh(c.kind, dir.path() / c.name, dir.path() / "unused"));
    EXPECT_EQ(playAndSaveInChild(dir.path()), c.message);
  }
}

}  // namespace
}  // namespace blax
