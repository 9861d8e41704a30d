// The cost of a turn for a four-store market (every store commits, the period ends), and
// of Real6 arithmetic against the same operations on double (printed as ratios after the
// runs).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/shipped_factors.h"
#include "engine/engine.h"
#include "records/real6.h"
#include "records/records.h"
#include "rules/forecast.h"
#include "rules/simulated_market.h"

namespace {

using blax::bench::shippedFactors;

void BM_PeriodEndFourStores(benchmark::State& state) {
  blax::SimulatedMarket sim = blax::startSimulatedMarket(shippedFactors(), 4);
  for (auto _ : state) {
    // Default play settles into a steady state, so every round computes the same kind of
    // period; the period number is wound back before the game would end.
    if (sim.session.currentPeriod == blax::kSimulatedGameLength) sim.session.currentPeriod = 2;
    blax::playPeriod(sim);
    benchmark::DoNotOptimize(sim.market.storeRecords[4].netWorth);
  }
}
BENCHMARK(BM_PeriodEndFourStores);

// A four-store market two periods in, the first store with decisions of its own.
blax::SimulatedMarket marketInPlay() {
  blax::SimulatedMarket sim = blax::startSimulatedMarket(shippedFactors(), 4);
  blax::playPeriod(sim);
  blax::playPeriod(sim);
  sim.market.workingDecisions[1].marginPercent[2] = 44;
  sim.market.workingDecisions[1].advertising = 1200;
  return sim;
}

// F9 in the form: the engine on a copy of the market, with its working values.
void BM_ForecastFourStores(benchmark::State& state) {
  const blax::SimulatedMarket sim = marketInPlay();
  for (auto _ : state) {
    auto forecast = blax::forecastPeriod(sim.market, sim.session, 1);
    benchmark::DoNotOptimize(forecast);
  }
}
BENCHMARK(BM_ForecastFourStores);

// One computation of the same market on a copy, with and without its working values kept.
void engineOnACopy(benchmark::State& state, bool keep) {
  const blax::SimulatedMarket sim = marketInPlay();
  blax::WorkingValues values;
  for (auto _ : state) {
    blax::MarketState copy = sim.market;
    blax::runEngineComputation(copy, 4, sim.session.currentPeriod, 0, {}, keep ? &values : nullptr);
    benchmark::DoNotOptimize(copy.storeRecords[4].netWorth);
  }
}
void BM_EngineFourStores(benchmark::State& s) { engineOnACopy(s, false); }
void BM_EngineFourStoresKeepingWorkingValues(benchmark::State& s) { engineOnACopy(s, true); }
BENCHMARK(BM_EngineFourStores);
BENCHMARK(BM_EngineFourStoresKeepingWorkingValues);

// Operands with varied exponents and signs, like a period's figures.
template <class T>
std::vector<T> operands(std::uint32_t seed) {
  std::vector<T> v;
  std::uint32_t x = seed;
  for (int i = 0; i < 1024; ++i) {
    x = x * 1664525u + 1013904223u;
    const double d = (static_cast<double>(x % 2000000) - 999999.5) / 97.0;
    if constexpr (std::is_same_v<T, double>) {
      v.push_back(d);
    } else {
      v.push_back(blax::Real6::fromDouble(d));
    }
  }
  return v;
}

template <class T, class Op>
void arithmetic(benchmark::State& state, Op op) {
  const auto a = operands<T>(1), b = operands<T>(2);
  for (auto _ : state) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      T r = op(a[i], b[i]);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(a.size()));
}

void BM_Real6Add(benchmark::State& s) {
  arithmetic<blax::Real6>(s, [](auto x, auto y) { return x + y; });
}
void BM_DoubleAdd(benchmark::State& s) {
  arithmetic<double>(s, [](auto x, auto y) { return x + y; });
}
void BM_Real6Multiply(benchmark::State& s) {
  arithmetic<blax::Real6>(s, [](auto x, auto y) { return x * y; });
}
void BM_DoubleMultiply(benchmark::State& s) {
  arithmetic<double>(s, [](auto x, auto y) { return x * y; });
}
void BM_Real6Divide(benchmark::State& s) {
  arithmetic<blax::Real6>(s, [](auto x, auto y) { return x / y; });
}
void BM_DoubleDivide(benchmark::State& s) {
  arithmetic<double>(s, [](auto x, auto y) { return x / y; });
}
BENCHMARK(BM_Real6Add);
BENCHMARK(BM_DoubleAdd);
BENCHMARK(BM_Real6Multiply);
BENCHMARK(BM_DoubleMultiply);
BENCHMARK(BM_Real6Divide);
BENCHMARK(BM_DoubleDivide);

// The console report, then the Real6 / double time ratio of each operation.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ratio = [&](const char* what, const std::string& a, const std::string& b) {
      const auto x = times_.find(a), y = times_.find(b);
      if (x == times_.end() || y == times_.end() || y->second <= 0) return;
      std::cout << what << ": " << x->second / y->second << "\n";
    };
    // A frame at 60 Hz, in the benchmarks' unit (ns).
    times_["one frame at 60 Hz"] = 1e9 / 60;
    ratio("forecast, 4 stores / one frame at 60 Hz", "BM_ForecastFourStores", "one frame at 60 Hz");
    ratio("forecast / the engine alone", "BM_ForecastFourStores", "BM_EngineFourStores");
    ratio("engine keeping its working values / not", "BM_EngineFourStoresKeepingWorkingValues",
          "BM_EngineFourStores");
    for (const char* op : {"Add", "Multiply", "Divide"}) {
      const auto real6 = times_.find(std::string("BM_Real6") + op);
      const auto dbl = times_.find(std::string("BM_Double") + op);
      if (real6 == times_.end() || dbl == times_.end() || dbl->second <= 0) continue;
      std::cout << "Real6 / double, " << op << ": " << real6->second / dbl->second << "\n";
    }
  }

 private:
  std::map<std::string, double> times_;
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
