// On a file server's file system flock may hold on one machine only: there the filebase
// lock is a POSIX record lock on the lock file, which the server carries to every machine.
// Two processes with statfs made to say NFS (a preloaded shim) show which lock is taken.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "filebase/filebase.h"
#include "tests/filebase/filebase_fixture.h"

namespace blax {
namespace {

using test::ScratchDir;

// The lock holder in a child process of its own, with the shim preloaded.
class Holder {
 public:
  Holder(const std::filesystem::path& dir, bool network) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> env = {std::string("LD_PRELOAD=") + BLAX_STATFS_SHIM};
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                  ":verify_asan_link_order=0");
    if (network) env.push_back("BLAX_TEST_NFS_ROOT=" + dir.string());
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      std::vector<char*> envp;
      for (auto& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      std::string program = BLAX_LOCK_HOLDER;
      std::string folder = dir.string();
      char* argv[] = {program.data(), folder.data(), nullptr};
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Holder() { release(); }

  pid_t pid() const { return pid_; }

  // The holder's first line: "locked" or the message that refused the lock.
  std::string said() {
    std::string line;
    char c = 0;
    pollfd p{stdout_, POLLIN, 0};
    while (::poll(&p, 1, 20000) > 0 && ::read(stdout_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  void release() {
    if (pid_ <= 0) return;
    ::close(stdin_);
    ::close(stdout_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
};

// The process holding a POSIX write lock on the file, 0 for none.
pid_t recordLockHolder(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  EXPECT_EQ(::fcntl(fd, F_GETLK, &probe), 0);
  ::close(fd);
  return probe.l_type == F_UNLCK ? 0 : probe.l_pid;
}

bool folderFlockFree(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

TEST(NetworkLock, OnAFileServerTheLockIsARecordLockThatKeepsASecondProgramOut) {
  ScratchDir dir;
  Holder first(dir.path(), true);
  ASSERT_EQ(first.said(), "locked");
  EXPECT_EQ(recordLockHolder(dir.path() / kLockFile), first.pid());
  EXPECT_TRUE(folderFlockFree(dir.path())) << "a folder flock means nothing on a file server";

  Holder second(dir.path(), true);
  EXPECT_EQ(second.said(), kFilebaseInUseText);
  second.release();
  first.release();
  Holder third(dir.path(), true);
  EXPECT_EQ(third.said(), "locked");
}

TEST(NetworkLock, OnALocalDiskTheFolderAndTheFileAreFlocked) {
  ScratchDir dir;
  Holder first(dir.path(), false);
  ASSERT_EQ(first.said(), "locked");
  EXPECT_EQ(recordLockHolder(dir.path() / kLockFile), 0);
  EXPECT_FALSE(folderFlockFree(dir.path()));
  Holder second(dir.path(), false);
  EXPECT_EQ(second.said(), kFilebaseInUseText);
}

}  // namespace
}  // namespace blax
