// The market start sequence: loading, the saved-games summary, and the menu that starts a
// new market or continues a saved one.

#include <cctype>
#include <string>

#include "filebase/new_market.h"
#include "game/game.h"
#include "game/main_screen.h"
#include "game/market_rules.h"
#include "game/period_end.h"
#include "platform/scan_codes.h"

namespace blax {

namespace {

constexpr int kWindowRows = 12;
constexpr int kWindowWidth = 77;
constexpr std::uint8_t kDigitOne = 2;  // scan codes of the top-row digits
constexpr std::uint8_t kDigitTwo = 3;

std::uint16_t cell(std::uint8_t attribute, std::uint8_t ch) {
  return static_cast<std::uint16_t>(attribute << 8 | ch);
}

std::string padName(std::string name) {
  name.resize(16, ' ');
  return name;
}

StampTime stampTimeOf(const DateTime& t) {
  return StampTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

}  // namespace

bool Game::handleStartup(const StartupResult& result) {
  if (result.ok()) return true;
  kit_.showMessage(result.message, true);
  session_.quitRequested = true;
  session_.setupAborted = true;
  if (result.kind == StartupResult::Kind::kStop) stopProgram_ = true;
  return false;
}

void Game::runMarketStart() {
  session_.quitRequested = false;
  session_.clockStarted = false;
  kit_.chooseDisplayAttributes(session_.monochrome);
  for (std::string& name : session_.managerName) name = std::string(16, ' ');

  kit_.clearScreen();
  kit_.showMessage(" Loading BLAX simulation factors and data.  Stand by ...", false);
  kit_.setTextAttribute(0x07);

  MarketState& market = *market_;
  if (!handleStartup(filebase_.readSystemLog(market))) return;
  if (!handleStartup(filebase_.checkLogDate(market, stampTimeOf(pc_.clock.now())))) return;
  setStartStamp(filebase_.stamp().date(), filebase_.stamp().time());
  if (!handleStartup(filebase_.readFactors(market))) return;
  if (!handleStartup(filebase_.readActivitySummaries(market))) return;
  session_.setupAborted = false;

  drawSavedGamesSummary();
  session_.gameFinished = false;
  runMarketSetup();
  if (session_.quitRequested) {
    session_.setupAborted = true;
    return;
  }

  filebase_.loadArea(market, session_.areaLetter, session_.storeCount);
  if (!session_.continuingMarket) {
    setUpNewMarket(market, session_);
    runInitialComputation(market, session_);
  } else {
    market.currentMarket = market.historyRecords[1];
  }
  initTrendIndicators(market, trend_, session_.storeCount);
  for (int s = 1; s <= session_.storeCount; ++s) session_.decisionsSubmitted[s] = false;
}

void Game::fillLegendRows() {
  for (int y = 19; y <= 24; ++y) kit_.putCells(cell(0x01, cp437::kDarkShade), 1, y, 79);
}

void Game::drawMenuLegend() {
  fillLegendRows();
  kit_.write(3, 20, 0x1F, "PRESS");
  kit_.write(15, 20, 0x1F, "to QUIT");
  kit_.write(30, 20, 0x1F, "START NEW MARKET");
  kit_.write(30, 22, 0x1F, "CONTINUE SIMULATION");
  kit_.write(59, 22, 0x1F, "/");
  kit_.write(64, 22, 0x1F, "SCROLL");
  kit_.write(9, 20, 0x5E, kEscLabel);
  kit_.write(26, 20, 0x5E, " 1 ");
  kit_.write(26, 22, 0x5E, " 2 ");
  kit_.write(56, 22, 0x5E, " \x18 ");
  kit_.write(60, 22, 0x5E, " \x19 ");
}

void Game::drawSavedGamesSummary() {
  kit_.clearScreen();
  for (int y = 1; y <= 2; ++y) kit_.putCells(cell(0x01, cp437::kDarkShade), 1, y, 79);
  kit_.write(3, 1, 0x1A, " BLAX INC. ");
  kit_.write(70, 1, 0x1A, " (V3.1) ");
  kit_.write(25, 1, 0x5E, "   Summary of Games Saved   ");

  kit_.drawBox(1, 3, 79, 18, 1, ' ', 0x00, 0x70, 0x00, 0x70);
  kit_.drawBox(2, 6, 78, 17, 0, ' ', 0x07, 0x00, 0x00, 0x00);
  kit_.write(3, 4, 0x70, "MARKET  PERIODS");
  kit_.write(47, 4, 0x70, "NET");
  kit_.write(4, 5, 0x70,
             "AREA  FINISHED  STORE  --- MANAGER  ---   WORTH  WINNER    "
             "LAST PLAYED");

  drawMenuLegend();
  kit_.putAttributes(0x74, 1, 25, 79);
  kit_.write(1, 25, 0x74, "  Enter your choice ... ");

  summaryLines_ = buildSummaryLines(*market_);
  const int count = static_cast<int>(summaryLines_.size());
  summaryBottom_ = count;
  summaryTop_ = count > kWindowRows ? count - (kWindowRows - 1) : 1;
  drawSummaryWindow();
}

void Game::drawSummaryWindow() {
  for (int r = 0; r < kWindowRows; ++r) {
    const int y = 6 + r;
    kit_.putCells(cell(0x07, ' '), 2, y, kWindowWidth);
    const int line = summaryTop_ + r;
    if (line <= summaryBottom_) {
      kit_.write(2, y, 0x07, summaryLines_[line - 1].substr(0, kWindowWidth));
    }
  }
}

void Game::runMarketSetup() {
  const bool nothingSaved = market_->systemLog.lastGameKey.text() == "A00";
  const int count = static_cast<int>(summaryLines_.size());
  for (;;) {
    std::uint8_t key = 0;
    for (;;) {
      kit_.readKey();
      key = kit_.lastKeyScan;
      if (key == scan::kEsc || key == kDigitOne) break;
      if (!nothingSaved && (key == kDigitTwo || key == scan::kUp || key == scan::kDown)) break;
    }
    session_.lastCommand = key;
    if (key == scan::kEsc) {
      session_.quitRequested = true;
      return;
    }
    if (key == kDigitOne || key == kDigitTwo) {
      if (key == kDigitOne ? newMarket() : continueMarket()) return;
      // Left with Esc, the menu reads on as the entry left the screen: only Esc and the
      // arrows still act, so the legend is not offered again. When no area was free, the
      // menu is offered again as it was.
      if (!session_.quitRequested) {
        drawMenuLegend();
        kit_.putAttributes(0x74, 1, 25, 79);
        kit_.write(1, 25, 0x74, "  Enter your choice ... ");
      }
      continue;
    }
    if (count <= kWindowRows) continue;
    if (key == scan::kUp && summaryTop_ > 1) {
      --summaryTop_;
      --summaryBottom_;
      drawSummaryWindow();
    } else if (key == scan::kDown && summaryBottom_ < count) {
      ++summaryTop_;
      ++summaryBottom_;
      drawSummaryWindow();
    }
  }
}

bool Game::newMarket() {
  fillLegendRows();
  MarketState& market = *market_;
  const std::optional<int> area =
      chooseNewMarketArea(market.activitySummaries, startDate_ + startTime_);
  if (!area) {
    kit_.showMessage(" No market area is free this minute: continue a market, or try again later.",
                     true);
    return false;
  }
  const char letter = static_cast<char>('A' + *area);

  const std::string countPrompt =
      std::string("Market area assigned is ") + letter + ".  Enter No. of stores (2-4) ...";
  int storeCount = 0;
  while (!session_.quitRequested) {
    kit_.editLine(0x1E, 20, 1, 0x1F, 20, 60, 1, countPrompt, kit_.editText);
    if (kit_.editText.size() == 1 && kit_.editText[0] >= '2' && kit_.editText[0] <= '4') {
      storeCount = kit_.editText[0] - '0';
      break;
    }
  }
  if (session_.quitRequested) return false;

  OneBased<std::string, 4> names;
  for (int i = 1; i <= 4; ++i) names[i] = std::string(16, ' ');
  for (int i = 1; i <= storeCount && !session_.quitRequested; ++i) {
    do {
      kit_.putCells(cell(0x1F, ' '), 1, 20, 79);
      kit_.editLine(0x1E, 20, 1, 0x1F, 20, 45, 16,
                    "Enter the Manager's Name for Store No. " + std::to_string(i), kit_.editText);
    } while (!session_.quitRequested && kit_.editText == " ");
    names[i] = padName(kit_.editText);
  }
  if (session_.quitRequested) return false;

  session_.areaLetter = letter;
  session_.storeCount = static_cast<std::int16_t>(storeCount);
  session_.managerName = names;
  session_.continuingMarket = false;
  session_.currentPeriod = 1;
  pc_.random.randomize();
  session_.gameLength = static_cast<std::uint8_t>(drawGameLength(pc_.random));

  const int first = firstSlotOfArea(*area);
  for (int k = 1; k <= storeCount; ++k) {
    ActivitySummaryRecord& slot = market.activitySummaries[first + k - 1];
    slot.numberOfStores = static_cast<std::uint8_t>(storeCount);
    slot.periodsInGame = session_.gameLength;
    slot.periodsFinished = 0;
    slot.areaLetter = letter;
    slot.startDate.assign(startDate_);
    slot.lastPlayedDate.assign(startDate_);
    slot.startTime.assign(startTime_);
    slot.lastPlayedTime.assign(startTime_);
    slot.netWorth = Real6();
    slot.managerName.assign(names[k]);
    slot.gameFinished = 'N';
    slot.winner = 'N';
  }
  return true;
}

bool Game::continueMarket() {
  fillLegendRows();
  const MarketState& market = *market_;
  while (!session_.quitRequested) {
    kit_.editLine(0x1E, 20, 1, 0x1F, 20, 29, 1, "ENTER MARKET AREA (A-G) ...", kit_.editText);
    if (session_.quitRequested || kit_.editText.empty()) continue;
    const char letter =
        static_cast<char>(std::toupper(static_cast<unsigned char>(kit_.editText[0])));
    if (letter < 'A' || letter > 'G') continue;

    const int area = letter - 'A';
    const int firstIndex = firstSlotOfArea(area);
    const ActivitySummaryRecord& first = market.activitySummaries[firstIndex];
    switch (continueStatus(first)) {
      case AreaStatus::kInactive:
        kit_.showMessage("Inactive market area. ", true);
        continue;
      case AreaStatus::kDamaged:
        kit_.showMessage(std::string(" Market area ") + letter +
                             " is damaged in the filebase (No. of stores not 2-4).",
                         true);
        continue;
      case AreaStatus::kActive:
        break;
    }
    if (auto damage = filebase_.checkArea(market, letter, first.numberOfStores)) {
      kit_.showMessage(*damage, true);
      continue;
    }
    session_.areaLetter = letter;
    session_.storeCount = first.numberOfStores;
    session_.gameLength = first.periodsInGame;
    session_.currentPeriod = static_cast<std::uint8_t>(first.periodsFinished + 1);
    for (int k = 1; k <= session_.storeCount; ++k) {
      session_.managerName[k] =
          padName(market.activitySummaries[firstIndex + k - 1].managerName.text());
    }
    session_.continuingMarket = true;
    session_.gameFinished = first.gameFinished == 'Y';
    return true;
  }
  return false;
}

}  // namespace blax
