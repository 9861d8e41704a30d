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

Game::Game(Pc& pc, std::filesystem::path workingDirectory)
    : pc_(pc),
      directory_(std::move(workingDirectory)),
      kit_(pc, session_),
      market_(std::make_unique<MarketState>()),
      filebase_(directory_) {}

Game::Game(Pc& pc, std::filesystem::path workingDirectory, FileOps& ops)
    : pc_(pc),
      directory_(std::move(workingDirectory)),
      kit_(pc, session_),
      market_(std::make_unique<MarketState>()),
      filebase_(directory_, ops) {}

void Game::setStartStamp(std::string date, std::string time) {
  startDate_ = std::move(date);
  startTime_ = std::move(time);
}

int Game::run() {
  if (!kit_.displaySupported()) return 0;
  if (startUp()) {
    runMarketStart();
    if (!stopProgram_) {
      session_.currentStore = 0;
      session_.lastCommand = 0;
      if (!session_.quitRequested) drawMainScreen(kit_, session_, trend_);
      session_.quitConfirmed = false;
      commandLoop();
      endSession();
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

  showTitleScreen(kit_, pc_, session_, (directory_ / kTitlePicture).string());
  do {
    kit_.readKey();
  } while (kit_.lastKeyScan != scan::kEsc && kit_.lastKeyScan != scan::kEnter);
  if (session_.pictureShown) kit_.setVideoMode(session_.savedTextMode);

  if (kit_.lastKeyScan == scan::kEnter) {
    session_.quitRequested = false;
  } else {
    kit_.clearScreen();
    kit_.write(1, 20, 0x0E, "ESC ===>   E X I T  selected,  press any key ...");
    session_.quitRequested = true;
    kit_.readKey();
  }
  kit_.hideCursor();
  return !session_.quitRequested;
}

void Game::commandLoop() {
  while (!session_.quitRequested) {
    executeCommand(session_.lastCommand);
    if (session_.quitConfirmed != session_.quitRequested) {
      const bool quit = kit_.askYesNo(kQuitQuestion);
      session_.quitRequested = quit;
      session_.quitConfirmed = quit;
    }
    if (session_.quitConfirmed) {
      session_.quitRequested = true;
      break;
    }
    do {
      kit_.readKey();
    } while (!isCommandKey(kit_.lastKeyScan));
    session_.lastCommand = kit_.lastKeyScan;
  }
}

bool Game::requireStore() {
  if (session_.currentStore != 0) return true;
  kit_.showMessage(kStoreNumberQuestion, true);
  return false;
}

void Game::reportCommand(void (*report)(Kit&, SessionState&, MarketState&)) {
  if (requireStore()) report(kit_, session_, *market_);
  drawMainScreen(kit_, session_, trend_);
}

void Game::executeCommand(std::uint8_t scanCode) {
  switch (scanCode) {
    case 0:
      return;
    case scan::kEsc: {
      const bool quit = kit_.askYesNo(kQuitQuestion);
      session_.quitRequested = quit;
      session_.quitConfirmed = quit;
      return;
    }
    case scan::kR:
      if (requireStore()) {
        printStatusReport(kit_, session_, *market_, pc_.printers, directory_.string());
      }
      drawMainScreen(kit_, session_, trend_);
      return;
    case scan::kI:
      if (session_.gameFinished) {
        kit_.showFinishedMessages();
      } else if (requireStore()) {
        runDecisionForm(kit_, session_, *market_);
      }
      drawMainScreen(kit_, session_, trend_);
      return;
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
      return showHistogramScreen();
    case scan::kF1:
      return selectStore(1);
    case scan::kF2:
      return selectStore(2);
    case scan::kF3:
      if (session_.storeCount < 3) return kit_.showMessage(kInactiveStore, true);
      return selectStore(3);
    case scan::kF4:
      if (session_.storeCount != 4) return kit_.showMessage(kInactiveStore, true);
      return selectStore(4);
    case scan::kF10:
      if (session_.gameFinished) return kit_.showFinishedMessages();
      if (!requireStore()) return;
      return storeEnd();
    case scan::kEnd:
      if (session_.gameFinished) return kit_.showFinishedMessages();
      return periodEnd();
    default:
      return;
  }
}

void Game::showHistogramScreen() {
  if (session_.monochrome || !session_.pictureShown) return;
  if (requireStore()) {
    kit_.stopClock();
    showHistograms(kit_, pc_, session_, *market_);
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
