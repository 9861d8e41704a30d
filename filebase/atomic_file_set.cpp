#include "filebase/atomic_file_set.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <sstream>
#include <thread>

namespace blax {
namespace {

// The marker lists the files of the set and ends with this line; a marker without it was cut
// short before the commit point, so its set is dropped.
constexpr const char* kMarkerEnd = "END";

// After the commit point a failing step is tried again after these pauses: a disk or a
// network share that stumbles once usually answers the next time.
constexpr std::array<std::chrono::milliseconds, 2> kRetryPauses = {std::chrono::milliseconds(50),
                                                                   std::chrono::milliseconds(250)};

bool missing(const IoStatus& s) { return s.code == ENOENT; }

// Runs op until it succeeds or the pauses are used up. A step that leaves nothing to do
// when tried again (the file already moved or removed by the failed try) counts as done.
template <class Op>
IoStatus retrying(Op op, bool missingMeansDone) {
  IoStatus s = op();
  for (auto pause : kRetryPauses) {
    if (s.ok()) break;
    std::this_thread::sleep_for(pause);
    const IoStatus before = s;
    s = op();
    if (missingMeansDone && missing(s) && !missing(before)) return {};
  }
  return s;
}

}  // namespace

std::string temporaryNameFor(const std::string& fileName) {
  auto dot = fileName.rfind('.');
  return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + ".NEW";
}

AtomicFileSet::AtomicFileSet(FileOps& ops, std::filesystem::path directory, ReadOnlyFiles readOnly)
    : ops_(ops), directory_(std::move(directory)), readOnly_(readOnly) {}

AtomicFileSet::~AtomicFileSet() {
  if (!committed_) abandon();
}

IoStatus AtomicFileSet::stage(const std::string& fileName, std::span<const std::uint8_t> bytes) {
  FileFacts facts;
  IoStatus s = ops_.inspectFile(directory_ / fileName, facts);
  if (s.ok() && readOnly_ == ReadOnlyFiles::kRefuse && facts.exists && !facts.writable) {
    s = IoStatus::failed(IoStep::kReadOnly, EACCES);
  }
  if (!s.ok()) {
    failedFile_ = fileName;
    return s;
  }
  Staged entry{fileName, facts.realPath, facts.realPath.parent_path() / temporaryNameFor(fileName)};
  auto it = std::find_if(staged_.begin(), staged_.end(),
                         [&](const Staged& st) { return st.name == fileName; });
  if (it == staged_.end()) {
    staged_.push_back(entry);
  } else {
    *it = entry;
  }
  s = ops_.writeFileDurablyLike(entry.temporary, bytes, facts);
  if (!s.ok()) failedFile_ = fileName;
  return s;
}

void AtomicFileSet::abandon() {
  if (committed_) return;
  for (const auto& st : staged_) ops_.removeFile(st.temporary);
  staged_.clear();
}

IoStatus AtomicFileSet::syncFolders() {
  std::vector<std::filesystem::path> folders = {directory_};
  for (const auto& st : staged_) {
    auto folder = st.temporary.parent_path();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  for (const auto& folder : folders) {
    if (IoStatus s = ops_.syncDirectory(folder); !s.ok()) return s;
  }
  return {};
}

IoStatus AtomicFileSet::commit() {
  IoStatus s = syncFolders();
  if (!s.ok()) {
    failedFile_ = kWorkingDirectoryName;
    abandon();
    return s;
  }

  std::string marker;
  for (const auto& st : staged_) marker += st.name + "\n";
  marker += std::string(kMarkerEnd) + "\n";
  std::span<const std::uint8_t> markerBytes(reinterpret_cast<const std::uint8_t*>(marker.data()),
                                            marker.size());
  const std::filesystem::path markerPath = directory_ / kCommitMarkerFile;
  s = ops_.writeFileDurably(markerPath, markerBytes);
  if (!s.ok()) {
    failedFile_ = kCommitMarkerFile;
    IoStatus removed = ops_.removeFile(markerPath);
    if (removed.ok() || missing(removed)) {
      abandon();
      return s;
    }
    // The marker may be complete and cannot be taken back: the temporaries stay, so that the
    // next start completes the set instead of half of it, and writing the marker once more
    // turns the uncertain state into a landed save.
    committed_ = true;
    if (!retrying([&] { return ops_.writeFileDurably(markerPath, markerBytes); }, false).ok()) {
      return s;
    }
  }
  committed_ = true;
  landed_ = true;
  return finishLanded();
}

IoStatus AtomicFileSet::finishLanded() {
  const std::filesystem::path markerPath = directory_ / kCommitMarkerFile;
  // The marker's name in the folder must be durable before any file is replaced: renames
  // that outlived a lost marker would leave a mixed filebase.
  if (IoStatus s = retrying([&] { return ops_.syncDirectory(directory_); }, false); !s.ok()) {
    failedFile_ = kWorkingDirectoryName;
    return s;
  }
  for (const auto& st : staged_) {
    IoStatus s = retrying([&] { return ops_.renameFile(st.temporary, st.target); }, true);
    if (!s.ok()) {
      failedFile_ = st.name;
      return s;
    }
  }
  if (IoStatus s = retrying([&] { return syncFolders(); }, false); !s.ok()) {
    failedFile_ = kWorkingDirectoryName;
    return s;
  }
  if (IoStatus s = retrying([&] { return ops_.removeFile(markerPath); }, true); !s.ok()) {
    failedFile_ = kCommitMarkerFile;
    return s;
  }
  if (IoStatus s = retrying([&] { return ops_.syncDirectory(directory_); }, false); !s.ok()) {
    failedFile_ = kWorkingDirectoryName;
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
      // The end line ends the marker: anything after it (a torn or appended marker) makes
      // it incomplete, even a second end line.
      if (line == kMarkerEnd) {
        complete = in.peek() == EOF;
        break;
      }
      // Only the filebase's own names are ever acted on, whatever the marker holds.
      if (std::find(fileNames.begin(), fileNames.end(), line) != fileNames.end()) {
        listed.push_back(line);
      }
    }
  }

  if (complete) {
    std::vector<std::filesystem::path> folders = {directory};
    for (const auto& name : listed) {
      // The temporary lies beside the file itself, as the save put it.
      FileFacts facts;
      if (s = ops.inspectFile(directory / name, facts); !s.ok()) {
        failedFile = name;
        return s;
      }
      const auto folder = facts.realPath.parent_path();
      s = ops.renameFile(folder / temporaryNameFor(name), facts.realPath);
      if (!s.ok() && !missing(s)) {  // missing: renamed before the interruption
        failedFile = name;
        return s;
      }
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        folders.push_back(folder);
      }
    }
    for (const auto& folder : folders) {
      if (s = ops.syncDirectory(folder); !s.ok()) {
        failedFile = kWorkingDirectoryName;
        return s;
      }
    }
  }
  // Temporaries not moved by now belong to a set that never reached its commit point. (One
  // beside a link's target is left: the next save of that file writes over it.)
  for (const auto& name : fileNames) ops.removeFile(directory / temporaryNameFor(name));
  if (markerPresent) {
    if (s = ops.removeFile(directory / kCommitMarkerFile); !s.ok() && !missing(s)) {
      failedFile = kCommitMarkerFile;
      return s;
    }
    if (s = ops.syncDirectory(directory); !s.ok()) {
      failedFile = kWorkingDirectoryName;
      return s;
    }
  }
  return {};
}

}  // namespace blax
