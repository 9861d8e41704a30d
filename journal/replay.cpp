/*
 * Recomputes a journaled market with the game's own rules and compares the outcome with the stored
 * states, stopping at the first difference. For a session, replayMarket builds a fresh
 * MarketState, either set up anew or loaded from the first snapshot, opens it, and then plays the
 * periods by committing the stores' journaled decisions before endPeriod. firstDifference checks
 * the result through differenceIn, where an empty string means equal. The lambda differs turns a
 * difference or a FatalError into the report that is returned.
 */
#include "journal/replay.h"

#include "journal/fingerprint.h"
#include "records/fatal_error.h"
#include "records/field_names.h"
#include "rules/turn.h"

namespace blax {

namespace {

std::string areaName(char area) { return std::string("market area ") + area; }

std::string describeComputation(const JournalComputation& c) {
  return c.kind == "opening" ? "the opening computation (period " + std::to_string(c.period) + ")"
                             : "computation " + std::to_string(c.computation) + " (period " +
                                   std::to_string(c.period) + ")";
}

// The comparison works on the encoded bytes, not on the decoded numbers. The arguments come as
// replayed, journaled, while the text names the journal's value first. A result reads like "store
// 2, deptSales[2]: journal 10, replay 12".
template <class Record>
std::string differenceIn(const Record& replayed, const Record& journaled,
                         const std::string& where) {
  const auto a = journaled.encode();
  const auto b = replayed.encode();
  const RecordField* field = firstDifferentField<Record>(a, b);
  if (field == nullptr) return {};
  return where + ", " + field->name + ": journal " + fieldText(*field, a) + ", replay " +
         fieldText(*field, b);
}

// The first field in which the replayed market differs from the journaled state: the stores'
// records, then the history, then the activity summary slots. Empty when none does.
std::string firstDifference(const MarketState& m, const AreaSnapshot& journaled) {
  for (int s = 1; s <= journaled.storeCount; ++s) {
    const std::string d = differenceIn(m.storeRecords[static_cast<std::size_t>(s)],
                                       storeRecordOf(journaled, s), "store " + std::to_string(s));
    if (!d.empty()) return d;
  }
  for (int k = 1; k <= 6; ++k) {
    const std::string d =
        differenceIn(m.historyRecords[static_cast<std::size_t>(k)], historyRecordOf(journaled, k),
                     "history slot " + std::to_string(k));
    if (!d.empty()) return d;
  }
  for (int s = 1; s <= journaled.storeCount; ++s) {
    // The summaries of the areas lie one after another, four slots to an area, counted from 1:
    // area index 2, store 3 gives 2 * 4 + 3 = 11.
    const std::size_t slot = static_cast<std::size_t>(journaled.areaIndex * 4 + s);
    const std::string d = differenceIn(m.activitySummaries[slot], summaryOf(journaled, s),
                                       "store " + std::to_string(s) + "'s activity summary");
    if (!d.empty()) return d;
  }
  return {};
}

std::string factorCause(const std::string& played, const std::string& used) {
  return "\nThe factor table is not the one the market was played with (now sha256 " +
         used.substr(0, 16) + "..., then " + played.substr(0, 16) + "...): that is the cause.";
}

}  // namespace

// The kind stays kNothing when there is no market or nothing was computed, and becomes kMatch only
// after the last session has passed.
ReplayReport replayMarket(JournalReader& journal, char areaLetter, const FactorTable& factors) {
  ReplayReport report;
  const auto market = journal.latestMarket(areaLetter);
  if (!market) {
    report.message = std::string("The journal holds no market of area ") + areaLetter + ".";
    return report;
  }
  const std::string used = factorFingerprint(factors);
  const bool sameTable = used == market->factorsSha256;
  // Fills the shared report and returns a copy, so a caller can end the replay with a single
  // return. The factor table is blamed only when its fingerprint is not the market's.
  auto differs = [&](const JournalComputation& c, const std::string& what) {
    report.kind = ReplayReport::Kind::kDifferent;
    report.message = "Replay of " + areaName(areaLetter) + ": " + describeComputation(c) +
                     " differs: " + what +
                     (sameTable ? "" : factorCause(market->factorsSha256, used));
    return report;
  };

  for (const JournalSession& session : journal.sessions(market->id)) {
    const auto computations = journal.computations(session.id);
    if (computations.empty()) continue;
    const JournalComputation& first = computations.front();
    // No state is carried from one session to the next; a continued session starts from its own
    // first snapshot.
    MarketState m;
    m.factors = factors;
    SessionState s;
    s.startDate = session.runDate;
    s.startTime = session.runTime;
    // Kept outside the try block so that the handler can name the computation that was running
    // when a FatalError came.
    const JournalComputation* at = &first;
    try {
      if (first.kind == "opening") {
        // The area's records the market was set up over: the slots' bookkeeping bytes, and
        // the price level and demand factor each history slot keeps through the set-up
        // (the opening computation moves slots 1..5 on to 2..6).
        for (int k = 1; k <= first.state.storeCount; ++k) {
          m.activitySummaries[static_cast<std::size_t>(first.state.areaIndex * 4 + k)] =
              summaryOf(first.state, k);
        }
        for (int k = 1; k <= 5; ++k) {
          // The journaled state is the one after the move, so slot 1 takes its values from
          // journaled slot 2, and slot 5 from slot 6.
          const HistoryRecord moved = historyRecordOf(first.state, k + 1);
          m.historyRecords[static_cast<std::size_t>(k)].marketPriceLevel = moved.marketPriceLevel;
          m.historyRecords[static_cast<std::size_t>(k)].marketDemandFactor =
              moved.marketDemandFactor;
        }
        NewMarket choice;
        choice.areaIndex = areaLetter - 'A';
        choice.storeCount = market->storeCount;
        choice.gameLength = market->gameLength;
        for (int k = 1; k <= 4; ++k) choice.managerName[k] = market->managers[k];
        if (startNewMarket(m, s, choice) != StartResult::kStarted) {
          return differs(first, "the market cannot be started again with its journaled setup");
        }
        openMarket(m, s);
        ++report.computations;
        if (const std::string d = firstDifference(m, first.state); !d.empty()) {
          return differs(first, d);
        }
      } else {
        // The state the session was loaded in, continued as the game continues a market.
        loadSnapshot(first.state, m);
        // The loaded state is a starting point, neither compared nor counted; the loop below
        // begins with the computation after it.
        if (continueMarket(m, s, areaLetter) != ContinueResult::kContinued) {
          return differs(first, "the market cannot be continued from its journaled state");
        }
        openMarket(m, s);
      }
      for (std::size_t i = 1; i < computations.size(); ++i) {
        const JournalComputation& c = computations[i];
        at = &c;
        // The submitted decisions are what the engine read, so they are used here and not the
        // working copy of the snapshot. The stores have to be committed before endPeriod.
        for (int store = 1; store <= market->storeCount; ++store) {
          m.workingDecisions[static_cast<std::size_t>(store)] =
              submittedDecisionsOf(c.state, store);
          commitStore(m, s, store);
        }
        const PeriodEndResult result = endPeriod(m, s);
        ++report.computations;
        // Checked before the fields: the engine must really have computed a period, under the same
        // number as the journal's.
        if (c.kind != "period" || result.kind != PeriodEndResult::Kind::kComputed ||
            result.computedPeriod != c.computation) {
          return differs(c, "the journal holds a period end the game would not compute here");
        }
        if (const std::string d = firstDifference(m, c.state); !d.empty()) return differs(c, d);
      }
    } catch (const FatalError& e) {
      return differs(*at, std::string("the computation stops: ") + e.what());
    }
  }

  // Reached too when the sessions hold nothing but loaded states, since those are not counted.
  if (report.computations == 0) {
    report.message = std::string("The journal holds no computation of area ") + areaLetter + ".";
    return report;
  }
  report.kind = ReplayReport::Kind::kMatch;
  report.message = "All " + std::to_string(report.computations) + " computations of " +
                   areaName(areaLetter) + " match the journal.";
  if (!sameTable) {
    report.message +=
        " (The factor table is not the one the market was played with, yet gives the same"
        " results.)";
  }
  return report;
}

}  // namespace blax
