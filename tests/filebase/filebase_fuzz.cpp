// Any contents of the filebase files (and of a commit marker left behind) are met with a
// start-up message, a run-time error or a normal run: never a crash, never a write outside
// the filebase's own files, and a save always leaves the area's records readable again.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "filebase/atomic_file_set.h"
#include "filebase/filebase.h"
#include "records/fatal_error.h"
#include "records/market_state.h"

namespace {

using namespace blax;

class MemoryFileOps : public FileOps {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;

  IoStatus readFile(const std::filesystem::path& p, std::vector<std::uint8_t>& out, bool) override {
    auto it = files.find(name(p));
    if (it == files.end()) return IoStatus::failed(IoStep::kOpen, ENOENT);
    out = it->second;
    return {};
  }
  IoStatus writeFileDurably(const std::filesystem::path& p,
                            std::span<const std::uint8_t> bytes) override {
    files[name(p)].assign(bytes.begin(), bytes.end());
    return {};
  }
  IoStatus renameFile(const std::filesystem::path& a, const std::filesystem::path& b) override {
    auto it = files.find(name(a));
    if (it == files.end()) return IoStatus::failed(IoStep::kRename, ENOENT);
    files[name(b)] = it->second;
    files.erase(name(a));
    return {};
  }
  IoStatus removeFile(const std::filesystem::path& p) override {
    return files.erase(name(p)) ? IoStatus{} : IoStatus::failed(IoStep::kRemove, ENOENT);
  }
  IoStatus syncDirectory(const std::filesystem::path&) override { return {}; }

 private:
  static std::string name(const std::filesystem::path& p) {
    if (p.parent_path() != directory()) std::abort();  // a path outside the working directory
    return p.filename().string();
  }

 public:
  // A real directory for the lock file; the filebase files themselves live in memory.
  static const std::filesystem::path& directory() {
    // One directory of this process's own, reused by every run: a folder shared with other
    // fuzzer processes would be locked by whichever runs at the same time. libFuzzer ends
    // without exit handlers, so each start clears the folders of processes that are gone.
    static const std::filesystem::path dir = [] {
      const auto parent = std::filesystem::temp_directory_path() / "blax-filebase-fuzz";
      std::error_code ignored;
      std::filesystem::create_directories(parent, ignored);
      for (const auto& entry : std::filesystem::directory_iterator(parent, ignored)) {
        const long pid = std::strtol(entry.path().filename().c_str(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
          std::filesystem::remove_all(entry.path(), ignored);
        }
      }
      const auto own = parent / std::to_string(::getpid());
      std::filesystem::create_directories(own, ignored);
      return own;
    }();
    return dir;
  }
};

// The lock itself is real and nobody else holds it, but its folder lives on the machine's
// disk for the whole run, where something else may clear it away (a clean-up of the
// temporary folder): it is made again and the lock taken once more. A second refusal is a
// fault of the lock's own, and stops the run with its reason.
void lockAgain(Filebase& fb) {
  std::error_code ignored;
  std::filesystem::create_directories(MemoryFileOps::directory(), ignored);
  if (const StartupResult again = fb.lock(); !again.ok()) {
    std::fprintf(stderr, "the filebase lock was refused twice: %s (%s)\n", again.message.c_str(),
                 std::strerror(errno));
    std::abort();
  }
}

const std::set<std::string> kAllowed = {
    "BISYSLOG.DAT", "BIFACTRS.DAT", "BI0LG.DAT", "BI0DR.DAT", "BI0SD.DAT", "BI0LD.DAT",
    "BISYSLOG.NEW", "BI0LG.NEW",    "BI0DR.NEW", "BI0SD.NEW", "BI0LD.NEW", "BICOMMIT.MRK"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // Byte 0: area and store count; byte 1: which files exist; then the files' contents, cut
  // at the lengths the next bytes give.
  const char area = static_cast<char>("ABCDEFGa"[data[0] % 8]);
  const int stores = 1 + (data[0] >> 3) % 4;
  const std::uint8_t present = data[1];
  std::size_t pos = 2;
  const char* names[] = {"BISYSLOG.DAT", "BIFACTRS.DAT", "BI0LG.DAT",    "BI0DR.DAT",
                         "BI0SD.DAT",    "BI0LD.DAT",    "BICOMMIT.MRK", "BI0DR.NEW"};
  MemoryFileOps ops;
  for (int i = 0; i < 8; ++i) {
    std::size_t length = 0;
    if (pos + 2 <= size) {
      length = (std::size_t(data[pos]) | std::size_t(data[pos + 1]) << 8) % 25000;
      pos += 2;
    }
    length = std::min(length, size - pos);
    if (present & (1u << i)) {
      ops.files[names[i]].assign(data + pos, data + pos + length);
    }
    pos += length;
  }

  Filebase fb(MemoryFileOps::directory(), ops);
  MarketState m;
  try {
    if (!fb.lock().ok()) lockAgain(fb);
    if (!fb.readSystemLog(m).ok()) return 0;
    if (!fb.checkLogDate(m, {2030, 1, 1, 0, 0, 0}).ok()) return 0;
    if (!fb.readFactors(m).ok()) return 0;
    if (!fb.readActivitySummaries(m).ok()) return 0;
    fb.loadArea(m, area, stores);
  } catch (const FatalError&) {
    return 0;
  }
  SaveTarget session;
  session.areaLetter = area;
  session.storeCount = stores;
  m.storeRecords[1].cash = Real6(12345);
  if (!fb.saveSession(m, session).ok) std::abort();  // memory files never fail
  for (const auto& [name, bytes] : ops.files) {
    if (!kAllowed.count(name)) std::abort();
    if (name.ends_with(".NEW") || name == kCommitMarkerFile) std::abort();  // left behind
  }
  MarketState again;
  fb.loadArea(again, area, stores);
  if (!(again.storeRecords[1].cash == Real6(12345))) std::abort();
  return 0;
}
