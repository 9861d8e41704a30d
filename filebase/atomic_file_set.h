#pragma once
// Replacing several filebase files as one: every new file is first written whole under a
// temporary name and synced; a small commit marker naming them is then written and synced;
// only then are the temporaries renamed over the real files, and the marker is removed.
// Whatever stops the program on the way, the next start (recoverInterruptedCommit) finds
// either a complete marker and finishes the renames, or none and drops the temporaries, so the
// filebase is always the last complete set.
//
// A file that is a symbolic link is replaced where it really lives: its temporary is written
// beside the link's target, so that the rename stays within one folder and the link stays.
// The new copy takes the permissions and group of the file it replaces.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "filebase/file_ops.h"

namespace blax {

inline constexpr const char* kCommitMarkerFile = "BICOMMIT.MRK";
// failedFile() of a failure of the folder itself (its entries could not be synced).
inline constexpr const char* kWorkingDirectoryName = "the folder";

// "BI0DR.DAT" -> "BI0DR.NEW"
std::string temporaryNameFor(const std::string& fileName);

class AtomicFileSet {
 public:
  // kRefuse: a file whose mode or permissions say it may not be written is not replaced;
  // stage() fails with IoStep::kReadOnly. kReplace: it is replaced all the same.
  enum class ReadOnlyFiles { kReplace, kRefuse };

  AtomicFileSet(FileOps& ops, std::filesystem::path directory,
                ReadOnlyFiles readOnly = ReadOnlyFiles::kReplace);
  ~AtomicFileSet();  // drops the temporaries of a set that was not committed
  AtomicFileSet(const AtomicFileSet&) = delete;
  AtomicFileSet& operator=(const AtomicFileSet&) = delete;

  // Writes the new contents of fileName (a bare name in the directory) to its temporary.
  IoStatus stage(const std::string& fileName, std::span<const std::uint8_t> bytes);
  // Puts every staged file in place. On failure before the marker is complete nothing has
  // changed. Once the marker is on the disk the set is written (landed()): each later step
  // is tried again a few times, and one that still fails is left to the next
  // recoverInterruptedCommit, which completes the set.
  IoStatus commit();
  // Removes the temporaries written so far (best effort).
  void abandon();

  // The commit marker is durable: the new files are the filebase from now on, even where
  // commit() reports that a later step failed.
  bool landed() const { return landed_; }
  // The marker's write failed and it could not be taken back: it may be complete on the
  // disk or not, so the next start either completes the set or drops it.
  bool unsettled() const { return committed_ && !landed_; }
  // The file whose operation failed last (for messages).
  const std::string& failedFile() const { return failedFile_; }

 private:
  struct Staged {
    std::string name;
    std::filesystem::path target;     // the file itself, links followed
    std::filesystem::path temporary;  // beside it
  };

  IoStatus syncFolders();
  IoStatus finishLanded();

  FileOps& ops_;
  std::filesystem::path directory_;
  ReadOnlyFiles readOnly_;
  std::vector<Staged> staged_;
  bool committed_ = false;  // the temporaries must stay: the marker may be complete
  bool landed_ = false;
  std::string failedFile_;
};

// At open, with the filebase lock held: finishes a commit whose marker is complete, otherwise
// removes stray temporaries of the given files. failedFile names the file of a failure.
IoStatus recoverInterruptedCommit(FileOps& ops, const std::filesystem::path& directory,
                                  std::span<const std::string> fileNames, std::string& failedFile);

}  // namespace blax
