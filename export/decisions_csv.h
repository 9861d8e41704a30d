#pragma once
// The decisions file (blaxsim reads it): one line per store and period, the columns named
// in a header line. Columns: period, store, and any of the decision fields by their record names
// (marginPercent[1] .. marginPercent[4], goodsOrdered[1..4], saleItems[1..4], advertising,
// promotionsPercent, staffChangeDept2, staffChangeDepts134, borrow, repayLoan). A field not
// given keeps the store's previous decision, as it does in the game.

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "records/market_state.h"
#include "records/records.h"

namespace blax {

struct DecisionChange {
  int line = 0;  // line of the file, for messages
  int period = 0;
  int store = 0;
  // (field index into decisionFieldNames(), value as read)
  std::vector<std::pair<int, double>> values;
};

const std::vector<std::string>& decisionFieldNames();

// Reads the whole file (a UTF-8 byte-order mark before the header is passed over); on the
// first error returns nullopt and sets `error` to
// "line L, field F: what is wrong". Periods must lie in 1..periods and stores in 1..stores.
std::optional<std::vector<DecisionChange>> readDecisionChanges(std::istream& in, int stores,
                                                               int periods, std::string& error);

// Applies one change to a decision record (values were range-checked when read).
void applyDecisionChange(const DecisionChange& change, DecisionRecord& decisions);

// The changes of `period`, in file order, to the stores' working decisions. A staff change
// may take a staff count past 1..254 in a later period, as a change the form accepted does
// when it carries over: the period computation keeps the count at the nearer bound, as it
// does in the game.
void applyPeriodChanges(const std::vector<DecisionChange>& changes, int period,
                        MarketState& market);

}  // namespace blax
