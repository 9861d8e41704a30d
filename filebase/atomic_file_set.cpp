#include "filebase/atomic_file_set.h"

#include <algorithm>
#include <cerrno>
#include <sstream>

namespace blax {
namespace {

// The marker lists the files of the set and ends with this line; a marker without it was cut
// short before the commit point, so its set is dropped.
constexpr const char* kMarkerEnd = "END";
constexpr const char* kWorkingDirectory = "the working directory";

bool missing(const IoStatus& s) { return s.code == ENOENT; }

}  // namespace

std::string temporaryNameFor(const std::string& fileName) {
  auto dot = fileName.rfind('.');
  return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + ".NEW";
}

AtomicFileSet::AtomicFileSet(FileOps& ops, std::filesystem::path directory)
    : ops_(ops), directory_(std::move(directory)) {}

AtomicFileSet::~AtomicFileSet() {
  if (!committed_) abandon();
}

IoStatus AtomicFileSet::stage(const std::string& fileName, std::span<const std::uint8_t> bytes) {
  if (std::find(staged_.begin(), staged_.end(), fileName) == staged_.end()) {
    staged_.push_back(fileName);
  }
  IoStatus s = ops_.writeFileDurably(directory_ / temporaryNameFor(fileName), bytes);
  if (!s.ok()) failedFile_ = fileName;
  return s;
}

void AtomicFileSet::abandon() {
  if (committed_) return;
  for (const auto& name : staged_) ops_.removeFile(directory_ / temporaryNameFor(name));
  staged_.clear();
}

IoStatus AtomicFileSet::commit() {
  IoStatus s = ops_.syncDirectory(directory_);
  if (!s.ok()) {
    failedFile_ = kWorkingDirectory;
    abandon();
    return s;
  }

  std::string marker;
  for (const auto& name : staged_) marker += name + "\n";
  marker += std::string(kMarkerEnd) + "\n";
  std::span<const std::uint8_t> markerBytes(reinterpret_cast<const std::uint8_t*>(marker.data()),
                                            marker.size());
  s = ops_.writeFileDurably(directory_ / kCommitMarkerFile, markerBytes);
  if (!s.ok()) {
    failedFile_ = kCommitMarkerFile;
    IoStatus removed = ops_.removeFile(directory_ / kCommitMarkerFile);
    if (removed.ok() || missing(removed)) {
      abandon();
    } else {
      // The marker may be complete: leave the temporaries so that the next start completes
      // the set instead of half of it.
      committed_ = true;
    }
    return s;
  }
  // From here on the set is committed: a failure leaves the rest to the next recovery.
  committed_ = true;

  if (s = ops_.syncDirectory(directory_); !s.ok()) {
    failedFile_ = kWorkingDirectory;
    return s;
  }
  for (const auto& name : staged_) {
    if (s = ops_.renameFile(directory_ / temporaryNameFor(name), directory_ / name); !s.ok()) {
      failedFile_ = name;
      return s;
    }
  }
  if (s = ops_.syncDirectory(directory_); !s.ok()) {
    failedFile_ = kWorkingDirectory;
    return s;
  }
  if (s = ops_.removeFile(directory_ / kCommitMarkerFile); !s.ok()) {
    failedFile_ = kCommitMarkerFile;
    return s;
  }
  if (s = ops_.syncDirectory(directory_); !s.ok()) {
    failedFile_ = kWorkingDirectory;
    return s;
  }
  return {};
}

IoStatus recoverInterruptedCommit(FileOps& ops, const std::filesystem::path& directory,
                                  std::span<const std::string> fileNames, std::string& failedFile) {
  std::vector<std::uint8_t> bytes;
  IoStatus s = ops.readFile(directory / kCommitMarkerFile, bytes, false);
  bool markerPresent = s.ok();
  if (!s.ok() && !missing(s)) {
    failedFile = kCommitMarkerFile;
    return s;
  }

  std::vector<std::string> listed;
  bool complete = false;
  if (markerPresent) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
      if (line == kMarkerEnd && in.peek() == EOF) {
        complete = true;
        break;
      }
      // Only the filebase's own names are ever acted on, whatever the marker holds.
      if (std::find(fileNames.begin(), fileNames.end(), line) != fileNames.end()) {
        listed.push_back(line);
      }
    }
  }

  if (complete) {
    for (const auto& name : listed) {
      s = ops.renameFile(directory / temporaryNameFor(name), directory / name);
      if (!s.ok() && !missing(s)) {  // missing: renamed before the interruption
        failedFile = name;
        return s;
      }
    }
    if (s = ops.syncDirectory(directory); !s.ok()) {
      failedFile = kWorkingDirectory;
      return s;
    }
  }
  // Temporaries not moved by now belong to a set that never reached its commit point.
  for (const auto& name : fileNames) ops.removeFile(directory / temporaryNameFor(name));
  if (markerPresent) {
    if (s = ops.removeFile(directory / kCommitMarkerFile); !s.ok() && !missing(s)) {
      failedFile = kCommitMarkerFile;
      return s;
    }
    if (s = ops.syncDirectory(directory); !s.ok()) {
      failedFile = kWorkingDirectory;
      return s;
    }
  }
  return {};
}

}  // namespace blax
