// Everything that reads a journal, on journals built from the input: a small valid journal
// (two markets, one of them killed with its periods unsaved) changed by fuzzer-chosen edits,
// either bytes of the file or values that the sqlite3 shell could put in with its checks
// ignored. Recovery's choice and restoration, replay and every export form run on it: each
// either reads it or refuses it with a message, never a crash, a sanitizer report or a run of
// more than a few seconds.

#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "export/debrief.h"
#include "export/journal_export.h"
#include "journal/journal.h"
#include "journal/journal_reader.h"
#include "journal/recovery.h"
#include "journal/replay.h"
#include "rules/simulated_market.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

struct Setting {
  std::filesystem::path folder;  // this process's own
  blax::FactorTable factors;
  Bytes journal;  // the valid journal, as its file holds it once closed
};

Setting makeSetting() {
  Setting s;
  s.folder =
      std::filesystem::temp_directory_path() / ("blax-journal-fuzz-" + std::to_string(::getpid()));
  std::filesystem::remove_all(s.folder);
  std::filesystem::create_directories(s.folder);
  const Bytes table = readAll(std::filesystem::path(BLAX_BINARY_DIR) / "data" / "BIFACTRS.DAT");
  if (table.size() < blax::FactorTable::kSize) std::abort();  // build the factor table first
  s.factors = blax::FactorTable::decode(std::span<const std::uint8_t, blax::FactorTable::kSize>(
      table.data(), blax::FactorTable::kSize));
  {
    blax::JournalOpening o;
    auto j = blax::MarketJournal::open(s.folder, o);
    if (!j) std::abort();
    blax::SimulatedMarket a = blax::startSimulatedMarket(s.factors, 2, j.get());
    blax::playPeriod(a, j.get());
    j->onSessionEnded(a.market, a.session, true);
    blax::SimulatedMarket b = blax::startSimulatedMarket(s.factors, 3, j.get());
    blax::playPeriod(b, j.get());
    blax::playPeriod(b, j.get());  // no end: the game was killed
  }
  s.journal = readAll(s.folder / blax::kJournalFile);
  return s;
}

// The process's folder goes when the process ends.
struct FolderRemoved {
  std::filesystem::path folder;
  ~FolderRemoved() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// Values a shell could write, chosen by the input: a column of a row set to a number, text
// or blob of the input.
const char* const kEdits[] = {
    "UPDATE computations SET computation = ?1",
    "UPDATE computations SET period = ?1",
    "UPDATE computations SET parent_id = ?1",
    "UPDATE computations SET kind = ?2",
    "UPDATE computations SET store_records = ?3",
    "UPDATE computations SET history_records = ?3",
    "UPDATE computations SET activity_summaries = ?3",
    "UPDATE computations SET submitted_decisions = ?3",
    "UPDATE computations SET game_finished = ?1",
    "UPDATE markets SET stores = ?1",
    "UPDATE markets SET game_length = ?1",
    "UPDATE markets SET area = ?2",
    "UPDATE markets SET start_date = ?2",
    "UPDATE managers SET name = ?2",
    "UPDATE sessions SET ended_how = ?2",
    "UPDATE sessions SET resolution = NULL, ended_how = 'unanswered'",
    "UPDATE sessions SET market_id = ?1",
    "UPDATE working_values SET value = ?4",
    "UPDATE working_values SET name = ?2",
    "UPDATE commits SET period = ?1",
    "DELETE FROM computations WHERE computation_id = ?1",
    "DELETE FROM sessions WHERE session_id = ?1",
};

// Applies the input's edits to the database; the first byte chooses bytes or values.
Bytes edited(const Setting& s, const std::uint8_t* data, std::size_t size) {
  Bytes out = s.journal;
  if (size == 0) return out;
  if (data[0] % 2 == 0) {
    // Byte edits: (3 bytes of offset, 1 byte of value) each; a last short one truncates.
    std::size_t i = 1;
    for (; i + 4 <= size; i += 4) {
      const std::size_t at = (data[i] | data[i + 1] << 8 | data[i + 2] << 16) % out.size();
      out[at] = data[i + 3];
    }
    if (i < size) out.resize(out.size() - (data[i] % 16) * 512 % out.size());
    return out;
  }
  const auto file = s.folder / "edit.db";
  writeAll(file, out);
  sqlite3* h = nullptr;
  if (sqlite3_open(file.c_str(), &h) == SQLITE_OK) {
    sqlite3_exec(h, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
    for (std::size_t i = 1; i + 10 <= size; i += 10) {
      sqlite3_stmt* st = nullptr;
      const char* sql = kEdits[data[i] % std::size(kEdits)];
      if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) continue;
      std::int64_t n = 0;
      for (int k = 0; k < 8; ++k) n = n << 8 | data[i + 1 + k];
      if (data[i + 9] % 4 == 0) n = static_cast<std::int8_t>(n);  // small ones, often
      const std::string text(reinterpret_cast<const char*>(data + i + 1), data[i + 9] % 9);
      sqlite3_bind_int64(st, 1, n);
      sqlite3_bind_text(st, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_zeroblob(st, 3, data[i + 9] * 13);
      double v = 0;
      std::memcpy(&v, data + i + 1, sizeof v);
      sqlite3_bind_double(st, 4, v);
      sqlite3_step(st);
      sqlite3_finalize(st);
    }
  }
  sqlite3_close(h);
  out = readAll(file);
  std::filesystem::remove(file);
  return out;
}

void readEveryWay(const Setting& s, const std::filesystem::path& journal, bool pdf) {
  std::string error;
  auto reader = blax::JournalReader::open(journal, error);
  if (!reader) {
    if (error.empty()) std::abort();
    return;
  }
  try {
    std::ostringstream out;
    blax::writeMarketList(out, *reader);
    for (const blax::AreaExport& area : blax::collectAreas(*reader, std::nullopt)) {
      blax::writeAreaResultsCsv(out, area);
      blax::writeAreaDecisionsCsv(out, area);
      blax::writeDebriefText(out, blax::debriefOf(area));
      // The printed report's page layout too, for some inputs (it is slow).
      if (pdf) blax::writeDebriefPdf(s.folder / "class.pdf", blax::debriefOf(area), error);
    }
    for (char area = 'A'; area <= 'G'; ++area) blax::replayMarket(*reader, area, s.factors);
  } catch (const blax::sql::SqlError& e) {
    if (std::string(e.what()).empty()) std::abort();
  }
}

void recover(const Setting& s) {
  blax::JournalOpening o;
  auto journal = blax::MarketJournal::open(s.folder, o);
  if (!journal) {
    if (o.message.empty()) std::abort();
    return;
  }
  auto market = std::make_unique<blax::MarketState>();
  for (const blax::UnsavedPeriods& u : blax::findUnsavedPeriods(*journal, *market)) {
    blax::RestoreRefusal refusal;
    const auto restored = blax::restorationOf(*journal, u, *market, refusal);
    if (!restored && refusal.message.empty()) std::abort();
  }
}

}  // namespace

// fontconfig, which cairo asks for the report's fonts, keeps its configuration to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Setting setting = makeSetting();
  static const FolderRemoved removed{setting.folder};
  const auto journal = setting.folder / blax::kJournalFile;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::path p = journal;
    p += suffix;
    std::filesystem::remove(p);
  }
  for (const auto& entry : std::filesystem::directory_iterator(setting.folder)) {
    if (entry.path().filename().string().starts_with("BIJOURNL.DB.bad")) {
      std::filesystem::remove(entry.path());
    }
  }
  writeAll(journal, edited(setting, data, size));
  readEveryWay(setting, journal, size > 1 && data[1] % 8 == 0);
  recover(setting);
  return 0;
}
