/*
 * Takes one game from the title to the cleared screen and turns keys into calls on the rules, the
 * reports and the kit. run() goes through startUp, the market start sequence, commandLoop and
 * endSession in that order. The loop passes scan codes to executeCommand, whose ScreenExit says
 * whether to ask the quit question. The handlers share session_ and *market_: the rules change
 * them, then the handler redraws the main screen or just the parts affected. The last computation
 * and its decisions serve W and the carried-over notice, so recallWorkingValues looks them up for
 * a continued market.
 */
#include "game/game.h"

#include <utility>

#include "console/histograms.h"
#include "console/title.h"
#include "game/commands.h"
#include "game/computer_page.h"
#include "game/main_screen.h"
#include "journal/journal_reader.h"
#include "platform/keyboard.h"
#include "platform/scan_codes.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"
#include "platform/vga.h"
#include "records/number_format.h"
#include "reports/decision_form.h"
#include "reports/explain_screen.h"
#include "reports/forecast_screen.h"
#include "reports/help.h"
#include "reports/reports.h"
#include "rules/computer_manager.h"
#include "rules/forecast.h"
#include "rules/turn.h"

namespace blax {

namespace {

constexpr const char* kTitlePicture = "blax31x.PCX";
constexpr const char* kStoreNumberQuestion = "Store No. ? ";
constexpr const char* kInactiveStore = "Inactive store.";
constexpr const char* kQuitQuestion = " Quit (Y/N) ?";
constexpr const char* kGameOver =
    "GAME OVER: that was the last period.  Press ESC, then Y, for END OF GAME.";

}  // namespace

// Screens get a view built when they open, since the current store and period change between
// commands.
SessionView viewOf(const SessionState& session) {
  return {session.areaLetter,    session.storeCount,         session.currentStore,
          session.currentPeriod, session.decisionsSubmitted, session.managerName};
}

// Members are built in the order game.h declares them, not the order written here. directory_ must
// stay declared before filebase_, which is built from it after the path has been moved in.
Game::Game(Pc& pc, std::filesystem::path workingDirectory)
    : pc_(pc),
      directory_(std::move(workingDirectory)),
      kit_(pc),
      market_(std::make_unique<MarketState>()),
      filebase_(directory_) {}

Game::Game(Pc& pc, std::filesystem::path workingDirectory, FileOps& ops)
    : pc_(pc),
      directory_(std::move(workingDirectory)),
      kit_(pc),
      market_(std::make_unique<MarketState>()),
      filebase_(directory_, ops) {}

void Game::setStartStamp(std::string date, std::string time) {
  session_.startDate = std::move(date);
  session_.startTime = std::move(time);
}

int Game::run() {
  // Returns before any mode or cursor change, so there is nothing for shutDown to put back.
  if (!kit_.displaySupported()) return 0;
  bool stopped = false;
  if (startUp()) {
    const MarketStart start = runMarketStart();
    stopped = start == MarketStart::kStopped;
    if (start == MarketStart::kReady) {
      drawMainScreen(kit_, session_);
      commandLoop();
      endSession();
    } else if (start == MarketStart::kAbandoned) {
      // Nothing was played: no save question, only the files opened so far are closed.
      filebase_.closeFilebase();
    }
  }
  shutDown();
  // A game that could not start (a file it needs it cannot open, the filebase in use) ends
  // with status 1, so that a script or the launcher sees it.
  return stopped ? 1 : 0;
}

bool Game::startUp() {
  kit_.clearScreen();
  session_.monochrome = pc_.screen.monochromeAdapter();
  if (!session_.monochrome) kit_.setVideoMode(Vga::kColourText);
  // Read after the colour mode is set, so the mode restored after the title picture or the
  // histograms is the game's own text mode, not necessarily the one the program was started in.
  session_.savedTextMode = static_cast<std::int16_t>(kit_.videoMode());
  kit_.hideCursor();

  // The result is kept beyond the title: showHistogramScreen does nothing in a run whose picture
  // was not shown.
  session_.pictureShown =
      showTitleScreen(kit_, pc_, (directory_ / kTitlePicture).string(), session_.savedTextMode);
  std::uint8_t key = 0;
  do {
    key = kit_.readKey().scan;
  } while (key != scan::kEsc && key != scan::kEnter);
  if (session_.pictureShown) kit_.setVideoMode(session_.savedTextMode);

  const bool start = key == scan::kEnter;
  if (!start) {
    kit_.clearScreen();
    kit_.write(1, 20, 0x0E, "ESC ===>   E X I T  selected,  press any key ...");
    kit_.readKey();
  }
  kit_.hideCursor();
  return start;
}

void Game::commandLoop() {
  std::uint8_t command = 0;  // the first pass executes nothing
  for (;;) {
    // Quitting takes both the command's kQuit and a Y to the question. After an N the loop just
    // waits for the next key.
    if (executeCommand(command) == ScreenExit::kQuit && kit_.askYesNo(kQuitQuestion)) return;
    do {
      const KeyStroke key = kit_.readKey();
      // The help key's own scan code still goes to the lookup below. It must have no entry in the
      // command table, or that command would run once the help closes.
      if (isHelpKey(key)) showHelp(kit_, viewOf(session_), mainScreenHelp());
      command = key.scan;
    } while (findMainCommand(command) == nullptr);
  }
}

// Store 0 stands for none selected yet. The message is shown here, so callers need only skip their
// work on false.
bool Game::requireStore() {
  if (session_.currentStore != 0) return true;
  kit_.showMessage(kStoreNumberQuestion, true);
  return false;
}

// The main screen is redrawn before `exit` is returned, even when no store was selected, so a quit
// question from the loop stands on the main screen and not on the report.
ScreenExit Game::reportCommand(ScreenExit (*report)(Kit&, const SessionView&, const MarketState&)) {
  ScreenExit exit = ScreenExit::kBack;
  if (requireStore()) exit = report(kit_, viewOf(session_), *market_);
  drawMainScreen(kit_, session_);
  return exit;
}

ScreenExit Game::executeCommand(std::uint8_t scanCode) {
  ScreenExit exit = ScreenExit::kBack;
  const MainCommand* command = findMainCommand(scanCode);
  if (command == nullptr) return exit;  // 0, the first pass of the loop
  switch (command->action) {
    case CommandAction::kQuit:
      return ScreenExit::kQuit;
    case CommandAction::kStatusReport:
      if (requireStore()) {
        exit =
            printStatusReport(kit_, viewOf(session_), *market_, pc_.printers, directory_.string());
      }
      drawMainScreen(kit_, session_);
      return exit;
    case CommandAction::kDecisionForm:
      // Tested before the store, so a finished game gives its own messages even when no store is
      // selected.
      if (session_.gameFinished) {
        kit_.showFinishedMessages();
      } else if (requireStore()) {
        FormForecast forecast;
        if (forecastEnabled_) {
          // The form calls this while runDecisionForm is still running, so capturing `this` is
          // enough and the forecast returns into the form.
          forecast.open = [this] { return forecastScreen(); };
        } else {
          forecast.switchedOff = true;
        }
        exit = runDecisionForm(kit_, viewOf(session_), *market_, forecast);
      }
      drawMainScreen(kit_, session_);
      return exit;
    case CommandAction::kReport:
      // A kReport entry must carry its screen in `report`: the field defaults to nullptr and is
      // called as it stands.
      return reportCommand(command->report);
    case CommandAction::kHistograms:
      // Redraws the main screen itself and reports no exit, so this command never leads to the
      // quit question.
      showHistogramScreen();
      return exit;
    case CommandAction::kWhy:
      exit = explainCommand();
      drawMainScreen(kit_, session_);
      return exit;
    case CommandAction::kSelectStore:
      // Counts from F1: the code two above kF1 gives 2 + 1 = store 3. The entry's keys must
      // therefore be the consecutive codes F1 to F4.
      selectStoreKey(scanCode - scan::kF1 + 1);
      return exit;
    case CommandAction::kCommitStore:
      storeEnd();
      return exit;
    case CommandAction::kEndPeriod:
      periodEnd();
      return exit;
  }
  return exit;
}

ScreenExit Game::explainCommand() {
  if (!requireStore()) return ScreenExit::kBack;
  if (!session_.lastComputation) {
    kit_.showMessage("No reasons kept for period " +
                         formatInteger(market_->historyRecords[1].periodNumber, 2) +
                         ": the market's journal has no entry for it.",
                     true);
    return ScreenExit::kBack;
  }
  const ScreenExit exit = showExplanation(kit_, viewOf(session_), *session_.lastComputation,
                                          session_.currentStore, ExplainOrigin::kComputed);
  // Esc on the reasons skips the second page. End goes on to the computer's page, which returns at
  // once for a person's store.
  if (exit != ScreenExit::kBack) return exit;
  return showComputerPage(kit_, viewOf(session_), *market_, session_, session_.currentStore);
}

// Each early return comes before anything is stored, so a failed lookup leaves the session without
// recalled values and W says that none are kept.
void Game::recallWorkingValues() {
  if (!session_.continuingMarket || journal_ == nullptr) return;
  try {
    JournalReader reader(journal_->database());
    const std::vector<JournalComputation> loaded = reader.computations(journal_->sessionId());
    // The session's first row is the state as loaded; its parent, the computation whose
    // history the filebase gave back (through the loaded states of sessions that computed
    // nothing, in a journal written before those were passed over).
    if (loaded.empty() || loaded.front().kind != "loaded") return;
    // Follows parents back to a row that is not "loaded": from 40 (loaded) through 31 (loaded) to
    // 25 (computed), it stops at 25. A parent id of 0 ends the chain, and requiring each parent's
    // id to be smaller makes the walk end even if rows refer to each other.
    std::optional<JournalComputation> computed = loaded.front();
    while (computed && computed->kind == "loaded" && computed->parentId != 0 &&
           computed->parentId < computed->id) {
      computed = reader.computation(computed->parentId);
    }
    if (!computed || computed->kind == "loaded") return;
    // A different number of stores means the computation does not fit the market in play.
    if (computed->state.storeCount != session_.storeCount) return;
    std::optional<WorkingValues> values = reader.workingValues(*computed);
    if (!values) return;
    session_.lastComputation = std::move(values);
    // storeEnd compares a new commit with these decisions to word its carried-over notice.
    for (int s = 1; s <= session_.storeCount; ++s) {
      session_.computedDecisions[s] = submittedDecisionsOf(computed->state, s);
    }
  } catch (const sql::SqlError&) {
    // The journal never stops the game: W then says that nothing is kept.
  }
}

// Runs inside the decision form, so it leaves redrawing the main screen to executeCommand. Without
// a forecast it returns to the form with no screen shown.
ScreenExit Game::forecastScreen() {
  const int s = session_.currentStore;
  const std::optional<Forecast> forecast = forecastPeriod(*market_, session_, s);
  if (!forecast) return ScreenExit::kBack;
  return showForecast(kit_, viewOf(session_), market_->storeRecords[s], forecast->values, s);
}

void Game::showHistogramScreen() {
  // On a monochrome adapter, or when the title picture was not shown, the key does nothing at all,
  // without even the store question.
  if (session_.monochrome || !session_.pictureShown) return;
  if (requireStore()) {
    // The clock writes to the text screen, so it is stopped before the histograms take over and
    // started again only once they have returned.
    kit_.stopClock();
    const SessionView view = viewOf(session_);
    showHistograms(kit_, pc_, view, *market_, session_.savedTextMode,
                   [&] { showHelp(kit_, view, reportHelp(ReportHelp::kHistograms)); });
    kit_.hideCursor();
    kit_.startClock(71, 24, 0x1A, false);
    session_.clockStarted = true;
  }
  drawMainScreen(kit_, session_);
}

void Game::selectStoreKey(int store) {
  // A refused store gets its message and no redraw; otherwise only the selector and the trend
  // indicators are drawn again.
  if (selectStore(session_, store) == SelectResult::kInactiveStore) {
    kit_.showMessage(kInactiveStore, true);
    return;
  }
  drawStoreSelector(kit_, session_);
  drawTrendIndicators(kit_, session_);
}

// `s` may be 0 here: commitStore answers that with kNoStore, so requireStore is not called. Every
// refusal returns from the switch, and only a commit reaches the lines below it.
void Game::storeEnd() {
  const int s = session_.currentStore;
  switch (commitStore(*market_, session_, s, observer_)) {
    case CommitResult::kGameFinished:
      kit_.showFinishedMessages();
      return;
    case CommitResult::kNoStore:
      kit_.showMessage(kStoreNumberQuestion, true);
      return;
    case CommitResult::kInactiveStore:
      kit_.showMessage(kInactiveStore, true);
      return;
    case CommitResult::kAlreadySubmitted:
      kit_.showMessage("Decision Input for STORE " + std::to_string(s) +
                           " already Submitted for PERIOD " +
                           formatInteger(session_.currentPeriod, 2) + ". ",
                       true);
      return;
    case CommitResult::kCommitted:
      break;
  }
  showJournalFailure();
  // Stores stand two rows apart: store 1 is marked on row 9, store 4 on row 15.
  kit_.writeChar(18, 2 * s + 7, 0x14, cp437::kCheckMark);
  drawTrendIndicators(kit_, session_);
  kit_.showMessage(
      "Decision Data for Store No. " + std::to_string(s) + " now READY for COMPUTE ...", true);
  // Left on the message line, where the manager still reads it at End.
  const std::string carried =
      carriedOverNotice(market_->submittedDecisions[s], session_.computedDecisions[s]);
  if (!carried.empty()) kit_.showMessage(carried, false);
}

void Game::periodEnd() {
  const PeriodEndResult result = endPeriod(*market_, session_, observer_);
  switch (result.kind) {
    case PeriodEndResult::Kind::kGameFinished:
      kit_.showFinishedMessages();
      return;
    case PeriodEndResult::Kind::kNotAllCommitted:
      // Each store still to commit is named in its own message, and the period stays open.
      for (int s : result.missingStores) {
        kit_.showMessage(
            "Store No. " + std::to_string(s) + " not finished, decision submit required.", true);
      }
      return;
    case PeriodEndResult::Kind::kComputed:
      break;
  }
  pc_.speaker.tone(400, 500);
  // The computer's stores commit as the next period opens, so End waits only for people.
  commitComputerStores(*market_, session_, observer_);
  // Placed after the computer's commits, so one call covers journal writes of both the computation
  // and those commits.
  showJournalFailure();
  kit_.write(35, 19, 0x77, " ");
  // Uses the computed period because the session has already moved on: after period 5 this says 5,
  // while the number written below is 6.
  kit_.showMessage("Decision Evaluation for Period " + formatInteger(result.computedPeriod, 2) +
                       " now Completed for Review.",
                   true);
  drawStoreSelector(kit_, session_);
  drawTrendIndicators(kit_, session_);
  kit_.write(34, 18, 0x70, formatInteger(session_.currentPeriod, 2));
  // Comes last, so that no later message of this method takes its place.
  if (result.lastPeriod) kit_.showMessage(kGameOver, true);
}

// The attribute is set before clearing, so the blank screen takes it and not the colours of the
// last screen.
void Game::shutDown() {
  kit_.setTextAttribute(0x07);
  kit_.clearScreen();
  kit_.showCursor();
}

}  // namespace blax
