#pragma once
// The rules of a turn: what starting or continuing a market, selecting a store, a store's
// commit (F10), the period end (End) and the end of the game do to the market and the
// session. Pure functions over the in-memory state: no screen, no file, no clock. The
// command loop, the market setup and blaxsim all go through them; each returns what
// happened, for the caller to show, and tells a TurnObserver (when one is given).
//
// A market opens in two steps, because its records come from outside in between:
//   startNewMarket or continueMarket   the choice: session and activity summary slots
//   (the caller loads the area's records, e.g. Filebase::loadArea)
//   openMarket                         a new market's opening position and computation,
//                                      the trend marks, no store committed

#include <optional>
#include <string>
#include <vector>

#include "records/market_state.h"
#include "records/one_based.h"
#include "rules/ranking.h"
#include "rules/session_state.h"

namespace blax {

// Told of every change a turn makes, after it is made (a market journal records them, for
// instance). Every call sees the state as the turn left it.
class TurnObserver {
 public:
  virtual ~TurnObserver() = default;
  // A market is open for play: a new one after its opening computation, or a continued one
  // as loaded.
  virtual void onMarketStarted(const MarketState&, const SessionState&) {}
  // `store` committed its working decisions for session.currentPeriod.
  virtual void onCommitted(const MarketState&, const SessionState&, int /*store*/) {}
  // A period end computed `period`; the session has moved on to the next period.
  virtual void onComputed(const MarketState&, const SessionState&, int /*period*/) {}
  // The final standing of a finished game has been taken and marked in the summaries.
  virtual void onGameFinished(const MarketState&, const SessionState&, const Ranking&) {}
  // The session ends (the game tells this after its save question); `saved` when the market
  // was written back.
  virtual void onSessionEnded(const MarketState&, const SessionState&, bool /*saved*/) {}
};

// --- Starting a market ---

// The area (0..6) a new market takes now (by the session's start stamp); nullopt when none
// qualifies.
std::optional<int> newMarketArea(const MarketState& market, const SessionState& session);

// The answers of a new market's setup.
struct NewMarket {
  int areaIndex = 0;   // 0..6, from newMarketArea
  int storeCount = 2;  // 2..4
  OneBased<std::string, 4> managerName{};
  int gameLength = 9;  // the drawn number of periods (9..26 as drawn; 1..255 held)
};

enum class StartResult { kStarted, kInvalid };
// The session takes the new market (period 1, names padded to 16 characters) and the
// area's activity summary slots of stores 1..storeCount are filled with the session's
// start stamp. kInvalid, and nothing changed, for an area, store count or game length
// outside what the records hold.
StartResult startNewMarket(MarketState& market, SessionState& session, const NewMarket& choice);

enum class ContinueResult {
  kContinued,
  kNotAnArea,     // not a letter A..G
  kInactiveArea,  // no market was ever started there
  kDamagedArea,   // its first slot holds a store count other than 2..4
};
// The area given by its letter (either case): the session takes its store count, game
// length, period, managers (padded to 16 characters, blanks beyond the market's stores) and
// whether it is finished. Nothing changes unless kContinued.
ContinueResult continueMarket(const MarketState& market, SessionState& session, char areaLetter);

// Once the area's records are in memory: a new market gets its opening position and one
// computation (history slot 1 completed for period 1; no trend marks, no summary slot
// touched), whose working values the session keeps; a continued one works on history slot
// 1 and knows no working values. Then every trend mark is '=' against the stores' present
// figures, the submitted decisions are the computed ones, no store has committed and none
// is selected.
void openMarket(MarketState& market, SessionState& session, TurnObserver* observer = nullptr);

// --- Playing ---

enum class SelectResult { kSelected, kInactiveStore };
// F1..F4: a store of the market becomes the selected one.
SelectResult selectStore(SessionState& session, int store);

enum class CommitResult {
  kCommitted,
  kGameFinished,      // refused: the last period has been computed
  kNoStore,           // refused: store 0, none selected
  kInactiveStore,     // refused: not a store of the market
  kAlreadySubmitted,  // refused: the store committed in this period already
};
// The decisions carry over from period to period, a staff change and a loan too, which a
// manager may not expect: what F10 says when `committed` applies one of those again, as the
// last computed period (`previous`) applied it. E.g. " Staff change +200 and loan 5000 are
// applied again this period (I to change)."; shortened to fit the message line (79);
// empty when nothing nonzero is applied again.
std::string carriedOverNotice(const DecisionRecord& committed, const DecisionRecord& previous);

// F10 for `store`: the trend snapshot of its last results, its working decisions become
// its submitted ones, its record takes the period, and it is marked as committed.
CommitResult commitStore(MarketState& market, SessionState& session, int store,
                         TurnObserver* observer = nullptr);

struct PeriodEndResult {
  enum class Kind {
    kComputed,
    kGameFinished,     // refused: the last period has been computed
    kNotAllCommitted,  // refused: `missingStores` have not committed
  };
  Kind kind = Kind::kComputed;
  std::vector<int> missingStores;  // in store order
  int computedPeriod = 0;          // kComputed: the period just computed
  bool lastPeriod = false;         // kComputed: it was the game's last; the game is finished
};
// End: the engine computes the period for every store, each store's trend marks are set,
// the session keeps the computation's working values and the decisions it read, the area's
// summary slots take the period, net worth and start stamp, the commits are cleared, no
// store is selected, and the session moves on to the next period (finished after the
// last).
PeriodEndResult endPeriod(MarketState& market, SessionState& session,
                          TurnObserver* observer = nullptr);

// --- The end ---

// For a finished game: the stores ranked by net worth, their net worth and the winner
// marked in the area's summary slots (which a save then writes), no store selected.
// nullopt, and nothing changed, while the game is not finished.
std::optional<Ranking> finishGame(MarketState& market, SessionState& session,
                                  TurnObserver* observer = nullptr);

}  // namespace blax
