#pragma once
// The main program: console set-up, title, the market start sequence, the command loop over
// the main market screen, the end of the game with the save question, and shut-down. All
// state of a run lives in one Game object.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/kit.h"
#include "filebase/filebase.h"
#include "journal/journal.h"
#include "platform/pc.h"
#include "records/market_state.h"
#include "rules/session_state.h"
#include "rules/trend.h"
#include "rules/turn.h"

namespace blax {

// What a screen is shown of the session.
SessionView viewOf(const SessionState& session);

class Game {
 public:
  // workingDirectory holds the filebase, the factor file and the title picture.
  Game(Pc& pc, std::filesystem::path workingDirectory);
  // For tests: the filebase's file operations go through `ops`.
  Game(Pc& pc, std::filesystem::path workingDirectory, FileOps& ops);
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The whole program, from the title to shut-down. Returns the exit code (0 on every
  // orderly end); fatal failures leave as FatalError.
  int run();

  // The steps of run(), for tests that start part-way.
  // Console set-up and the title screen; false when the program is to end at once.
  bool startUp();
  // How the market start sequence ended.
  enum class MarketStart {
    kReady,      // a market is set up or continued: the command loop runs
    kAbandoned,  // the setup was left with Esc, or a start-up check ends the session: the
                 // files opened so far are closed, nothing is asked or saved
    kStopped,    // a start-up failure that ends the program at once
  };
  // Loading, saved-games summary and market setup.
  MarketStart runMarketStart();
  // Until the users confirm the quit question.
  void commandLoop();
  // Ranking and END OF GAME screen when the game is finished, the save question, closing.
  void endSession();
  // Text attribute 0x07, cleared screen, normal cursor.
  void shutDown();

  // One command of the loop (a scan code of mainCommands(), game/commands.h). kQuit when the
  // command asks to end the session (Esc, or a screen left with Esc): the loop then asks " Quit
  // (Y/N) ?".
  ScreenExit executeCommand(std::uint8_t scanCode);

  // Parts of the market setup, reachable for tests.
  void drawSavedGamesSummary();
  // The setup menu; true once a market is chosen, false when it is left with Esc.
  bool runMarketSetup();

  Kit& kit() { return kit_; }
  SessionState& session() { return session_; }
  MarketState& market() { return *market_; }
  TrendState& trend() { return session_.trend; }
  Filebase& filebase() { return filebase_; }
  const std::vector<std::string>& summaryLines() const { return summaryLines_; }
  // The start-up stamp texts the period ends record (YYMMDD, hhmm).
  void setStartStamp(std::string date, std::string time);
  // Every new market of this run lasts `periods` (9..26) instead of a drawn length;
  // nullopt draws it.
  void setNewMarketLength(std::optional<int> periods) { newMarketLength_ = periods; }
  // Told of every turn from now on (not owned; nullptr for none), after the journal.
  void observeTurns(TurnObserver* observer) { observers_.second = observer; }
  // For tests: how the journal is opened when the market start sequence opens it.
  void journalWith(JournalOptions options) { journalOptions_ = std::move(options); }
  // The journal of this run; nullptr before the start sequence opened it, or when there is
  // none to be had.
  MarketJournal* journal() { return journal_.get(); }
  // The decision form's forecast key; a teacher may switch it off for a run.
  void setForecastEnabled(bool enabled) { forecastEnabled_ = enabled; }

 private:
  // nullopt when the step succeeded; otherwise its message has been shown.
  std::optional<MarketStart> refuseStart(const StartupResult& result);
  void selectStoreKey(int store);
  void storeEnd();
  void periodEnd();
  void showHistogramScreen();
  ScreenExit reportCommand(ScreenExit (*report)(Kit&, const SessionView&, const MarketState&));
  bool requireStore();
  // Key W: why the selected store's last computed figures are what they are.
  ScreenExit explainCommand();
  // F9 in the decision form: the selected store's forecast.
  ScreenExit forecastScreen();
  // A continued market: the working values and decisions of the computation it was saved
  // after, from the journal when it kept them.
  void recallWorkingValues();

  void drawSummaryWindow();
  void drawMenuLegend();
  void fillLegendRows();
  // Each true once the market is chosen. `quitAsked` is set when an entry is left with Esc,
  // and once set no entry is offered again.
  bool askNewMarket(bool& quitAsked);
  bool askContinueMarket(bool& quitAsked);

  // The END OF GAME screen with its flickering congratulations, until a key is pressed.
  void showEndOfGame(const Ranking& ranking);

  // The journal beside the filebase, opened once the filebase is locked and read; its
  // message when it had to be moved aside or cannot be had.
  void openJournal();
  // For each area with periods that a session ended without saving: the question, and on Y
  // the save that session would have made.
  void offerRecovery();
  // A journal write that failed, told once.
  void showJournalFailure();

  // Tells the journal first, then the observer of observeTurns.
  struct TurnObservers final : TurnObserver {
    TurnObserver* first = nullptr;
    TurnObserver* second = nullptr;
    void onMarketStarted(const MarketState& m, const SessionState& s) override;
    void onCommitted(const MarketState& m, const SessionState& s, int store) override;
    void onComputed(const MarketState& m, const SessionState& s, int period) override;
    void onGameFinished(const MarketState& m, const SessionState& s, const Ranking& r) override;
    void onSessionEnded(const MarketState& m, const SessionState& s, bool saved) override;
  };

  Pc& pc_;
  std::filesystem::path directory_;
  SessionState session_;
  Kit kit_;
  std::unique_ptr<MarketState> market_;
  Filebase filebase_;
  JournalOptions journalOptions_;
  std::unique_ptr<MarketJournal> journal_;
  TurnObservers observers_;
  TurnObserver* observer_ = &observers_;
  std::optional<int> newMarketLength_;
  bool forecastEnabled_ = true;
  std::vector<std::string> summaryLines_;
  int summaryTop_ = 1;
  int summaryBottom_ = 1;
};

}  // namespace blax
