#include "launcher/game_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "filebase/atomic_file_set.h"
#include "filebase/filebase.h"
#include "filebase/shared_folder.h"
#include "filebase/startup_stamp.h"
#include "initializer/initial_records.h"

namespace fs = std::filesystem;

namespace blax::launcher {

namespace {

constexpr const char* kTitlePicture = "blax31x.PCX";

// XDG Base Directory asks for the data home to be made with mode 0700
// when it is missing; the folders above it are made as usual.
void makeDataHome(const fs::path& directory, std::error_code& error) {
  const fs::path dataHome = directory.parent_path();
  if (present(dataHome)) return;
  fs::create_directories(dataHome.parent_path(), error);
  if (error) return;
  if (::mkdir(dataHome.c_str(), 0700) != 0 && errno != EEXIST)
    error.assign(errno, std::generic_category());
}

// Copied under a fresh temporary name (made where nothing stood, never through a link) and
// renamed, so that a copy cut short (a full disk) never stands in the directory as the real
// file, where it would be kept from then on. In a shared folder the copy is the group's.
bool copyInto(const fs::path& shipped, const fs::path& directory, std::ostream& messages) {
  const fs::path target = directory / shipped.filename();
  std::error_code error;
  std::ifstream in(shipped, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (!in && !in.eof()) error.assign(EIO, std::generic_category());
  fs::path temporary;
  int fd = -1;
  if (!error) {
    fd = blax::createFreshFile(directory / (".blax-copy-" + shipped.filename().string()), 0666,
                               temporary);
    if (fd < 0) error.assign(errno, std::generic_category());
  }
  std::size_t done = 0;
  while (!error && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error.assign(n < 0 ? errno : EIO, std::generic_category());
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (!error && ::fsync(fd) != 0) error.assign(errno, std::generic_category());
  if (fd >= 0 && ::close(fd) != 0 && !error) error.assign(errno, std::generic_category());
  if (!error) fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    if (!temporary.empty()) fs::remove(temporary, ignored);
    say(messages,
        "cannot copy " + shipped.string() + " to " + directory.string() + ": " + error.message());
    return false;
  }
  return true;
}

std::optional<std::string> contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A shipped table that differs from the directory's and was made after it: the directory's
// may have been tuned for the class, so the choice is left to the teacher.
void mentionNewerFactorTable(const fs::path& shipped, const fs::path& kept, LaunchSystem& system,
                             std::ostream& messages) {
  std::error_code error;
  const auto shippedTime = fs::last_write_time(shipped, error);
  if (error) return;
  const auto keptTime = fs::last_write_time(kept, error);
  if (error || shippedTime <= keptTime) return;
  const auto a = contents(shipped), b = contents(kept);
  if (!a || !b || *a == *b) return;
  messages << "blax: a newer factor table is installed:\n"
           << "        " << shipped.string() << "\n"
           << "      The game directory keeps its own:\n"
           << "        " << kept.string() << "\n"
           << "      To play with the new one, delete the directory's copy; blax copies\n"
           << "      the installed one on the next start.\n";
  if (system.interactive()) {
    messages << "Press Enter to start the game." << std::flush;
    system.waitForEnter();
  }
}

}  // namespace

void say(std::ostream& messages, const std::string& message) {
  messages << "blax: " << message << '\n';
}

bool present(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

bool prepareDirectory(const fs::path& directory, bool isDefault, std::ostream& messages) {
  std::error_code error;
  const fs::file_status status = fs::status(directory, error);
  if (error && status.type() != fs::file_type::not_found) {
    // A folder on the way that may not be searched: the reason, not "not a directory".
    say(messages,
        "cannot use " + directory.string() + " as the game directory: " + error.message());
    return false;
  }
  if (present(directory) && !fs::is_directory(status)) {
    say(messages,
        "cannot use " + directory.string() + " as the game directory: it is not a directory");
    return false;
  }
  error.clear();
  if (isDefault) makeDataHome(directory, error);
  if (!error) fs::create_directories(directory, error);
  if (error) {
    say(messages,
        "cannot create the game directory " + directory.string() + ": " + error.message());
    return false;
  }
  const fs::path probe = directory / (".blax-write-check-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    say(messages,
        "cannot write in the game directory " + directory.string() + ": " + std::strerror(errno));
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool factorTableAvailable(const Installation& installation, const fs::path& directory,
                          std::ostream& messages) {
  if (present(directory / blax::kFactorFile) || fs::exists(installation.data / blax::kFactorFile)) {
    return true;
  }
  say(messages, std::string("the factor table ") + blax::kFactorFile + " is not installed in " +
                    installation.data.string());
  return false;
}

bool copyData(const Installation& installation, const fs::path& directory, LaunchSystem& system,
              std::ostream& messages) {
  const fs::path shippedFactors = installation.data / blax::kFactorFile;
  const fs::path factors = directory / blax::kFactorFile;
  if (present(factors)) {
    mentionNewerFactorTable(shippedFactors, factors, system, messages);
  } else if (!copyInto(shippedFactors, directory, messages)) {
    return false;
  }
  // Without its picture the game shows the title as text.
  const fs::path shippedPicture = installation.data / kTitlePicture;
  if (!present(directory / kTitlePicture) && fs::exists(shippedPicture)) {
    return copyInto(shippedPicture, directory, messages);
  }
  return true;
}

// The log is opened for writing always; the other filebase files only when their mode lets
// anybody write them (one made read-only on purpose is refused at the save).
bool gameFilesUsable(const fs::path& directory, std::ostream& messages) {
  const char* const writable[] = {blax::kSystemLogFile, blax::kActivitySummaryFile,
                                  blax::kStoreDetailFile, blax::kHistoryFile, blax::kDecisionFile};
  const char* const readable[] = {blax::kFactorFile, blax::kLockFile};
  const auto usable = [&](const char* name, bool write) {
    const fs::path path = directory / name;
    if (!present(path)) return true;
    if (const std::string odd = blax::oddEntry(path); !odd.empty()) {
      say(messages, blax::oddEntryMessage(name, odd).substr(1));
      return false;
    }
    std::error_code error;
    const auto perms = fs::status(path, error).permissions();
    const bool anyWrite =
        (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) !=
        fs::perms::none;
    const int mode =
        R_OK | (write && (anyWrite || name == std::string(blax::kSystemLogFile)) ? W_OK : 0);
    if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0 && errno == EACCES) {
      say(messages,
          std::string(name) + ": permission denied (" + blax::permissionFacts(path) + ").");
      messages << "      " << blax::kAskForGroupWrite << '\n';
      return false;
    }
    return true;
  };
  for (const char* name : writable) {
    if (!usable(name, true)) return false;
  }
  for (const char* name : readable) {
    if (!usable(name, false)) return false;
  }
  return true;
}

bool noFilebase(const fs::path& directory) {
  for (const char* name : {blax::kSystemLogFile, blax::kActivitySummaryFile, blax::kStoreDetailFile,
                           blax::kHistoryFile, blax::kDecisionFile, blax::kCommitMarkerFile}) {
    if (present(directory / name)) return false;
  }
  return true;
}

bool makeFilebase(const fs::path& directory, const std::tm& now, std::ostream& messages) {
  const blax::StampTime time{now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                             now.tm_hour,        now.tm_min,     now.tm_sec};
  blax::Filebase filebase(directory);
  blax::AtomicFileSet set(filebase.fileOps(), directory);
  for (const auto& file :
       blax::initialFilebase(blax::makeStartupStamp(time, blax::SecondsPadding::kZero))) {
    if (const blax::IoStatus s = set.stage(file.name, file.bytes); !s.ok()) {
      say(messages, "cannot make the filebase in " + directory.string() + ": " + file.name + ": " +
                        blax::describeOsError(s.code));
      return false;
    }
  }
  // Past its commit point the filebase is there; the game finishes what was left undone.
  if (const blax::IoStatus s = set.commit(); !s.ok() && !set.landed()) {
    say(messages, "cannot make the filebase in " + directory.string() + ": " + set.failedFile() +
                      ": " + blax::describeOsError(s.code));
    return false;
  }
  return true;
}

}  // namespace blax::launcher
