#pragma once
// The rules of the market setup that do not touch the screen: the saved-games summary
// lines, which area a new market takes, and the drawn game length.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/market_state.h"
#include "records/one_based.h"
#include "records/records.h"

namespace blax {

using ActivitySummaries = OneBased<ActivitySummaryRecord, 28>;

// First activity summary slot (1..28) of an area; the slot that speaks for the whole area.
inline int firstSlotOfArea(int areaIndex) { return areaIndex * 4 + 1; }

// The net worth column of the summary: rounded to whole dollars, right-aligned in 7
// characters, thousands marked with a comma (1000 -> "  1,000", -4000 -> " -4,000").
std::string formatSummaryNetWorth(const Real6& netWorth);

// "93/JAN/05" from the stamp "930105"; a month outside 1..12 shows as "???".
std::string formatSummaryDate(std::string_view yymmdd);

// " 9:05" from the stamp " 905".
std::string formatSummaryTime(std::string_view hhmm);

// One store's line of the summary, its fields under the headings of the summary screen.
std::string formatSummaryLine(const ActivitySummaryRecord& slot);

// Top marker, the store lines of every market that has computed a period (a line of two
// blanks after each market's last store), bottom marker. Only the markers while no game has
// been saved yet (lastGameKey "A00").
std::vector<std::string> buildSummaryLines(const MarketState& market);

// The area (0..6) a new market takes: the first never used, else the first finished, else
// the least recently played one whose stamp (YYMMDD + hhmm) lies before nowStamp. nullopt
// when no area qualifies.
std::optional<int> chooseNewMarketArea(const ActivitySummaries& slots, std::string_view nowStamp);

// The game an area holds while it is neither unused nor finished: what a new market taking
// the area would replace.
struct UnfinishedGame {
  char areaLetter = 'A';
  int periodsPlayed = 0;  // periods computed so far
  int gameLength = 0;
};
std::optional<UnfinishedGame> unfinishedGame(const ActivitySummaries& slots, int areaIndex);

// The question asked before a new market replaces it, e.g. "Market area B holds an unfinished
// game (3 of 14 periods).  Replace it (Y/N) ?".
std::string replaceQuestion(const UnfinishedGame& game);

// The game length for the draw r (0..100); `extra` (0..5) is the second draw that spreads
// the middle band over 15..20 periods.
int gameLengthForDraw(int r, int extra);

// Draws r and, for the middle band, the second number from `random` (whose next(n) gives a
// whole number 0..n-1).
template <class Random>
int drawGameLength(Random& random) {
  const int r = random.next(101);
  const int extra = (r >= 44 && r <= 58) ? random.next(6) : 0;
  return gameLengthForDraw(r, extra);
}

// What the first slot of an area says about continuing it.
enum class AreaStatus { kActive, kInactive, kDamaged };
AreaStatus continueStatus(const ActivitySummaryRecord& firstSlot);

}  // namespace blax
