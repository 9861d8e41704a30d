#pragma once
// Replay: a market of the journal computed again, session by session, from its start with
// the decisions the stores committed, and every computation compared with the journaled one
// to the last bit. A session that continued the market starts from the state it loaded,
// exactly as the game did.

#include <string>

#include "journal/journal_reader.h"
#include "records/records.h"

namespace blax {

struct ReplayReport {
  enum class Kind { kMatch, kDifferent, kNothing };
  Kind kind = Kind::kNothing;
  int computations = 0;  // compared (the opening computation and the period ends)
  // What to tell the user: every computation matched, or the first difference (which
  // computation and period, which store or history slot, which field, both values), and
  // when the factor table is not the one the market was played with, that this is the cause.
  std::string message;
};

// The latest market of the area, played with `factors`.
ReplayReport replayMarket(JournalReader& journal, char areaLetter, const FactorTable& factors);

}  // namespace blax
