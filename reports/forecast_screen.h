#pragma once
// The forecast screen of the decision form: what the store's typed decisions would bring in
// the coming period, beside what the last period brought, with the explanation of the
// projection on W.

#include "console/kit.h"

namespace blax {

struct SessionView;
struct StoreDetailRecord;
struct WorkingValues;

// `last` is the store's record as the last computation left it; `projected` the forecast's
// working values. Until End (back to the form) or Esc (quit asked).
ScreenExit showForecast(Kit& kit, const SessionView& session, const StoreDetailRecord& last,
                        const WorkingValues& projected, int store);

}  // namespace blax
