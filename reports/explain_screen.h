#pragma once
// Why a store's figures are what they are: the engine's working values of one computation,
// on two pages of the report frame. The departments page follows each department's demand
// from the base through every effect and the stock to the sales, as values and as the sales
// each accounts for; the store page shows staffing, interest and the emergency loan, and the
// statement lines farthest from the market's average. The foot line of both names the
// largest reason the store's net profit differs from that average.

#include "console/kit.h"

namespace blax {

struct SessionView;
struct WorkingValues;

// What the explanation is of, and so where End returns to.
enum class ExplainOrigin {
  kComputed,  // the last computed period, from the main screen
  kForecast,  // a forecast, from the forecast screen
};

// Until End (back) or Esc (quit asked); PgDn and PgUp turn the pages. `store` is one of
// the computation's stores.
ScreenExit showExplanation(Kit& kit, const SessionView& session, const WorkingValues& values,
                           int store, ExplainOrigin origin);

}  // namespace blax
