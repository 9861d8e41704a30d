#pragma once
// The decision input form (key I): the selected store's decisions for the coming period,
// typed into its working copy. F10 on the main screen commits them; the form never does.

#include <functional>

#include "console/kit.h"

namespace blax {

struct MarketState;
struct SessionView;

// The form's forecast key, F9 (or Alt+9): a key the line editor does not take as text (every
// character goes into the field, and a letter like E is part of a number) and that no
// other screen gives a meaning (F1..F4 and F10 are the store keys). `open` shows the
// forecast of the working decisions as they stand and returns how it was left; while the
// forecast is switched off for the run the key says so. With neither, the form has no
// forecast key.
struct FormForecast {
  bool switchedOff = false;
  std::function<ScreenExit()> open;
};

// Runs the form for session.currentStore (1..storeCount) until End or Esc; returns how it
// was left. Values go only into market.workingDecisions[currentStore]. After a forecast the
// form is drawn again as it was, the open field with what had been typed into it.
ScreenExit runDecisionForm(Kit& kit, const SessionView& session, MarketState& market,
                           const FormForecast& forecast = {});

// The key legend of row 25, drawn again after every message.
void drawDecisionLegend(Kit& kit);

}  // namespace blax
