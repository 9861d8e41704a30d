/*
 * Gives the filebase tests a throwaway directory, fills it with numbered records and reads it back
 * for comparison. A test makes a ScratchDir, calls writeDistinctFilebase, lets the filebase work,
 * and compares snapshots taken before and after. For checks that depend on file permissions, a
 * forked child gives up root and reports through its exit code.
 */
#include "tests/filebase/filebase_fixture.h"

#include <grp.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "records/market_state.h"

namespace blax::test {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "blax-fb-XXXXXX").string();
  // mkdtemp writes the real name over the X's, so it needs the string's own writable buffer.
  char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
}

ScratchDir::~ScratchDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

int runAsNobody(const std::function<int()>& body, std::vector<unsigned> groups) {
  if (::geteuid() != 0) return -1;
  // Output still buffered at the fork would be printed by both processes.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<gid_t> ids(groups.begin(), groups.end());
    // The user id goes last: once root is given up, the groups could no longer be set. The list
    // must not be empty, as ids[0] becomes the group id.
    if (::setgroups(ids.size(), ids.data()) != 0 || ::setresgid(ids[0], ids[0], ids[0]) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      std::perror("becoming nobody");
      ::_exit(100);
    }
    // Stays 101 when body throws a std::exception; 100 means the change of user failed.
    int code = 101;
    try {
      code = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "as nobody: %s\n", e.what());
    }
    // _exit flushes no stdio buffers, so the child's output is pushed out first.
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  // A signal can interrupt the wait, so it is repeated.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  // A child killed by signal 11 gives 139, which no normal result of the tests uses.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Bytes readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, Bytes> snapshot(const std::filesystem::path& dir) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != kLockFile) files[name] = readBytes(entry.path());
  }
  return files;
}

namespace {

template <class Record>
void append(Bytes& out, const Record& r) {
  auto b = r.encode();
  out.insert(out.end(), b.begin(), b.end());
}

}  // namespace

void writeDistinctFilebase(const std::filesystem::path& dir, int recordsInSummaryFile) {
  SystemLogRecord log;
  log.logDate.assign("930303");
  log.logTime.assign(" 90507");
  log.lastAreaLetter = 'A';
  log.reserved15.assign("A00");
  log.lastGameKey.assign("A00");
  Bytes logBytes;
  append(logBytes, log);
  writeBytes(dir / kSystemLogFile, logBytes);

  Bytes summaries, details, decisions, history;
  for (int i = 0; i < recordsInSummaryFile; ++i) {
    ActivitySummaryRecord a;
    // The letters wrap after G: record 28 belongs to area A again, which allows files longer than
    // 28 records.
    a.areaLetter = static_cast<char>('A' + (i / 4) % 7);
    a.storeNumber = static_cast<std::uint8_t>(i % 4 + 1);
    a.netWorth = Real6(1000 + i);
    append(summaries, a);
  }
  for (int i = 0; i < 28; ++i) {
    StoreDetailRecord d;
    d.recordNumber = static_cast<std::uint8_t>(i + 1);
    d.areaLetter = static_cast<char>('A' + i / 4);
    d.storeNumber = static_cast<std::uint8_t>(i % 4 + 1);
    d.cash = Real6(2000 + i);
    append(details, d);
    DecisionRecord r;
    r.recordNumber = static_cast<std::uint8_t>(i + 1);
    r.storeNumber = static_cast<std::uint8_t>(i % 4 + 1);
    r.advertising = Real6(3000 + i);
    append(decisions, r);
  }
  for (int i = 0; i < 42; ++i) {
    HistoryRecord h;
    h.recordNumber = static_cast<std::uint8_t>(i + 1);
    h.marketTotalSales = Real6(4000 + i);
    append(history, h);
  }
  writeBytes(dir / kActivitySummaryFile, summaries);
  writeBytes(dir / kStoreDetailFile, details);
  writeBytes(dir / kDecisionFile, decisions);
  writeBytes(dir / kHistoryFile, history);

  // F2 to F5 become 102 to 105, the other factors equal their own number.
  FactorTable f;
  // Distinct values, usable by the engine: the markup divisors F2..F5 lie above every margin.
  for (int n = 1; n <= 163; ++n) f[n] = Real6(n >= 2 && n <= 5 ? 100 + n : n);
  Bytes factors;
  append(factors, f);
  writeBytes(dir / kFactorFile, factors);
}

}  // namespace blax::test
