// The journal's cost: a four-store market's period end with and without its journal write
// (the write on disk, synchronous=FULL, in a directory of the local disk), each against one
// frame of a 60 Hz display; the size of the journal of a whole 26-period game; and the
// opening at start-up (the check and the search for unsaved periods) of a journal of 1, 50
// and 200 such games, which must not grow with them. The ratios are printed after the runs.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bench/shipped_factors.h"
#include "journal/journal.h"
#include "journal/recovery.h"
#include "rules/simulated_market.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

using blax::bench::shippedFactors;

// A directory of its own on the disk the temporary files go to.
struct Directory {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("blax-journal-bench-" + std::to_string(::getpid()));
  Directory() {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Directory() { std::filesystem::remove_all(path); }
};

// Every store commits outside the timing; the period end (with the journal's write when
// there is a journal) inside it.
void periodEnds(benchmark::State& state, blax::MarketJournal* journal) {
  const blax::FactorTable factors = shippedFactors();
  blax::SimulatedMarket sim = blax::startSimulatedMarket(factors, 4, journal);
  std::chrono::steady_clock::duration slowest{};
  for (auto _ : state) {
    state.PauseTiming();
    if (sim.session.gameFinished) sim = blax::startSimulatedMarket(factors, 4, journal);
    for (int s = 1; s <= 4; ++s) blax::commitStore(sim.market, sim.session, s, journal);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    blax::endPeriod(sim.market, sim.session, journal);
    slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    benchmark::DoNotOptimize(sim.market.storeRecords[4].netWorth);
  }
  // The mean hides the slow ones (a sync that waits for the disk): the slowest is a frame
  // missed.
  state.counters["slowest_seconds"] = std::chrono::duration<double>(slowest).count();
}

void BM_PeriodEnd(benchmark::State& state) { periodEnds(state, nullptr); }

void BM_PeriodEndWithJournal(benchmark::State& state) {
  Directory dir;
  blax::JournalOpening opening;
  auto journal = blax::MarketJournal::open(dir.path, opening);
  if (!journal) {
    state.SkipWithError(opening.message.c_str());
    return;
  }
  periodEnds(state, journal.get());
}

// One whole game of 26 periods and four stores, journaled; its size on disk while the game
// runs (the database and its write-ahead log) and once it is closed.
void BM_JournalOfAWholeGame(benchmark::State& state) {
  const blax::FactorTable factors = shippedFactors();
  for (auto _ : state) {
    Directory dir;
    const auto db = dir.path / blax::kJournalFile;
    auto wal = db;
    wal += "-wal";
    std::uintmax_t open = 0;
    {
      blax::JournalOpening opening;
      auto journal = blax::MarketJournal::open(dir.path, opening);
      blax::SimulatedMarket sim = blax::startSimulatedMarket(factors, 4, journal.get());
      for (int p = 1; p <= blax::kSimulatedGameLength; ++p) blax::playPeriod(sim, journal.get());
      journal->onSessionEnded(sim.market, sim.session, true);
      open = std::filesystem::file_size(db) + std::filesystem::file_size(wal);
    }
    state.counters["bytes_while_open"] = static_cast<double>(open);
    state.counters["bytes_closed"] = static_cast<double>(std::filesystem::file_size(db));
  }
}

// A journal of `markets` whole games of area A: one played, the others its copies under
// numbers of their own (as many markets played one after another would leave).
void fillWithMarkets(const std::filesystem::path& dir, int markets) {
  const blax::FactorTable factors = shippedFactors();
  {
    blax::JournalOpening opening;
    auto journal = blax::MarketJournal::open(dir, opening);
    blax::SimulatedMarket sim = blax::startSimulatedMarket(factors, 4, journal.get());
    for (int p = 1; p <= blax::kSimulatedGameLength; ++p) blax::playPeriod(sim, journal.get());
    journal->onSessionEnded(sim.market, sim.session, true);
  }
  blax::sql::Database db(dir / blax::kJournalFile, SQLITE_OPEN_READWRITE);
  db.setStatementLimit(std::chrono::minutes(10));
  auto columns = [&](const char* table) {
    std::string out;
    blax::sql::Statement s(db, std::string("SELECT name FROM pragma_table_info('") + table + "')");
    while (s.step()) {
      const std::string c = s.text(0);
      const bool key = c == "market_id" || c == "session_id" || c == "computation_id" ||
                       c == "parent_id" || c == "commit_id";
      out += (out.empty() ? "" : ", ") + (key ? c + " + ?1" : c);
    }
    return out;
  };
  const char* tables[] = {"markets", "managers",      "sessions",      "computations",
                          "commits", "store_results", "working_values"};
  db.exec("BEGIN");
  for (int m = 1; m < markets; ++m) {
    for (const char* table : tables) {
      blax::sql::Statement copy(
          db, std::string("INSERT INTO ") + table + " SELECT " + columns(table) + " FROM " + table +
                  " WHERE " +
                  (std::string(table) == "markets" || std::string(table) == "managers" ||
                           std::string(table) == "sessions"
                       ? "market_id = 1"
                   : std::string(table) == "computations" || std::string(table) == "commits"
                       ? "session_id = 1"
                       : "computation_id <= 27"));
      copy.bind(1, static_cast<std::int64_t>(m) * 1000).run();
    }
  }
  db.exec("COMMIT");
  db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// What Enter at the title costs the journal: opening it (its check) and looking for periods
// left unsaved, on a warm cache.
void BM_OpenJournal(benchmark::State& state) {
  Directory dir;
  fillWithMarkets(dir.path, static_cast<int>(state.range(0)));
  const auto market = std::make_unique<blax::MarketState>();
  for (auto _ : state) {
    blax::JournalOpening opening;
    auto journal = blax::MarketJournal::open(dir.path, opening);
    benchmark::DoNotOptimize(blax::findUnsavedPeriods(*journal, *market).size());
  }
  state.counters["journal_bytes"] =
      static_cast<double>(std::filesystem::file_size(dir.path / blax::kJournalFile));
}

BENCHMARK(BM_PeriodEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodEndWithJournal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalOfAWholeGame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenJournal)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(50)->Arg(200);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;  // reported in ms
      iterations_[run.benchmark_name()] = run.iterations;
      for (const auto& [name, counter] : run.counters) counters_[name] = counter.value;
      if (run.benchmark_name().starts_with("BM_OpenJournal/")) {
        opening_[run.benchmark_name().substr(15)] = {run.GetAdjustedRealTime() / 1e3,
                                                     run.counters.at("journal_bytes").value};
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (opening_.count("1") != 0 && opening_["1"].first > 0) {
      for (const char* n : {"50", "200"}) {
        if (opening_.count(n) == 0) continue;
        std::cout << "opening a journal of " << n
                  << " games / of 1: " << opening_[n].first / opening_["1"].first << " (the file "
                  << opening_[n].second / opening_["1"].second << " times as large)\n";
      }
      std::cout << "opening a journal of 1 game / one 60 Hz frame: "
                << opening_["1"].first / kFrameSeconds << "\n";
    }
    const double alone = seconds_["BM_PeriodEnd"];
    const double journaled = seconds_["BM_PeriodEndWithJournal"];
    if (alone > 0 && journaled > 0) {
      std::cout << "period end with its journal write / one 60 Hz frame: "
                << journaled / kFrameSeconds << " (the slowest of "
                << iterations_["BM_PeriodEndWithJournal"] << ": "
                << counters_["slowest_seconds"] / kFrameSeconds << ")\n"
                << "period end alone / one 60 Hz frame: " << alone / kFrameSeconds << "\n"
                << "period end with / without the journal: " << journaled / alone << "\n";
    }
    if (counters_.count("bytes_closed") != 0) {
      std::cout << "26-period 4-store journal / 2 MB: closed "
                << counters_["bytes_closed"] / (2.0 * 1024 * 1024) << ", while open (with its log) "
                << counters_["bytes_while_open"] / (2.0 * 1024 * 1024) << "\n";
    }
  }

 private:
  std::map<std::string, double> seconds_;
  std::map<std::string, std::int64_t> iterations_;
  std::map<std::string, double> counters_;
  std::map<std::string, std::pair<double, double>> opening_;  // seconds, bytes
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
