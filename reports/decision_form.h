#pragma once
// The decision input form (key I): the selected store's decisions for the coming period,
// typed into its working copy. F10 on the main screen commits them; the form never does.

#include "console/kit.h"

namespace blax {

struct MarketState;
struct SessionView;

// Runs the form for session.currentStore (1..storeCount) until End or Esc; returns how it
// was left. Values go only into market.workingDecisions[currentStore].
ScreenExit runDecisionForm(Kit& kit, const SessionView& session, MarketState& market);

// The key legend of row 25, drawn again after every message.
void drawDecisionLegend(Kit& kit);

}  // namespace blax
