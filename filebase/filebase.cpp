#include "filebase/filebase.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "filebase/atomic_file_set.h"
#include "filebase/damaged_figures.h"
#include "filebase/new_market.h"
#include "filebase/shared_folder.h"
#include "records/fatal_error.h"

namespace blax {
namespace {

const std::array<std::string, 5> kFilebaseFiles = {kSystemLogFile, kActivitySummaryFile,
                                                   kStoreDetailFile, kHistoryFile, kDecisionFile};

template <class Record>
Record recordAt(const std::vector<std::uint8_t>& bytes, std::size_t index) {
  return Record::decode(std::span<const std::uint8_t, Record::kSize>(
      bytes.data() + index * Record::kSize, Record::kSize));
}

template <class Record>
void putRecord(std::vector<std::uint8_t>& bytes, std::size_t index, const Record& record) {
  std::size_t offset = index * Record::kSize;
  // A file cut short (it can only be one the initializer did not make) grows to hold the
  // record instead of failing the save.
  if (bytes.size() < offset + Record::kSize) bytes.resize(offset + Record::kSize, 0);
  auto encoded = record.encode();
  std::copy(encoded.begin(), encoded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// What the filebase's files are like, for a lock file made beside them: the first of them
// that is there.
bool referenceFile(const std::filesystem::path& directory, struct stat& st) {
  for (const auto& name : kFilebaseFiles) {
    if (::stat((directory / name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}

std::string withError(std::string text, int code) { return text + describeOsError(code); }

SaveResult saveFailure(const std::filesystem::path& directory, const std::string& file,
                       const IoStatus& s) {
  struct stat st {};
  if (s.step == IoStep::kReadOnly && ::stat((directory / file).c_str(), &st) == 0 &&
      (st.st_mode & 0222) != 0) {
    // Not made read-only: another account's file that this one may not write.
    return {false, s.code, permissionMessage(directory / file, file, kMessageLineWidth)};
  }
  if (s.step == IoStep::kReadOnly) {
    return {false, s.code, " Not saved: " + file + " is read-only. Make it writable, or answer N."};
  }
  return {false, s.code, fitMessageLine(withError(" Save failed on " + file + ": ", s.code))};
}

// A marker that may or may not be on the disk: neither "saved" nor "failed" is true yet.
SaveResult saveUnsettled(const std::string& file, const IoStatus& s) {
  return {false, s.code,
          fitMessageLine(withError(" Save unsure; next start settles it (" + file + ": ", s.code) +
                         ")")};
}

// After the commit point the save has happened, whatever the later steps say.
SaveResult saveFinishedLater(const std::string& file, const IoStatus& s) {
  return {
      true, s.code,
      fitMessageLine(withError(" Saved; finished at next start (" + file + ": ", s.code) + ")")};
}

StartupResult stopWith(const char* text, const char* file) {
  return {StartupResult::Kind::kStop, std::string(text) + file};
}

// A name that cannot even be formed is the "assign" failure. A file this account may not
// open, or something else than a file under its name, is named with the reason and the way
// out; any other failure to open is the "reset" failure.
StartupResult openFailure(const std::filesystem::path& directory, const IoStatus& s,
                          const char* file) {
  if (s.code == EACCES || s.code == EPERM) {
    return {StartupResult::Kind::kStop,
            permissionMessage(directory / file, file, kMessageLineWidth)};
  }
  if (const std::string odd = oddEntry(directory / file); !odd.empty()) {
    return {StartupResult::Kind::kStop, fitMessageLine(oddEntryMessage(file, odd))};
  }
  return stopWith(s.code == ENAMETOOLONG ? kAssignErrorText : kResetErrorText, file);
}

// Something else than a file under a filebase file's name (a directory, a FIFO, a link to
// nothing), or a file whose mode lets somebody write it but not this account (a file
// another account made before the folder was shared): the game would be played and then
// could not be saved. A file made read-only on purpose is no such file.
std::optional<StartupResult> unusableFile(const std::filesystem::path& directory) {
  for (const auto& name : kFilebaseFiles) {
    const std::filesystem::path path = directory / name;
    if (const std::string what = oddEntry(path); !what.empty()) {
      return StartupResult{StartupResult::Kind::kStop, fitMessageLine(oddEntryMessage(name, what))};
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) {
      continue;
    }
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES) {
      return StartupResult{StartupResult::Kind::kStop,
                           permissionMessage(path, name, kMessageLineWidth)};
    }
  }
  return std::nullopt;
}

int areaIndexOf(char areaLetter) {
  int index = std::toupper(static_cast<unsigned char>(areaLetter)) - 'A';
  if (index < 0 || index > 6) {
    throw FatalError(kRangeCheck, std::string("market area '") + areaLetter + "' is not A to G");
  }
  return index;
}

void checkStoreCount(int storeCount) {
  if (storeCount < 1 || storeCount > 4) {
    throw FatalError(kRangeCheck,
                     "number of stores " + std::to_string(storeCount) + " is not 1 to 4");
  }
}

}  // namespace

Filebase::Filebase(std::filesystem::path directory)
    : directory_(std::move(directory)), ownedOps_(makePosixFileOps()), ops_(ownedOps_.get()) {}

Filebase::Filebase(std::filesystem::path directory, FileOps& ops)
    : directory_(std::move(directory)), ops_(&ops) {}

Filebase::~Filebase() {
  // Closing releases the locks.
  if (lockFd_ >= 0) ::close(lockFd_);
  if (folderLockFd_ >= 0) ::close(folderLockFd_);
}

std::string fitMessageLine(std::string text) {
  if (text.size() > kMessageLineWidth) {
    text.resize(kMessageLineWidth - 3);
    text += "...";
  }
  return text;
}

namespace {

// The group and mode of `like` for the open file `fd`; a step that is not allowed leaves
// that part as it was.
void shareAs(int fd, const struct stat& like) {
  if (::fchown(fd, static_cast<uid_t>(-1), like.st_gid) != 0) {
    // The group stays the creator's; the mode still says what the group may do.
  }
  if (::fchmod(fd, like.st_mode & 0666) != 0) {
    // Left as created: then only the creator may write it.
  }
}

}  // namespace

void shareLikeFilebaseFiles(const std::filesystem::path& directory,
                            const std::filesystem::path& path) {
  struct stat like {};
  if (!referenceFile(directory, like)) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) shareAs(fd, like);
  ::close(fd);
}

void Filebase::fail(const char* name, const char* operation, const IoStatus& status) const {
  throw FatalError(status.code, std::string("I/O error on ") + name + " while " + operation + ": " +
                                    std::strerror(status.code));
}

int Filebase::openLockFile(std::string& odd, bool& readOnly) const {
  const std::filesystem::path path = pathOf(kLockFile);
  const FolderSharing sharing = folderSharing(directory_);
  // Bounded: an entry that neither opens nor can be made (a link to nothing) ends the loop
  // with a message instead of spinning.
  constexpr int kTries = 5;
  readOnly = false;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // Without blocking: a FIFO planted under the name must not stop the program.
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      struct stat like {};
      const bool haveLike = !sharing.shared && referenceFile(directory_, like);
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  haveLike ? 0600 : 0666);
      if (fd >= 0) {
        // Another account of the group must be able to open it as the first one did.
        if (sharing.shared) {
          shareCreatedFile(fd, sharing);
        } else if (haveLike) {
          shareAs(fd, like);
        }
        return fd;
      }
      if (errno == EEXIST) continue;  // made by another program in between, or a dead link
    } else if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      // flock needs no write access: a lock file another account made is opened for reading.
      const int denied = errno;
      fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) errno = denied;
      readOnly = fd >= 0;
    }
    if (fd < 0) {
      const int code = errno;
      odd = oddEntry(path);
      errno = code;
      return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      odd = oddEntry(path);
      if (odd.empty()) odd = "not a regular file";
      errno = EINVAL;
      return -1;
    }
    return fd;
  }
  odd = oddEntry(path);
  errno = EEXIST;
  return -1;
}

namespace {

// The whole lock file locked with a POSIX record lock, which a file server carries to every
// machine (flock may hold on one machine only there). Needs the file open for writing.
bool recordLock(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
  return ::fcntl(fd, F_SETLK, &whole) == 0;
}

}  // namespace

StartupResult Filebase::lock() {
  if (locked()) return {};
  const StartupResult inUse{StartupResult::Kind::kStop, kFilebaseInUseText};
  const bool network = fileSystemKind(directory_).network;

  int folder = -1;
  if (!network) {
    folder =
        ::open(directory_.empty() ? "." : directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) != 0) {
      const int code = errno;
      ::close(folder);
      folder = -1;
      if (code == EWOULDBLOCK) return inUse;
      // A file system that cannot lock a folder: the lock file guards alone.
    }
  }

  std::string odd;
  bool readOnly = false;
  int file = openLockFile(odd, readOnly);
  int fileError = file < 0 ? errno : 0;
  if (file >= 0 && network && readOnly) {
    // A record lock for writing needs the file open for writing.
    ::close(file);
    file = -1;
    fileError = EACCES;
  }
  if (file >= 0 && !(network ? recordLock(file) : ::flock(file, LOCK_EX | LOCK_NB) == 0)) {
    fileError = errno;
    if (fileError == EACCES || fileError == EAGAIN) fileError = EWOULDBLOCK;
    ::close(file);
    file = -1;
  }
  const bool refused = !odd.empty() || fileError == EWOULDBLOCK || (network && file < 0);
  if (refused || (folder < 0 && file < 0)) {
    if (folder >= 0) ::close(folder);
    if (fileError == EWOULDBLOCK) return inUse;
    if (!odd.empty()) {
      return {StartupResult::Kind::kStop, fitMessageLine(oddEntryMessage(kLockFile, odd))};
    }
    return openFailure(directory_, IoStatus::failed(IoStep::kOpen, fileError), kLockFile);
  }
  folderLockFd_ = folder;
  lockFd_ = file;

  // Something else than a file under the commit marker's name would stop every start.
  if (const std::string what = oddEntry(pathOf(kCommitMarkerFile));
      !what.empty() && what != "a link to nothing") {
    return {StartupResult::Kind::kStop, fitMessageLine(oddEntryMessage(kCommitMarkerFile, what))};
  }
  std::string failedFile;
  IoStatus s = recoverInterruptedCommit(*ops_, directory_, kFilebaseFiles, failedFile);
  if (!s.ok()) fail(failedFile.c_str(), "completing the last save", s);
  // What recovery could not remove under a temporary's name (a directory) would fail every
  // save: said now, by its name.
  for (const auto& name : kFilebaseFiles) {
    const std::string temporary = temporaryNameFor(name);
    if (const std::string what = oddEntry(pathOf(temporary.c_str())); !what.empty()) {
      return {StartupResult::Kind::kStop, fitMessageLine(oddEntryMessage(temporary, what))};
    }
  }
  return {};
}

StartupResult Filebase::readSystemLog(MarketState& market) {
  if (StartupResult r = lock(); !r.ok()) return r;
  std::vector<std::uint8_t> bytes;
  IoStatus s = ops_->readFile(pathOf(kSystemLogFile), bytes, true);
  if (s.step == IoStep::kOpen) return openFailure(directory_, s, kSystemLogFile);
  if (!s.ok() || bytes.size() < SystemLogRecord::kSize) {
    return {StartupResult::Kind::kAbandon, std::string(kReadErrorText) + kSystemLogFile};
  }
  if (auto unusable = unusableFile(directory_)) return *unusable;
  market.systemLog = recordAt<SystemLogRecord>(bytes, 0);
  return {};
}

StartupResult Filebase::checkLogDate(MarketState& market, const StampTime& now) {
  stamp_ = makeStartupStamp(now, SecondsPadding::kBlank);
  std::string logged = market.systemLog.logDate.text() + market.systemLog.logTime.text();
  // std::string compares by unsigned character code, a prefix being the smaller.
  if (stamp_.full() > logged) {
    market.systemLog.logDate.assign(stamp_.date());
    market.systemLog.logTime.assign(stamp_.logTime());
    return {};
  }
  return {StartupResult::Kind::kAbandon, kDateInconsistentText};
}

StartupResult Filebase::readFactors(MarketState& market) {
  std::vector<std::uint8_t> bytes;
  IoStatus s = ops_->readFile(pathOf(kFactorFile), bytes, false);
  if (s.step == IoStep::kOpen) return openFailure(directory_, s, kFactorFile);
  if (!s.ok()) fail(kFactorFile, "reading the factors", s);
  if (bytes.size() < FactorTable::kSize) {
    throw FatalError(kReadPastEndOfFile, std::string("I/O error on ") + kFactorFile +
                                             ": it holds " + std::to_string(bytes.size() / 6) +
                                             " of the 163 factors");
  }
  FactorTable factors = recordAt<FactorTable>(bytes, 0);
  // A table that would stop every period with a division by zero is refused at once,
  // before a market is played on it.
  if (auto fault = checkFactors(factors)) {
    return {StartupResult::Kind::kStop, *fault + " --- File: " + kFactorFile};
  }
  market.factors = factors;
  return {};
}

StartupResult Filebase::readActivitySummaries(MarketState& market) {
  std::vector<std::uint8_t> bytes;
  IoStatus s = ops_->readFile(pathOf(kActivitySummaryFile), bytes, false);
  if (s.step == IoStep::kOpen) return openFailure(directory_, s, kActivitySummaryFile);
  if (!s.ok()) fail(kActivitySummaryFile, "reading the activity summaries", s);
  std::size_t records = bytes.size() / ActivitySummaryRecord::kSize;
  std::size_t slots = market.activitySummaries.size();
  for (std::size_t i = 1; i <= records && i <= slots; ++i) {
    market.activitySummaries[i] = recordAt<ActivitySummaryRecord>(bytes, i - 1);
  }
  return {};
}

std::vector<std::uint8_t> Filebase::readAreaFile(const char* name, std::size_t recordSize,
                                                 std::size_t first, std::size_t count) {
  std::vector<std::uint8_t> bytes;
  IoStatus s = ops_->readFile(pathOf(name), bytes, false);
  if (!s.ok()) fail(name, "loading the market area", s);
  if (bytes.size() < (first + count) * recordSize) {
    throw FatalError(kReadPastEndOfFile,
                     std::string("I/O error on ") + name +
                         " while loading the market area: the file ends before record " +
                         std::to_string(first + count));
  }
  return bytes;
}

void Filebase::loadArea(MarketState& market, char areaLetter, int storeCount) {
  const int area = areaIndexOf(areaLetter);
  checkStoreCount(storeCount);
  const auto count = static_cast<std::size_t>(storeCount);
  const std::size_t storeFirst = static_cast<std::size_t>(storeBlockStart(area));
  const std::size_t historyFirst = static_cast<std::size_t>(historyBlockStart(area));

  auto details = readAreaFile(kStoreDetailFile, StoreDetailRecord::kSize, storeFirst, count);
  auto history = readAreaFile(kHistoryFile, HistoryRecord::kSize, historyFirst, 6);
  auto decisions = readAreaFile(kDecisionFile, DecisionRecord::kSize, storeFirst, count);

  for (std::size_t s = 1; s <= count; ++s) {
    market.storeRecords[s] = recordAt<StoreDetailRecord>(details, storeFirst + s - 1);
  }
  for (std::size_t k = 1; k <= 6; ++k) {
    market.historyRecords[k] = recordAt<HistoryRecord>(history, historyFirst + k - 1);
  }
  market.currentMarket = market.historyRecords[1];
  for (std::size_t s = 1; s <= count; ++s) {
    DecisionRecord d = recordAt<DecisionRecord>(decisions, storeFirst + s - 1);
    market.submittedDecisions[s] = d;
    market.workingDecisions[s] = d;
  }
  areaLoaded_ = true;
}

std::optional<std::string> Filebase::checkArea(char areaLetter, int storeCount) {
  const int area = areaIndexOf(areaLetter);
  checkStoreCount(storeCount);
  const char letter = static_cast<char>('A' + area);
  const auto count = static_cast<std::size_t>(storeCount);
  const std::size_t storeFirst = static_cast<std::size_t>(storeBlockStart(area));
  const std::size_t historyFirst = static_cast<std::size_t>(historyBlockStart(area));
  // Record numbers in the messages count from 1, as the records themselves do.
  auto firstDamaged = [&]<class Record>(const char* name, std::size_t first,
                                        std::size_t n) -> std::optional<std::string> {
    const auto bytes = readAreaFile(name, Record::kSize, first, n);
    for (std::size_t i = first; i < first + n; ++i) {
      if (!figuresShowable(recordAt<Record>(bytes, i))) {
        return damagedAreaMessage(letter, name, i + 1);
      }
    }
    return std::nullopt;
  };
  if (auto m = firstDamaged.operator()<StoreDetailRecord>(kStoreDetailFile, storeFirst, count)) {
    return m;
  }
  if (auto m = firstDamaged.operator()<HistoryRecord>(kHistoryFile, historyFirst, 6)) return m;
  return firstDamaged.operator()<DecisionRecord>(kDecisionFile, storeFirst, count);
}

SaveResult Filebase::saveSession(MarketState& market, const SaveTarget& target) {
  const int area = areaIndexOf(target.areaLetter);
  checkStoreCount(target.storeCount);
  const auto count = static_cast<std::size_t>(target.storeCount);
  const char letter = static_cast<char>('A' + area);

  if (!target.continuingMarket) {
    market.systemLog.lastAreaLetter = letter;
    char key[8];
    std::snprintf(key, sizeof key, "%c%2d", letter, target.currentPeriod);
    market.systemLog.lastGameKey.assign(key);
  }

  // A save that an earlier attempt of this run left after its commit point is finished
  // first, so that the files read below are the complete ones.
  std::string failedFile;
  if (IoStatus s = recoverInterruptedCommit(*ops_, directory_, kFilebaseFiles, failedFile);
      !s.ok()) {
    return saveFailure(directory_, failedFile, s);
  }

  std::array<std::vector<std::uint8_t>, 5> images;
  for (std::size_t f = 0; f < images.size(); ++f) {
    IoStatus s = ops_->readFile(pathOf(kFilebaseFiles[f].c_str()), images[f], false);
    if (!s.ok()) return saveFailure(directory_, kFilebaseFiles[f], s);
  }
  const std::size_t storeFirst = static_cast<std::size_t>(storeBlockStart(area));
  const std::size_t historyFirst = static_cast<std::size_t>(historyBlockStart(area));
  putRecord(images[0], 0, market.systemLog);
  for (std::size_t s = 1; s <= count; ++s) {
    putRecord(images[1], storeFirst + s - 1, market.activitySummaries[storeFirst + s]);
    putRecord(images[2], storeFirst + s - 1, market.storeRecords[s]);
    putRecord(images[4], storeFirst + s - 1, market.workingDecisions[s]);
  }
  for (std::size_t k = 1; k <= 6; ++k) {
    putRecord(images[3], historyFirst + k - 1, market.historyRecords[k]);
  }

  AtomicFileSet set(*ops_, directory_, AtomicFileSet::ReadOnlyFiles::kRefuse);
  for (std::size_t f = 0; f < images.size(); ++f) {
    if (IoStatus s = set.stage(kFilebaseFiles[f], images[f]); !s.ok()) {
      return saveFailure(directory_, kFilebaseFiles[f], s);
    }
  }
  if (IoStatus s = set.commit(); !s.ok()) {
    if (set.landed()) return saveFinishedLater(set.failedFile(), s);
    if (set.unsettled()) return saveUnsettled(set.failedFile(), s);
    return saveFailure(directory_, set.failedFile(), s);
  }
  return {};
}

void Filebase::closeFilebase() { areaLoaded_ = false; }

}  // namespace blax
