#pragma once
// Keeping the journal small: markets that can no longer be played (finished, with every
// session ended, or replaced by a later market of their area) moved out of the journal into
// an archive, a journal of their own that every reader reads as it reads the journal.

#include <filesystem>
#include <string>

namespace blax {

struct ArchiveResult {
  int markets = 0;      // moved to the archive
  bool shrunk = false;  // the journal's file was made smaller (no other program had it open)
  std::string error;    // empty on success; nothing moved then
};

// Moves those markets, with their sessions, commits, computations and results, from `journal`
// into `archive` (made when missing; numbered after what it already holds). One transaction
// on each file: a failure leaves both as they were, apart from an archive made empty.
ArchiveResult archiveMarkets(const std::filesystem::path& journal,
                             const std::filesystem::path& archive);

}  // namespace blax
