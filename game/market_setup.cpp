// The market start sequence: loading, the saved-games summary, and the menu that starts a
// new market or continues a saved one.

#include <cctype>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "game/game.h"
#include "game/main_screen.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/scan_codes.h"
#include "reports/help.h"
#include "rules/computer_manager.h"
#include "rules/market_rules.h"
#include "rules/turn.h"

namespace blax {

namespace {

// The window fills the inner box of the summary screen: rows 6 to 17, columns 2 to 78.
constexpr int kWindowRows = 12;
constexpr int kWindowWidth = 77;
constexpr std::uint8_t kDigitOne = 2;  // scan codes of the top-row digits
constexpr std::uint8_t kDigitTwo = 3;

std::uint16_t cell(std::uint8_t attribute, std::uint8_t ch) {
  return static_cast<std::uint16_t>(attribute << 8 | ch);
}

// The name TAB offers after `typed`: the first kind's, the next kind's, and after the last
// kind none, for a person's name again.
std::string nextComputerName(std::string_view typed) {
  const std::optional<ComputerKind> kind = computerKindOf(typed);
  // A text that names no computer kind counts as a person's name, so TAB goes to the first kind.
  if (!kind) return std::string(computerManagerName(kComputerKinds[0]));
  // The bound stops one short of the end: the last kind has no successor and falls through to the
  // empty name.
  for (std::size_t k = 0; k + 1 < std::size(kComputerKinds); ++k) {
    if (kComputerKinds[k] == *kind) return std::string(computerManagerName(kComputerKinds[k + 1]));
  }
  return std::string();
}

StampTime stampTimeOf(const DateTime& t) {
  return StampTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

}  // namespace

// Turns a failed start-up step into the result runMarketStart must return, after showing the
// step's message. An empty optional means the step succeeded and the sequence goes on.
std::optional<Game::MarketStart> Game::refuseStart(const StartupResult& result) {
  if (result.ok()) return std::nullopt;
  kit_.showMessage(result.message, true);
  return result.kind == StartupResult::Kind::kStop ? MarketStart::kStopped
                                                   : MarketStart::kAbandoned;
}

// Each step runs only if the one before it succeeded, and kReady is returned only after a market
// has been chosen, loaded and opened. Leaving the menu with Esc gives kAbandoned before any area
// is loaded here.
Game::MarketStart Game::runMarketStart() {
  // Makes the next drawMainScreen start the clock again.
  session_.clockStarted = false;
  kit_.chooseDisplayAttributes(session_.monochrome);

  kit_.clearScreen();
  kit_.showMessage(" Loading BLAX simulation factors and data.  Stand by ...", false);
  kit_.setTextAttribute(0x07);
  pc_.events.present();

  MarketState& market = *market_;
  if (auto refused = refuseStart(filebase_.readSystemLog(market))) return *refused;
  if (auto refused = refuseStart(filebase_.checkLogDate(market, stampTimeOf(pc_.clock.now()))))
    return *refused;
  setStartStamp(filebase_.stamp().date(), filebase_.stamp().time());
  if (auto refused = refuseStart(filebase_.readFactors(market))) return *refused;
  if (auto refused = refuseStart(filebase_.readActivitySummaries(market))) return *refused;
  openJournal();
  offerRecovery();

  // Must come before runMarketSetup, which scrolls through the summary lines and window limits set
  // here.
  drawSavedGamesSummary();
  if (!runMarketSetup()) return MarketStart::kAbandoned;

  // The session's area letter and store count belong to the chosen market only once the menu has
  // returned true, so the area cannot be loaded earlier.
  filebase_.loadArea(market, session_.areaLetter, session_.storeCount);
  openMarket(market, session_, observer_);
  recallWorkingValues();
  commitComputerStores(market, session_, observer_);
  showJournalFailure();
  return MarketStart::kReady;
}

// Wipes the legend as well as any entry line on row 20, so both the menu and the questions start
// from an even background.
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
  // Codes 0x18 and 0x19 are the up and down arrows of code page 437.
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

// Lines are numbered from 1, hence the - 1 at the vector. Every row is blanked before it is
// written, so a short line leaves nothing of a longer one behind, and rows past the bottom line
// stay empty.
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

// Returns true once a market has been started or continued, and false on Esc. The inner loop
// swallows keys that mean nothing at the moment, so the code after it sees only keys it can act
// on.
bool Game::runMarketSetup() {
  // The key "A00" in the system log stands for no saved game; the choice to continue and the
  // arrows are then ignored.
  const bool nothingSaved = market_->systemLog.lastGameKey.text() == "A00";
  const int count = static_cast<int>(summaryLines_.size());
  // Set by either question when it is left with Esc and not cleared again while the menu runs.
  bool quitAsked = false;
  for (;;) {
    std::uint8_t key = 0;
    for (;;) {
      const KeyStroke stroke = kit_.readKey();
      if (isHelpKey(stroke)) {
        showHelp(kit_, viewOf(session_), savedGamesHelp());
        continue;
      }
      key = stroke.scan;
      if (key == scan::kEsc || key == kDigitOne) break;
      if (!nothingSaved && (key == kDigitTwo || key == scan::kUp || key == scan::kDown)) break;
    }
    if (key == scan::kEsc) return false;
    if (key == kDigitOne || key == kDigitTwo) {
      if (key == kDigitOne ? askNewMarket(quitAsked) : askContinueMarket(quitAsked)) return true;
      // Left with Esc, the menu reads on as the entry left the screen: only Esc and the
      // arrows still act, so the legend is not offered again. When no area was free, the
      // menu is offered again as it was.
      if (!quitAsked) {
        drawMenuLegend();
        kit_.putAttributes(0x74, 1, 25, 79);
        kit_.write(1, 25, 0x74, "  Enter your choice ... ");
      }
      continue;
    }
    // When the whole list fits in the window there is nothing to scroll.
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

// Returns true only when the market has really been started. On false, quitAsked tells the menu
// whether Esc was pressed or the attempt merely came to nothing.
bool Game::askNewMarket(bool& quitAsked) {
  fillLegendRows();
  MarketState& market = *market_;
  const std::optional<int> area = newMarketArea(market, session_);
  if (!area) {
    kit_.showMessage(" No market area is free this minute: continue a market, or try again later.",
                     true);
    return false;
  }
  if (quitAsked) return false;
  // The area's game is not finished (all seven areas are in use): it goes only when asked.
  if (const std::optional<UnfinishedGame> held = unfinishedGame(market.activitySummaries, *area)) {
    // A refusal leaves quitAsked false, so the menu draws its legend again.
    if (!kit_.askYesNo(replaceQuestion(*held), 79)) return false;
  }

  // Area indexes run from 0 to 6, giving the letters A to G.
  const char letter = static_cast<char>('A' + *area);
  const std::string countPrompt =
      std::string("Market area assigned is ") + letter + ".  Enter No. of stores (2-4) ...";
  int storeCount = 0;
  // Asks again until the entry is exactly one digit from 2 to 4; only Esc leaves without a count.
  for (;;) {
    const EditResult entry = kit_.editLine(0x1E, 20, 1, 0x1F, 20, 60, 1, countPrompt);
    if (entry.end == EditEnd::kEsc) {
      quitAsked = true;
      return false;
    }
    if (entry.text.size() == 1 && entry.text[0] >= '2' && entry.text[0] <= '4') {
      storeCount = entry.text[0] - '0';
      break;
    }
  }

  // The answers are gathered here and handed to startNewMarket together at the end, so Esc halfway
  // through the names starts no market.
  NewMarket choice;
  choice.areaIndex = *area;
  choice.storeCount = storeCount;
  // TAB at a manager's name offers the computer's kinds in turn, then a person again.
  static constexpr std::uint8_t kComputerKey[] = {scan::kTab};
  kit_.write(1, 22, 0x1F, " TAB: the computer plays this store (steady, price-cutter, planner)");
  for (int i = 1; i <= storeCount; ++i) {
    EditResult entry;
    // Carries the name TAB has picked into the next pass of the loop, where it becomes the text
    // the entry resumes with. It starts empty for each store, so one store's choice is not offered
    // to the next.
    std::string offered;
    do {
      kit_.putCells(cell(0x1F, ' '), 1, 20, 79);
      EditOptions options;
      options.endKeys = kComputerKey;
      options.resumeText = offered;
      entry = kit_.editLine(0x1E, 20, 1, 0x1F, 20, 45, 16,
                            "Enter the Manager's Name for Store No. " + std::to_string(i), options);
      if (entry.end == EditEnd::kEsc) {
        quitAsked = true;
        return false;
      }
      // TAB replaces the offer and repeats the question; a name consisting of a single blank
      // repeats it with the offer unchanged.
      if (entry.end == EditEnd::kKey) offered = nextComputerName(entry.text);
    } while (entry.end == EditEnd::kKey || entry.text == " ");
    choice.managerName[i] = entry.text;
  }
  fillLegendRows();
  // A length set beforehand is used as it is; otherwise the generator is seeded and the length
  // drawn at random.
  if (newMarketLength_) {
    choice.gameLength = *newMarketLength_;
  } else {
    pc_.random.randomize();
    choice.gameLength = drawGameLength(pc_.random);
  }
  // If the start is turned down, the result is false with quitAsked still false, and the menu is
  // offered again.
  return startNewMarket(market, session_, choice) == StartResult::kStarted;
}

// Keeps asking until an area can be continued or Esc is pressed. With quitAsked already set the
// loop is skipped, so the call only repaints the legend rows and returns false.
bool Game::askContinueMarket(bool& quitAsked) {
  fillLegendRows();
  while (!quitAsked) {
    const EditResult entry =
        kit_.editLine(0x1E, 20, 1, 0x1F, 20, 29, 1, "ENTER MARKET AREA (A-G) ...");
    if (entry.end == EditEnd::kEsc) {
      quitAsked = true;
      continue;
    }
    // An empty entry has no first character to read below.
    if (entry.text.empty()) continue;
    // Copied before continueMarket gets the session, so that a refusal after it can put everything
    // back.
    const SessionState before = session_;
    // A continue inside this switch belongs to the while loop and asks for the area again.
    switch (continueMarket(*market_, session_, entry.text[0])) {
      case ContinueResult::kContinued:
        // Its records, read only now, may hold figures the reports cannot show: then the
        // area is refused as damaged, and the session is as it was.
        if (auto damage = filebase_.checkArea(session_.areaLetter, session_.storeCount)) {
          session_ = before;
          kit_.showMessage(*damage, true);
          continue;
        }
        return true;
      case ContinueResult::kNotAnArea:
        continue;
      case ContinueResult::kInactiveArea:
        kit_.showMessage("Inactive market area. ", true);
        continue;
      case ContinueResult::kDamagedArea:
        // The letter is shown as a capital even if typed small. The cast to unsigned char is
        // needed because toupper is undefined for negative values.
        kit_.showMessage(
            std::string(" Market area ") +
                static_cast<char>(std::toupper(static_cast<unsigned char>(entry.text[0]))) +
                " is damaged in the filebase (No. of stores not 2-4).",
            true);
        continue;
    }
  }
  return false;
}

}  // namespace blax
