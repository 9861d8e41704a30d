// The class view's figures: the page of a folder with seven 26-period 4-store markets, served
// (as every request after the first gets it) and built afresh (as the first request after a
// period end does), against 50 ms and 300 KB; blaxclass idle after serving the page and a
// debrief of each kind, its CPU time over five seconds and its memory against 20 MB; and the
// time from a period end to the new areas arriving, which with the page's one-second poll is
// the most it waits, against 2 s. The ratios are printed after the runs.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "bench/shipped_factors.h"
#include "export/class_server.h"
#include "export/class_view.h"
#include "journal/journal.h"
#include "rules/turn.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPageSeconds = 0.050;
constexpr double kPageBytes = 300 * 1024;
constexpr double kIdleBytes = 20 * 1024 * 1024;
constexpr double kUpdateSeconds = 2.0;
constexpr double kPollSeconds = 1.0;  // the page's script asks this often

using blax::bench::shippedFactors;

struct Directory {
  std::filesystem::path path;
  explicit Directory(const std::string& name)
      : path(std::filesystem::temp_directory_path() /
             ("blax-classview-bench-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Directory() { std::filesystem::remove_all(path); }
};

// A market of four stores in `area`, played through the turn rules into the journal; the
// stores' decisions differ, as a class's do.
struct Played {
  std::unique_ptr<blax::MarketJournal> journal;
  blax::MarketState market;
  blax::SessionState session;

  Played(const std::filesystem::path& dir, const blax::FactorTable& factors, char area) {
    blax::JournalOpening opening;
    journal = blax::MarketJournal::open(dir, opening);
    market.factors = factors;
    session.startDate = "270104";
    session.startTime = "1405";
    blax::NewMarket choice;
    choice.areaIndex = area - 'A';
    choice.storeCount = 4;
    choice.gameLength = 26;
    for (int s = 1; s <= 4; ++s) choice.managerName[s] = std::string("Manager ") + area;
    blax::startNewMarket(market, session, choice);
    blax::openMarket(market, session, journal.get());
  }
  void period() {
    for (int s = 1; s <= 4; ++s) {
      market.workingDecisions[s].advertising = blax::Real6::fromDouble(250.0 * s);
      blax::commitStore(market, session, s, journal.get());
    }
    blax::endPeriod(market, session, journal.get());
  }
};

const Directory& sevenMarkets() {
  static const Directory dir = [] {
    Directory d("seven");
    const blax::FactorTable factors = shippedFactors();
    for (char area = 'A'; area <= 'G'; ++area) {
      Played p(d.path, factors, area);
      for (int k = 0; k < 26; ++k) p.period();
      p.journal->onSessionEnded(p.market, p.session, true);
    }
    return d;
  }();
  return dir;
}

// blaxclass itself, as a teacher starts it; its address read from what it prints.
struct Program {
  pid_t pid = -1;
  int port = 0;
  explicit Program(const std::filesystem::path& dir) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      const std::string program = std::string(BLAX_BINARY_DIR) + "/apps/blaxclass";
      ::execl(program.c_str(), program.c_str(), "--dir", dir.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;  // the second one, the address
    char c = 0;
    for (int lines = 0; lines < 2 && ::read(out[0], &c, 1) == 1;) {
      if (c == '\n') {
        ++lines;
      } else if (lines == 1) {
        line += c;
      }
    }
    ::close(out[0]);
    std::smatch m;
    if (std::regex_search(line, m, std::regex(":([0-9]+)/"))) port = std::stoi(m[1]);
  }
  ~Program() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // User and system time so far, in seconds; resident memory and its peak, in bytes.
  double cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
      if (i == 14 || i == 15) ticks += std::stod(f);
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  double memory(const std::string& key) const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) * 1024;
    }
    return 0;
  }
};

void BM_PageServed(benchmark::State& state) {
  blax::ClassServerOptions options;
  options.directory = sevenMarkets().path;
  blax::ClassServer server(options);
  std::string error;
  if (!server.bind(error)) return state.SkipWithError(error.c_str());
  std::thread runner([&] { server.run(); });
  httplib::Client client("127.0.0.1", server.port());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto r = client.Get("/");
    if (!r || r->status != 200) {
      state.SkipWithError("the page was not served");
      break;
    }
    bytes = r->body.size();
  }
  server.stop();
  runner.join();
  state.counters["page_bytes"] = static_cast<double>(bytes);
}

void BM_PageBuiltAfterAChange(benchmark::State& state) {
  const auto journal = sevenMarkets().path / blax::kJournalFile;
  std::size_t areas = 0;
  for (auto _ : state) {
    const blax::ClassView view = blax::readClassView(journal, std::nullopt);
    areas = view.areas.size();
    benchmark::DoNotOptimize(blax::classPageHtml(view, ""));
  }
  if (areas != 7) state.SkipWithError("the seven markets were not read");
}

void BM_ServerIdle(benchmark::State& state) {
  for (auto _ : state) {
    Program program(sevenMarkets().path);
    if (program.port == 0) return state.SkipWithError("blaxclass did not start");
    httplib::Client client("127.0.0.1", program.port);
    // The page served, and a debrief of each kind made: their memory in use.
    for (int i = 0; i < 20; ++i) client.Get("/");
    client.Get("/area/A/debrief.pdf");
    client.Get("/area/B/workbook.xlsx");
    client.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double before = program.cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    state.counters["idle_cpu_seconds_in_5s"] = program.cpuSeconds() - before;
    state.counters["rss_bytes"] = program.memory("VmRSS");
    state.counters["peak_rss_bytes"] = program.memory("VmHWM");
  }
}

void BM_UpdateAfterAPeriodEnd(benchmark::State& state) {
  Directory dir("live");
  Played played(dir.path, shippedFactors(), 'C');
  Program program(dir.path);
  if (program.port == 0) return state.SkipWithError("blaxclass did not start");
  httplib::Client client("127.0.0.1", program.port);
  double slowest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto seen = client.Get("/version");
    if (played.session.gameFinished) break;
    state.ResumeTiming();
    const auto start = Clock::now();
    played.period();
    // As the page's script does, but at once instead of at its next tick.
    for (;;) {
      const auto now = client.Get("/version");
      if (now && seen && now->body != seen->body) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    benchmark::DoNotOptimize(client.Get("/areas"));
    slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["slowest_seconds"] = slowest;
}

BENCHMARK(BM_PageServed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageBuiltAfterAChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerIdle)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UpdateAfterAPeriodEnd)->Unit(benchmark::kMillisecond)->Iterations(20);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;  // reported in ms
      for (const auto& [name, counter] : run.counters) counters_[name] = counter.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::cout << "page served / 50 ms: " << seconds_["BM_PageServed"] / kPageSeconds << "\n"
              << "page built after a change / 50 ms: "
              << seconds_["BM_PageBuiltAfterAChange"] / kPageSeconds << "\n"
              << "page size / 300 KB: " << counters_["page_bytes"] / kPageBytes << "\n"
              << "idle CPU over 5 s / 5 s: " << counters_["idle_cpu_seconds_in_5s"] / 5.0 << "\n"
              << "idle memory (RSS) / 20 MB: " << counters_["rss_bytes"] / kIdleBytes << " (peak "
              << counters_["peak_rss_bytes"] / kIdleBytes << ")\n"
              << "update after a period end (slowest, plus the 1 s poll) / 2 s: "
              << (counters_["slowest_seconds"] + kPollSeconds) / kUpdateSeconds << "\n";
  }

 private:
  std::map<std::string, double> seconds_;
  std::map<std::string, double> counters_;
};

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
