#pragma once
// A scratch working directory with a filebase whose every record is told apart by its
// contents, and a file-ops layer that fails or stops the program dead at a chosen step.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "filebase/file_ops.h"
#include "filebase/filebase.h"

namespace blax::test {

using Bytes = std::vector<std::uint8_t>;

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

Bytes readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const Bytes& bytes);
// Every regular file of the directory by name, except the lock file.
std::map<std::string, Bytes> snapshot(const std::filesystem::path& dir);

// Writes the five filebase files and the factor file. Record i of every file carries i in
// its figures; the log is dated 1993-03-03 9:05:07 and says no game was saved yet.
void writeDistinctFilebase(const std::filesystem::path& dir, int recordsInSummaryFile = 28);

// The ordinary account the tests run parts as: permission bits stop root from nothing.
inline constexpr unsigned kNobody = 65534;
// Runs body in a child process as the user nobody with the given groups (the first is its
// own) and returns the child's exit code; body's failures are its non-zero codes, told on
// standard error. -1 when this process cannot become another user (it is not root).
int runAsNobody(const std::function<int()>& body, std::vector<unsigned> groups = {kNobody});

// Thrown by FaultyFileOps to stand for the program being killed.
struct SimulatedCrash : std::runtime_error {
  SimulatedCrash() : std::runtime_error("simulated crash") {}
};

// Counts every operation; the one numbered failAt (from 0) fails with failCode, or in crash
// mode stops dead (a file being written keeps only its first half). With persistent set,
// every operation from failAt on fails, as a disk that has gone away. With countOnly set,
// only operations of that step are counted.
class FaultyFileOps : public FileOps {
 public:
  enum class Mode { kFail, kCrash };
  FaultyFileOps() : real_(makePosixFileOps()) {}

  int failAt = -1;
  Mode mode = Mode::kFail;
  int failCode = ENOSPC;
  bool persistent = false;
  IoStep countOnly = IoStep::kNone;
  int count = 0;

  IoStatus readFile(const std::filesystem::path& p, Bytes& out, bool rw) override {
    if (auto s = step(IoStep::kRead)) return *s;
    return real_->readFile(p, out, rw);
  }
  IoStatus writeFileDurably(const std::filesystem::path& p,
                            std::span<const std::uint8_t> bytes) override {
    if (crashesNow(IoStep::kWrite)) real_->writeFileDurably(p, bytes.first(bytes.size() / 2));
    if (auto s = step(IoStep::kWrite)) return *s;
    return real_->writeFileDurably(p, bytes);
  }
  IoStatus writeFileDurablyLike(const std::filesystem::path& p, std::span<const std::uint8_t> bytes,
                                const FileFacts& like) override {
    if (crashesNow(IoStep::kWrite)) {
      real_->writeFileDurablyLike(p, bytes.first(bytes.size() / 2), like);
    }
    if (auto s = step(IoStep::kWrite)) return *s;
    return real_->writeFileDurablyLike(p, bytes, like);
  }
  IoStatus renameFile(const std::filesystem::path& a, const std::filesystem::path& b) override {
    if (auto s = step(IoStep::kRename)) return *s;
    return real_->renameFile(a, b);
  }
  IoStatus removeFile(const std::filesystem::path& p) override {
    if (auto s = step(IoStep::kRemove)) return *s;
    return real_->removeFile(p);
  }
  IoStatus syncDirectory(const std::filesystem::path& d) override {
    if (auto s = step(IoStep::kSync)) return *s;
    return real_->syncDirectory(d);
  }
  IoStatus inspectFile(const std::filesystem::path& p, FileFacts& facts) override {
    if (auto s = step(IoStep::kOpen)) return *s;
    return real_->inspectFile(p, facts);
  }

 private:
  bool counted(IoStep what) const { return countOnly == IoStep::kNone || countOnly == what; }
  bool crashesNow(IoStep what) const {
    return mode == Mode::kCrash && counted(what) && count == failAt;
  }
  std::optional<IoStatus> step(IoStep what) {
    if (!counted(what)) return std::nullopt;
    const int n = count++;
    if (failAt < 0 || n < failAt || (n > failAt && !persistent)) return std::nullopt;
    if (mode == Mode::kCrash) throw SimulatedCrash();
    return IoStatus::failed(what, failCode);
  }
  std::unique_ptr<FileOps> real_;
};

}  // namespace blax::test
