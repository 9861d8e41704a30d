// The journal as the game shows it: opened at start-up, the recovery of periods that a session
// ended without saving, and a failed journal write told once.

#include <cstdio>
#include <string>

#include "game/game.h"
#include "journal/recovery.h"
#include "platform/clock.h"
#include "platform/text_screen.h"
#include "rules/market_rules.h"

namespace blax {

namespace {

std::string journalTime(const DateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace

void Game::TurnObservers::onMarketStarted(const MarketState& m, const SessionState& s) {
  for (TurnObserver* o : {first, second})
    if (o != nullptr) o->onMarketStarted(m, s);
}
void Game::TurnObservers::onCommitted(const MarketState& m, const SessionState& s, int store) {
  for (TurnObserver* o : {first, second})
    if (o != nullptr) o->onCommitted(m, s, store);
}
void Game::TurnObservers::onComputed(const MarketState& m, const SessionState& s, int period) {
  for (TurnObserver* o : {first, second})
    if (o != nullptr) o->onComputed(m, s, period);
}
void Game::TurnObservers::onGameFinished(const MarketState& m, const SessionState& s,
                                         const Ranking& r) {
  for (TurnObserver* o : {first, second})
    if (o != nullptr) o->onGameFinished(m, s, r);
}
void Game::TurnObservers::onSessionEnded(const MarketState& m, const SessionState& s, bool saved) {
  for (TurnObserver* o : {first, second})
    if (o != nullptr) o->onSessionEnded(m, s, saved);
}

void Game::openJournal() {
  JournalOptions options = journalOptions_;
  if (!options.now) options.now = [this] { return journalTime(pc_.clock.now()); };
  JournalOpening opening;
  journal_ = MarketJournal::open(directory_, opening, std::move(options));
  observers_.first = journal_.get();
  // A journal kept aside is always named, whatever else is said after it.
  if (!opening.movedAside.empty()) kit_.showMessage(opening.movedAside, true);
  if (!opening.message.empty() && opening.message != opening.movedAside) {
    kit_.showMessage(opening.message, true);
  }
}

void Game::offerRecovery() {
  if (!journal_) return;
  MarketState& market = *market_;
  for (const UnsavedPeriods& unsaved : findUnsavedPeriods(*journal_, market)) {
    // The question is longer than the message line: its first sentence stands on the row
    // above.
    const bool one = unsaved.periods == 1;
    const std::string statement = std::string(" Market area ") + unsaved.areaLetter + ": " +
                                  std::to_string(unsaved.periods) + (one ? " period" : " periods") +
                                  " played after the last save " + (one ? "was" : "were") +
                                  " not saved.";
    const std::uint8_t textAttribute = pc_.screen.textAttribute();
    kit_.putCells(static_cast<std::uint16_t>(kit_.messageAttribute << 8 | ' '), 1, 24, 79);
    kit_.write(1, 24, kit_.messageAttribute, statement);
    const bool restore = kit_.askYesNo(one ? " Restore it (Y/N) ?" : " Restore them (Y/N) ?");
    // Answered: both its rows are cleared to the last column, and the next screen is cleared
    // in the attribute it would have had without the question.
    kit_.putCells(static_cast<std::uint16_t>(0x07 << 8 | ' '), 1, 24, 2 * TextScreen::kColumns);
    kit_.setTextAttribute(textAttribute);

    RestoreRefusal refusal;
    std::optional<Restoration> restoration;
    if (!restore) {
      markDiscarded(*journal_, unsaved);
    } else if (restoration = restorationOf(*journal_, unsaved, market, refusal); !restoration) {
      // Periods that can never be restored are given up, once said; after a passing failure
      // the question comes again at the next start.
      kit_.showMessage(refusal.message, true);
      if (refusal.lasting) markDiscarded(*journal_, unsaved);
    } else {
      const SaveResult saved = filebase_.saveSession(restoration->market, restoration->target);
      if (saved.ok) {
        markRestored(*journal_, unsaved);
        // This run goes on from the filebase as it now is: the area's summary slots, and the
        // saved game the log names; the log keeps this run's own date and time.
        const int first = firstSlotOfArea(unsaved.areaLetter - 'A');
        for (int k = 0; k < 4; ++k) {
          market.activitySummaries[static_cast<std::size_t>(first + k)] =
              restoration->market.activitySummaries[static_cast<std::size_t>(first + k)];
        }
        market.systemLog.lastAreaLetter = restoration->market.systemLog.lastAreaLetter;
        market.systemLog.lastGameKey = restoration->market.systemLog.lastGameKey;
        // Saved, with its last step left to the next start: that is said.
        if (!saved.message.empty()) kit_.showMessage(saved.message, true);
      } else {
        // Nothing is given up: the question comes again at the next start.
        kit_.showMessage(saved.message, true);
      }
    }
    showJournalFailure();
  }
}

void Game::showJournalFailure() {
  if (!journal_) return;
  if (auto message = journal_->takeFailureMessage()) kit_.showMessage(*message, true);
}

}  // namespace blax
