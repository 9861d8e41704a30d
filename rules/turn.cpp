/*
 * Carries a market from its start to its final ranking by changing the market's records and the
 * session together. After a market is chosen and opened, commitStore turns working decisions into
 * submitted ones, and endPeriod runs the engine once every store has committed. The session's
 * commit flags hold back the period end, and its gameFinished flag stops further commits and
 * periods and opens the way to finishGame. Each step makes its checks before its changes and tells
 * the observer last, so a refused call leaves the state as it was.
 */
#include "rules/turn.h"

#include <cctype>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "filebase/new_market.h"
#include "records/fatal_error.h"
#include "records/number_format.h"
#include "rules/market_rules.h"
#include "rules/trend.h"

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

namespace {

// The area picks the activity summary slots a turn writes; an area outside A..G would
// write past them.
int checkedAreaIndex(const SessionState& session) {
  // The cast is needed because toupper is undefined for negative char values. Either case works:
  // 'g' gives 6.
  const int index = std::toupper(static_cast<unsigned char>(session.areaLetter)) - 'A';
  if (index < 0 || index > 6) throw FatalError(kRangeCheck, "market area out of range");
  return index;
}

std::string padName(std::string name) {
  // resize also cuts, so a name longer than 16 characters loses its end.
  name.resize(16, ' ');
  return name;
}

}  // namespace

std::optional<int> newMarketArea(const MarketState& market, const SessionState& session) {
  // The joined stamp has the same form, date then time, as the one chooseNewMarketArea builds from
  // a slot.
  return chooseNewMarketArea(market.activitySummaries, session.startDate + session.startTime);
}

StartResult startNewMarket(MarketState& market, SessionState& session, const NewMarket& choice) {
  // Everything is checked before the first write, so kInvalid leaves market and session untouched.
  // 255 is the largest length the session's 8-bit field holds.
  if (choice.areaIndex < 0 || choice.areaIndex > 6 || choice.storeCount < 2 ||
      choice.storeCount > 4 || choice.gameLength < 1 || choice.gameLength > 255) {
    return StartResult::kInvalid;
  }
  const char letter = static_cast<char>('A' + choice.areaIndex);
  session.areaLetter = letter;
  session.storeCount = static_cast<std::int16_t>(choice.storeCount);
  for (int i = 1; i <= 4; ++i) {
    // Names beyond the store count are blanked, so those of a market played earlier in the session
    // do not linger.
    session.managerName[i] = i <= choice.storeCount ? padName(choice.managerName[i]) : padName("");
  }
  session.continuingMarket = false;
  session.gameFinished = false;
  session.currentPeriod = 1;
  session.gameLength = static_cast<std::uint8_t>(choice.gameLength);

  const int first = firstSlotOfArea(choice.areaIndex);
  // Area C (2) with 3 stores fills slots 9 to 11. Slot 12 keeps its old contents, which
  // buildSummaryLines leaves out by the store count in slot 9.
  for (int k = 1; k <= choice.storeCount; ++k) {
    ActivitySummaryRecord& slot = market.activitySummaries[first + k - 1];
    slot.numberOfStores = static_cast<std::uint8_t>(choice.storeCount);
    slot.periodsInGame = session.gameLength;
    slot.periodsFinished = 0;
    slot.areaLetter = letter;
    slot.startDate.assign(session.startDate);
    slot.lastPlayedDate.assign(session.startDate);
    slot.startTime.assign(session.startTime);
    slot.lastPlayedTime.assign(session.startTime);
    slot.netWorth = Real6();
    slot.managerName.assign(session.managerName[k]);
    slot.gameFinished = 'N';
    slot.winner = 'N';
  }
  return StartResult::kStarted;
}

ContinueResult continueMarket(const MarketState& market, SessionState& session, char areaLetter) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(areaLetter)));
  if (letter < 'A' || letter > 'G') return ContinueResult::kNotAnArea;
  const int firstIndex = firstSlotOfArea(letter - 'A');
  const ActivitySummaryRecord& first = market.activitySummaries[firstIndex];
  switch (continueStatus(first)) {
    case AreaStatus::kInactive:
      return ContinueResult::kInactiveArea;
    case AreaStatus::kDamaged:
      return ContinueResult::kDamagedArea;
    case AreaStatus::kActive:
      break;
  }
  session.areaLetter = letter;
  session.storeCount = first.numberOfStores;
  session.gameLength = first.periodsInGame;
  // This is the period to be played next: after 3 finished periods it is 4. The sum is an int,
  // hence the cast.
  session.currentPeriod = static_cast<std::uint8_t>(first.periodsFinished + 1);
  for (int k = 1; k <= 4; ++k) {
    session.managerName[k] = padName(
        k <= session.storeCount ? market.activitySummaries[firstIndex + k - 1].managerName.text()
                                : "");
  }
  session.continuingMarket = true;
  session.gameFinished = first.gameFinished == 'Y';
  return ContinueResult::kContinued;
}

void openMarket(MarketState& market, SessionState& session, TurnObserver* observer) {
  // Checked ahead of the setup, so a bad area throws before any record changes.
  const int areaIndex = checkedAreaIndex(session);
  if (!session.continuingMarket) {
    setUpNewMarket(market, session.areaLetter, session.storeCount);
    WorkingValues values;
    // The empty callback means no trend marks are set during this computation; initTrendIndicators
    // sets them below.
    runEngineComputation(market, session.storeCount, session.currentPeriod, areaIndex, {}, &values);
    session.lastComputation = values;
  } else {
    market.currentMarket = market.historyRecords[1];
    // Values left from another market played in this run would not belong to this one.
    session.lastComputation.reset();
  }
  session.computedDecisions = market.submittedDecisions;
  // Has to follow the setup and computation, so that the snapshots hold the opening results and
  // not the figures from before them.
  initTrendIndicators(market, session.trend, session.storeCount);
  for (int s = 1; s <= session.storeCount; ++s) session.decisionsSubmitted[s] = false;
  session.currentStore = 0;
  if (observer != nullptr) observer->onMarketStarted(market, session);
}

SelectResult selectStore(SessionState& session, int store) {
  // Store 0 is refused as well, so a selection cannot be cleared through here; openMarket,
  // endPeriod and finishGame do that.
  if (store < 1 || store > session.storeCount) return SelectResult::kInactiveStore;
  session.currentStore = static_cast<std::uint8_t>(store);
  return SelectResult::kSelected;
}

CommitResult commitStore(MarketState& market, SessionState& session, int store,
                         TurnObserver* observer) {
  if (session.gameFinished) return CommitResult::kGameFinished;
  if (store == 0) return CommitResult::kNoStore;
  if (store < 1 || store > session.storeCount) return CommitResult::kInactiveStore;
  // Without this, a second commit would replace decisions already submitted for the period.
  // endPeriod clears the flag.
  if (session.decisionsSubmitted[store]) return CommitResult::kAlreadySubmitted;

  // The snapshot is of the last computed period, before these decisions are played.
  takeTrendSnapshot(market, session.trend, store);
  // The working decisions are copied and not cleared, so they are the starting point for the next
  // period.
  market.submittedDecisions[store] = market.workingDecisions[store];
  market.storeRecords[store].submittedPeriod = session.currentPeriod;
  session.decisionsSubmitted[store] = true;
  if (observer != nullptr) observer->onCommitted(market, session, store);
  return CommitResult::kCommitted;
}

// Gathers the repeated items as phrases, joins them into a subject, then tries ever shorter
// endings until the line fits.
std::string carriedOverNotice(const DecisionRecord& committed, const DecisionRecord& previous) {
  auto signedCount = [](int n) {
    std::string text = n > 0 ? "+" : "";
    return text.append(std::to_string(n));
  };
  std::vector<std::string> staff;
  for (auto field : {&DecisionRecord::staffChangeDepts134, &DecisionRecord::staffChangeDept2}) {
    // Only a nonzero repeat counts: +200 after +200 is reported, +200 after +150 is not.
    if (committed.*field != 0 && committed.*field == previous.*field) {
      staff.push_back(signedCount(committed.*field));
    }
  }
  std::vector<std::string> parts;
  // Two staff changes share one phrase and so count as a single part when the parts are joined.
  if (staff.size() == 1) parts.push_back("Staff change " + staff[0]);
  if (staff.size() == 2) parts.push_back("Staff changes " + staff[0] + " and " + staff[1]);
  if (!committed.borrow.isZero() && committed.borrow == previous.borrow) {
    parts.push_back("loan " + formatFixed(committed.borrow, 0, 0));
  }
  if (!committed.repayLoan.isZero() && committed.repayLoan == previous.repayLoan) {
    parts.push_back(std::string(parts.empty() ? "Repayment " : "repayment ") +
                    formatFixed(committed.repayLoan, 0, 0));
  }
  if (parts.empty()) return {};
  // The loan phrase is built in lower case and may come first: "loan 5000" becomes "Loan 5000". A
  // staff phrase already starts with a capital.
  if (staff.empty()) parts[0][0] = static_cast<char>(std::toupper(parts[0][0]));

  std::string subject = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // "Staff changes +200 and +3, and loan 5000": the staff's own "and" keeps a comma apart.
    const bool last = i + 1 == parts.size();
    // Three parts with one staff change read "Staff change +200, loan 5000 and repayment 1000".
    subject += (!last                                    ? ", "
                : staff.size() == 2 && parts.size() == 2 ? ", and "
                                                         : " and ") +
               parts[i];
  }
  // Two staff changes alone form one part but still need "are", so the staff count is tested too.
  const bool plural = parts.size() > 1 || staff.size() > 1;
  const std::string verb = plural ? " are" : " is";
  // Ordered from longest to shortest, as the first line that fits is returned. The last ending
  // drops the verb.
  for (const std::string& tail :
       {verb + " applied again this period (I to change).", verb + " applied again (I to change).",
        std::string(" again (I to change)")}) {
    const std::string line = " " + subject + tail;
    if (line.size() <= 79) return line;
  }
  return " Staff changes or loans of last period are applied again (I to change).";
}

PeriodEndResult endPeriod(MarketState& market, SessionState& session, TurnObserver* observer) {
  PeriodEndResult result;
  if (session.gameFinished) {
    result.kind = PeriodEndResult::Kind::kGameFinished;
    return result;
  }
  // The loop runs through all stores, so the caller can name every missing one at once.
  for (int s = 1; s <= session.storeCount; ++s) {
    if (!session.decisionsSubmitted[s]) result.missingStores.push_back(s);
  }
  if (!result.missingStores.empty()) {
    result.kind = PeriodEndResult::Kind::kNotAllCommitted;
    return result;
  }

  const int areaIndex = checkedAreaIndex(session);
  WorkingValues values;
  // The callback compares a store's new figures with the snapshot commitStore took, which is why
  // every store must have committed first.
  runEngineComputation(
      market, session.storeCount, session.currentPeriod, areaIndex,
      [&](int s) { setTrendIndicators(market, session.trend, s); }, &values);
  session.lastComputation = values;
  session.computedDecisions = market.submittedDecisions;

  const int firstSlot = firstSlotOfArea(areaIndex);
  for (int s = 1; s <= session.storeCount; ++s) {
    ActivitySummaryRecord& slot = market.activitySummaries[firstSlot + s - 1];
    // Written before currentPeriod moves on, so the slot records the period just computed.
    // continueMarket later adds 1 to it.
    slot.periodsFinished = session.currentPeriod;
    slot.netWorth = market.storeRecords[s].netWorth;
    // The stamp of the run's start, so every period end of a run writes the same.
    slot.lastPlayedDate.assign(session.startDate);
    slot.lastPlayedTime.assign(session.startTime);
  }
  for (int s = 1; s <= session.storeCount; ++s) session.decisionsSubmitted[s] = false;

  // Saved before the increment below, because the result and the observer report the computed
  // period and not the next.
  result.computedPeriod = session.currentPeriod;
  session.currentStore = 0;
  ++session.currentPeriod;
  // In a game of 14 periods, ending period 14 moves the session to 15 and finishes the game;
  // ending period 13 does not.
  if (session.currentPeriod > session.gameLength) session.gameFinished = true;
  result.lastPeriod = session.gameFinished;
  if (observer != nullptr) observer->onComputed(market, session, result.computedPeriod);
  return result;
}

std::optional<Ranking> finishGame(MarketState& market, SessionState& session,
                                  TurnObserver* observer) {
  // Only a finished game is ranked, so the winner is not marked on interim figures.
  if (!session.gameFinished) return std::nullopt;
  const int areaIndex = checkedAreaIndex(session);
  const Ranking ranking = rankStores(market, session.storeCount);
  const int first = firstSlotOfArea(areaIndex);
  for (int k = 1; k <= session.storeCount; ++k) {
    ActivitySummaryRecord& slot = market.activitySummaries[first + k - 1];
    slot.netWorth = market.storeRecords[k].netWorth;
    slot.gameFinished = 'Y';
    // Only the winner's slot is changed; the others keep their mark, which startNewMarket set to
    // 'N'.
    if (k == ranking.winnerStore) slot.winner = 'Y';
  }
  session.currentStore = 0;
  if (observer != nullptr) observer->onGameFinished(market, session, ranking);
  return ranking;
}

}  // namespace blax
