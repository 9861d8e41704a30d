#include "game/game.h"

#include <utility>

#include "console/histograms.h"
#include "console/title.h"
#include "game/main_screen.h"
#include "game/period_end.h"
#include "platform/scan_codes.h"
#include "reports/decision_form.h"
#include "reports/number_format.h"
#include "reports/reports.h"

namespace blax {

namespace {

constexpr const char* kTitlePicture = "blax31x.PCX";
constexpr const char* kStoreNumberQuestion = "Store No. ? ";
constexpr const char* kInactiveStore = "Inactive store.";
constexpr const char* kQuitQuestion = " Quit (Y/N) ?";

bool isCommandKey(std::uint8_t scan) {
  switch (scan) {
    case scan::kEsc:
    case scan::kR:
    case scan::kI:
    case scan::kO:
    case scan::kP:
    case scan::kS:
    case scan::kG:
    case scan::kH:
    case scan::kC:
    case scan::kB:
    case scan::kN:
    case scan::kF1:
    case scan::kF2:
    case scan::kF3:
    case scan::kF4:
    case scan::kF10:
    case scan::kEnd:
      return true;
    default:
      return false;
  }
}

}  // namespace

SessionView viewOf(const SessionState& session) {
  return {session.areaLetter,    session.storeCount,         session.currentStore,
          session.currentPeriod, session.decisionsSubmitted, session.managerName};
}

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
  startDate_ = std::move(date);
  startTime_ = std::move(time);
}

int Game::run() {
  if (!kit_.displaySupported()) return 0;
  if (startUp()) {
    const MarketStart start = runMarketStart();
    if (start == MarketStart::kReady) {
      session_.currentStore = 0;
      drawMainScreen(kit_, session_, trend_);
      commandLoop();
      endSession();
    } else if (start == MarketStart::kAbandoned) {
      // Nothing was played: no save question, only the files opened so far are closed.
      filebase_.closeFilebase();
    }
  }
  shutDown();
  return 0;
}

bool Game::startUp() {
  kit_.clearScreen();
  session_.monochrome = pc_.screen.monochromeAdapter();
  if (!session_.monochrome) kit_.setVideoMode(Vga::kColourText);
  session_.savedTextMode = static_cast<std::int16_t>(kit_.videoMode());
  kit_.hideCursor();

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
    if (executeCommand(command) == ScreenExit::kQuit && kit_.askYesNo(kQuitQuestion)) return;
    do {
      command = kit_.readKey().scan;
    } while (!isCommandKey(command));
  }
}

bool Game::requireStore() {
  if (session_.currentStore != 0) return true;
  kit_.showMessage(kStoreNumberQuestion, true);
  return false;
}

ScreenExit Game::reportCommand(ScreenExit (*report)(Kit&, const SessionView&, const MarketState&)) {
  ScreenExit exit = ScreenExit::kBack;
  if (requireStore()) exit = report(kit_, viewOf(session_), *market_);
  drawMainScreen(kit_, session_, trend_);
  return exit;
}

ScreenExit Game::executeCommand(std::uint8_t scanCode) {
  ScreenExit exit = ScreenExit::kBack;
  switch (scanCode) {
    case scan::kEsc:
      return ScreenExit::kQuit;
    case scan::kR:
      if (requireStore()) {
        exit =
            printStatusReport(kit_, viewOf(session_), *market_, pc_.printers, directory_.string());
      }
      drawMainScreen(kit_, session_, trend_);
      return exit;
    case scan::kI:
      if (session_.gameFinished) {
        kit_.showFinishedMessages();
      } else if (requireStore()) {
        exit = runDecisionForm(kit_, viewOf(session_), *market_);
      }
      drawMainScreen(kit_, session_, trend_);
      return exit;
    case scan::kO:
      return reportCommand(showOperatingStatement);
    case scan::kP:
      return reportCommand(showPastPerformance);
    case scan::kS:
      return reportCommand(showShareOfMarket);
    case scan::kG:
      return reportCommand(showGeneralReport);
    case scan::kC:
      return reportCommand(showCashManagement);
    case scan::kB:
      return reportCommand(showBalanceSheet);
    case scan::kN:
      return reportCommand(showNetWorthComparison);
    case scan::kH:
      showHistogramScreen();
      return exit;
    case scan::kF1:
      selectStore(1);
      return exit;
    case scan::kF2:
      selectStore(2);
      return exit;
    case scan::kF3:
      if (session_.storeCount < 3)
        kit_.showMessage(kInactiveStore, true);
      else
        selectStore(3);
      return exit;
    case scan::kF4:
      if (session_.storeCount != 4)
        kit_.showMessage(kInactiveStore, true);
      else
        selectStore(4);
      return exit;
    case scan::kF10:
      if (session_.gameFinished)
        kit_.showFinishedMessages();
      else if (requireStore())
        storeEnd();
      return exit;
    case scan::kEnd:
      if (session_.gameFinished)
        kit_.showFinishedMessages();
      else
        periodEnd();
      return exit;
    default:  // 0, the first pass of the loop
      return exit;
  }
}

void Game::showHistogramScreen() {
  if (session_.monochrome || !session_.pictureShown) return;
  if (requireStore()) {
    kit_.stopClock();
    showHistograms(kit_, pc_, viewOf(session_), *market_, session_.savedTextMode);
    kit_.hideCursor();
    kit_.startClock(71, 24, 0x1A, false);
    session_.clockStarted = true;
  }
  drawMainScreen(kit_, session_, trend_);
}

void Game::selectStore(int store) {
  session_.currentStore = static_cast<std::uint8_t>(store);
  drawStoreSelector(kit_, session_);
  drawTrendIndicators(kit_, session_, trend_);
}

void Game::storeEnd() {
  const int s = session_.currentStore;
  if (session_.decisionsSubmitted[s]) {
    kit_.showMessage("Decision Input for STORE " + std::to_string(s) +
                         " already Submitted for PERIOD " +
                         formatInteger(session_.currentPeriod, 2) + ". ",
                     true);
    return;
  }
  takeTrendSnapshot(*market_, trend_, s);
  market_->submittedDecisions[s] = market_->workingDecisions[s];
  market_->storeRecords[s].submittedPeriod = session_.currentPeriod;
  session_.decisionsSubmitted[s] = true;

  kit_.writeChar(18, 2 * s + 7, 0x14, cp437::kCheckMark);
  drawTrendIndicators(kit_, session_, trend_);
  kit_.showMessage(
      "Decision Data for Store No. " + std::to_string(s) + " now READY for COMPUTE ...", true);
}

void Game::periodEnd() {
  bool missing = false;
  for (int s = 1; s <= session_.storeCount; ++s) {
    if (session_.decisionsSubmitted[s]) continue;
    kit_.showMessage("Store No. " + std::to_string(s) + " not finished, decision submit required.",
                     true);
    missing = true;
  }
  if (missing) return;

  runPeriodEnd(*market_, session_, trend_, startDate_, startTime_);
  pc_.speaker.tone(400, 500);
  kit_.write(35, 19, 0x77, " ");
  kit_.showMessage("Decision Evaluation for Period " + formatInteger(session_.currentPeriod, 2) +
                       " now Completed for Review.",
                   true);
  session_.currentStore = 0;
  ++session_.currentPeriod;
  drawStoreSelector(kit_, session_);
  drawTrendIndicators(kit_, session_, trend_);
  kit_.write(34, 18, 0x70, formatInteger(session_.currentPeriod, 2));
  if (session_.currentPeriod > session_.gameLength) session_.gameFinished = true;
}

void Game::shutDown() {
  kit_.setTextAttribute(0x07);
  kit_.clearScreen();
  kit_.showCursor();
}

}  // namespace blax
