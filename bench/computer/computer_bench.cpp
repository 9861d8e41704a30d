// What one decision of each of the computer's kinds costs, in a four-store market three
// periods in (the planner's search projects three periods then), against what a frame
// allows (16.7 ms) and, for the planner, the 200 ms it may take.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "bench/shipped_factors.h"
#include "records/records.h"
#include "rules/computer_manager.h"
#include "rules/simulated_market.h"

namespace {

using blax::bench::shippedFactors;

void BM_ComputerDecision(benchmark::State& state) {
  const auto kind = static_cast<blax::ComputerKind>(state.range(0));
  blax::SimulatedMarket sim = blax::startSimulatedMarket(shippedFactors(), 4);
  blax::handStoreToComputer(sim.market, sim.session, 1, kind);
  for (int p = 1; p <= 2; ++p) blax::playPeriod(sim);
  for (auto _ : state) {
    const blax::ComputerDecision d = blax::decideForStore(sim.market, sim.session, 1, kind);
    benchmark::DoNotOptimize(d.decisions.advertising);
  }
  state.SetLabel(std::string(blax::computerKindName(kind)) +
                 (kind == blax::ComputerKind::kPlanner ? ", allowed 200 ms" : ", allowed 16.7 ms"));
}
BENCHMARK(BM_ComputerDecision)
    ->Arg(static_cast<int>(blax::ComputerKind::kSteady))
    ->Arg(static_cast<int>(blax::ComputerKind::kPriceCutter))
    ->Arg(static_cast<int>(blax::ComputerKind::kPlanner))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
