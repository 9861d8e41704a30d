#pragma once
// The few file operations the filebase needs, behind an interface so that tests can make any
// one of them fail (or stop the program dead) and check what is left on disk.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace blax {

// Which part of an operation failed: opening and reading are told apart because the start-up
// messages differ.
enum class IoStep { kNone, kOpen, kRead, kWrite, kSync, kClose, kRename, kRemove };

struct IoStatus {
  int code = 0;  // errno; 0 = success
  IoStep step = IoStep::kNone;

  bool ok() const { return code == 0; }
  static IoStatus failed(IoStep step, int code) { return IoStatus{code, step}; }
};

class FileOps {
 public:
  virtual ~FileOps() = default;

  // Reads the whole file. readWrite opens it for reading and writing (the check that a file
  // the program will replace later is not read-only).
  virtual IoStatus readFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                            bool readWrite) = 0;
  // Creates or truncates the file, writes all bytes, and syncs them to the disk.
  virtual IoStatus writeFileDurably(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes) = 0;
  // Atomically replaces `to` with `from`.
  virtual IoStatus renameFile(const std::filesystem::path& from,
                              const std::filesystem::path& to) = 0;
  // ENOENT is reported like any other error; callers that do not care ignore it.
  virtual IoStatus removeFile(const std::filesystem::path& path) = 0;
  // Makes the directory's entries (creations, renames, removals) durable.
  virtual IoStatus syncDirectory(const std::filesystem::path& dir) = 0;
};

// The real operating system's files.
std::unique_ptr<FileOps> makePosixFileOps();

// "No such file or directory (error 2)"
std::string describeOsError(int code);

}  // namespace blax
