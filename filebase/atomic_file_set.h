#pragma once
// Replacing several filebase files as one: every new file is first written whole under a
// temporary name and synced; a small commit marker naming them is then written and synced;
// only then are the temporaries renamed over the real files, and the marker is removed.
// Whatever stops the program on the way, the next start (recoverInterruptedCommit) finds
// either a complete marker and finishes the renames, or none and drops the temporaries, so the
// filebase is always the last complete set.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "filebase/file_ops.h"

namespace blax {

inline constexpr const char* kCommitMarkerFile = "BICOMMIT.MRK";

// "BI0DR.DAT" -> "BI0DR.NEW"
std::string temporaryNameFor(const std::string& fileName);

class AtomicFileSet {
 public:
  AtomicFileSet(FileOps& ops, std::filesystem::path directory);
  ~AtomicFileSet();  // drops the temporaries of a set that was not committed
  AtomicFileSet(const AtomicFileSet&) = delete;
  AtomicFileSet& operator=(const AtomicFileSet&) = delete;

  // Writes the new contents of fileName (a bare name in the directory) to its temporary.
  IoStatus stage(const std::string& fileName, std::span<const std::uint8_t> bytes);
  // Puts every staged file in place. On failure before the marker is complete nothing has
  // changed; after it the files are completed by the next recoverInterruptedCommit.
  IoStatus commit();
  // Removes the temporaries written so far (best effort).
  void abandon();

  // The file whose operation failed last (for messages).
  const std::string& failedFile() const { return failedFile_; }

 private:
  FileOps& ops_;
  std::filesystem::path directory_;
  std::vector<std::string> staged_;
  bool committed_ = false;
  std::string failedFile_;
};

// At open, with the filebase lock held: finishes a commit whose marker is complete, otherwise
// removes stray temporaries of the given files. failedFile names the file of a failure.
IoStatus recoverInterruptedCommit(FileOps& ops, const std::filesystem::path& directory,
                                  std::span<const std::string> fileNames, std::string& failedFile);

}  // namespace blax
