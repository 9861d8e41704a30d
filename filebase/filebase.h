#pragma once
// The filebase: the fixed-record files in the working directory that hold all seven market
// areas. This is the only code that opens them. Operations are called in this order by the
// game: readSystemLog, checkLogDate, readFactors, readActivitySummaries, loadArea (once an
// area is chosen), saveSession (on Y at the save question), closeFilebase.
//
// Start-up failures (the log, the factor file, the summaries) come back as a StartupResult
// whose message the game shows on the message line (waiting for a key) before it stops.
// saveSession returns a SaveResult so that the user can answer the save question again after
// a failure. Every other file failure throws FatalError with the OS error code.
//
// The filebase is locked for the lifetime of the object once readSystemLog (or lock) has
// succeeded, so that a second program cannot overwrite this one's saves.
//
// Every message returned here is the whole text of the message line and fits in it (76
// characters before its "***"), with what went wrong, the file and any error number first.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "filebase/file_ops.h"
#include "filebase/startup_stamp.h"
#include "records/market_state.h"

namespace blax {

inline constexpr const char* kSystemLogFile = "BISYSLOG.DAT";
inline constexpr const char* kFactorFile = "BIFACTRS.DAT";
inline constexpr const char* kActivitySummaryFile = "BI0LG.DAT";
inline constexpr const char* kStoreDetailFile = "BI0DR.DAT";
inline constexpr const char* kHistoryFile = "BI0SD.DAT";
inline constexpr const char* kDecisionFile = "BI0LD.DAT";
inline constexpr const char* kLockFile = "BILOCK.LCK";

// Record numbers (from 0) of an area's first record in the per-store files and in the
// history file.
inline constexpr int storeBlockStart(int areaIndex) { return areaIndex * 4; }
inline constexpr int historyBlockStart(int areaIndex) { return areaIndex * 6; }

// The start-up message texts; the file name is appended.
inline constexpr const char* kAssignErrorText = " I/O ASSIGN ERROR --- File: ";
inline constexpr const char* kResetErrorText = " I/O RESET  ERROR --- File: ";
inline constexpr const char* kReadErrorText = " I/O READ   ERROR --- File: ";
inline constexpr const char* kDateInconsistentText =
    " System DATE/TIME inconsistent with Log date.  Restart ...";
inline constexpr const char* kFilebaseInUseText =
    " The BLAX INC. filebase is in use by another program.  Try again later ...";

// Run-time error number for a file that ends before the record being read.
inline constexpr int kReadPastEndOfFile = 100;

// Characters of the message line before the "***" of a message that waits for a key.
inline constexpr std::size_t kMessageLineWidth = 76;

// The text cut to the message line, ending in "..." where it had to be cut.
std::string fitMessageLine(std::string text);

// Gives the file `path` beside the filebase of `directory` the group (where the caller may)
// and the read and write permissions of the filebase's files, so that the other accounts of
// a class that share the folder can use it as they use the filebase. Nothing changes when
// there is no filebase file yet, or `path` is not a regular file (a link is not followed).
void shareLikeFilebaseFiles(const std::filesystem::path& directory,
                            const std::filesystem::path& path);

struct StartupResult {
  enum class Kind {
    kOk,
    kStop,     // show the message, then end the program (exit code 0)
    kAbandon,  // show the message, then end the session as if the user quit at the market
               // choice: no save question, nothing written
  };
  Kind kind = Kind::kOk;
  std::string message;  // empty when ok

  bool ok() const { return kind == Kind::kOk; }
};

// Which market a save writes back. A market started in this run also becomes the system
// log's last game, keyed by its area and the period reached.
struct SaveTarget {
  char areaLetter = 'A';
  int storeCount = 0;
  int currentPeriod = 0;
  bool continuingMarket = false;
};

// ok: the save has happened. It may still have a message: when a step after the commit point
// failed, the next start finishes the save, and the message says so. Not ok: nothing was
// written, and the message says why (e.g. " Save failed on BI0DR.DAT: error 28, No space
// left on device", or a read-only file refused).
struct SaveResult {
  bool ok = true;
  int errorCode = 0;    // the operating system's error code
  std::string message;  // the message line's text; empty after a save without trouble
};

class Filebase {
 public:
  // directory: the working directory holding the files.
  explicit Filebase(std::filesystem::path directory);
  // For tests: every file operation goes through ops (which must outlive the object).
  Filebase(std::filesystem::path directory, FileOps& ops);
  ~Filebase();
  Filebase(const Filebase&) = delete;
  Filebase& operator=(const Filebase&) = delete;

  // Takes the filebase lock (held until destruction), then completes or drops a save that
  // an earlier run left half-way. Called by readSystemLog; the initializer calls it itself.
  // The lock is on the folder itself, which cannot be deleted away under a running game,
  // and on the lock file that earlier copies of the program lock; the lock file is opened
  // read-only where this account may not write it, and made with the mode and group of the
  // filebase's files (read and write for the group in a shared folder). On a file server's
  // file system the lock file alone is locked, with a POSIX record lock, which the server
  // carries to every machine.
  StartupResult lock();
  bool locked() const { return lockFd_ >= 0 || folderLockFd_ >= 0; }

  // Takes the lock, then reads record 0 of BISYSLOG.DAT into market.systemLog.
  StartupResult readSystemLog(MarketState& market);
  // Builds the start-up stamp from now and compares it with the log; on success the
  // in-memory log takes the new date and time.
  StartupResult checkLogDate(MarketState& market, const StampTime& now);
  // The texts of the start-up stamp (valid after checkLogDate).
  const StartupStamp& stamp() const { return stamp_; }
  // F1..F163 into market.factors. A file shorter than 163 factors throws FatalError.
  StartupResult readFactors(MarketState& market);
  // Every record of BI0LG.DAT into activitySummaries[1..]; records after the 28th are
  // ignored, and slots the file does not reach keep their contents.
  StartupResult readActivitySummaries(MarketState& market);
  // The area's store, history and decision records; currentMarket := historyRecords[1];
  // each decision record goes to both submittedDecisions and workingDecisions.
  void loadArea(MarketState& market, char areaLetter, int storeCount);
  // Before a saved market is continued: nullopt when every figure of its store, history and
  // decision records can be shown (records/shown_figures.h), otherwise the message that
  // names the first damaged record. Nothing in memory changes. File failures as loadArea.
  std::optional<std::string> checkArea(char areaLetter, int storeCount);
  // Writes the system log and the area's records (target.areaLetter, target.storeCount)
  // as one: either every file takes the new records or none does.
  SaveResult saveSession(MarketState& market, const SaveTarget& target);
  // Ends the use of the files. The lock stays until destruction.
  void closeFilebase();

  bool areaLoaded() const { return areaLoaded_; }
  const std::filesystem::path& directory() const { return directory_; }
  FileOps& fileOps() { return *ops_; }

 private:
  std::filesystem::path pathOf(const char* name) const { return directory_ / name; }
  [[noreturn]] void fail(const char* name, const char* operation, const IoStatus& status) const;
  std::vector<std::uint8_t> readAreaFile(const char* name, std::size_t recordSize,
                                         std::size_t first, std::size_t count);
  // The lock file, opened for locking (read-only where this account may not write it:
  // readOnly); -1 with errno, and in `odd` what stands there when it is no file.
  int openLockFile(std::string& odd, bool& readOnly) const;

  std::filesystem::path directory_;
  std::unique_ptr<FileOps> ownedOps_;
  FileOps* ops_;
  int lockFd_ = -1;
  int folderLockFd_ = -1;
  StartupStamp stamp_;
  bool areaLoaded_ = false;
};

}  // namespace blax
