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
// messages differ. kReadOnly: a file the save would replace is read-only.
enum class IoStep { kNone, kOpen, kRead, kWrite, kSync, kClose, kRename, kRemove, kReadOnly };

struct IoStatus {
  int code = 0;  // errno; 0 = success
  IoStep step = IoStep::kNone;

  bool ok() const { return code == 0; }
  static IoStatus failed(IoStep step, int code) { return IoStatus{code, step}; }
};

// What the filebase must know of a file before it replaces it, so that the new copy takes
// its place as the old one stood: in the same folder as the file itself (a symbolic link is
// followed), with the same permissions and group.
struct FileFacts {
  std::filesystem::path realPath;  // symbolic links followed; the path asked for otherwise
  bool exists = false;
  std::uint32_t mode = 0;   // permission bits (the 0777 part)
  std::uint32_t group = 0;  // owning group
  bool writable = true;     // its mode allows writing and this program may write it
};

class FileOps {
 public:
  virtual ~FileOps() = default;

  // Reads the whole file. readWrite opens it for reading and writing (the check that a file
  // the program will replace later is not read-only). What is not a regular file (a FIFO, a
  // device, a directory) is not read: kOpen, with EISDIR or EINVAL.
  virtual IoStatus readFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                            bool readWrite) = 0;
  // Writes all bytes to a new file under a fresh name, syncs them to the disk and renames it
  // onto `path`: an entry planted under the name (a link, a FIFO) is replaced, never written
  // through. The file gets the permissions the user's umask gives, and read and write for
  // the folder's group in a shared folder (filebase/shared_folder.h).
  virtual IoStatus writeFileDurably(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes) = 0;
  // Atomically replaces `to` with `from`.
  virtual IoStatus renameFile(const std::filesystem::path& from,
                              const std::filesystem::path& to) = 0;
  // ENOENT is reported like any other error; callers that do not care ignore it.
  virtual IoStatus removeFile(const std::filesystem::path& path) = 0;
  // Makes the directory's entries (creations, renames, removals) durable.
  virtual IoStatus syncDirectory(const std::filesystem::path& dir) = 0;

  // A missing file is no failure (exists stays false). Stand-ins that keep no permissions
  // leave the defaults: the path itself, not there.
  virtual IoStatus inspectFile(const std::filesystem::path& path, FileFacts& facts) {
    facts = FileFacts{};
    facts.realPath = path;
    return {};
  }
  // As writeFileDurably, the new file taking the permissions and group of `like` when it
  // exists (the group only where this program may set it).
  virtual IoStatus writeFileDurablyLike(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes,
                                        const FileFacts& like) {
    (void)like;
    return writeFileDurably(path, bytes);
  }
};

// The real operating system's files.
std::unique_ptr<FileOps> makePosixFileOps();

// "error 2, No such file or directory": the number first, so that a message cut short at
// the end of its line still shows it.
std::string describeOsError(int code);

}  // namespace blax
