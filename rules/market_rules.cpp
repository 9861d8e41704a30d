/*
 * Turns the activity summary slots into fixed-width text for the screen and draws decisions from
 * them: which area a new market takes, which game it would replace and whether an area can be
 * continued. The slots lie in seven groups of four, one group per area, and the first slot of a
 * group is read on behalf of the whole area. buildSummaryLines picks the slots worth showing and
 * hands them to formatSummaryLine, which joins the columns made by the other formatters. The slots
 * are only read here, and no state is kept between calls.
 */
#include "rules/market_rules.h"

#include <array>
#include <cstdlib>

#include "records/number_format.h"
#include "records/real6.h"

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

namespace {

std::string padLeft(const std::string& text, std::size_t width) {
  // Text already at or over the width comes back whole, so the width is a minimum and not a limit.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Blanks are skipped, so " 5" and "5 " both give 5 and two blanks give 0. On failure `value` keeps
// what it held.
bool twoDigits(std::string_view s, int& value) {
  if (s.size() != 2) return false;
  int v = 0;
  for (char c : s) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}

}  // namespace

std::string formatSummaryNetWorth(const Real6& netWorth) {
  // Thousands are grouped for a figure above 999.99 as it stands, before rounding: 999.7 is
  // shown as 1000, 999.995 as 1,000. A figure too wide for the column is shortened (1.23M)
  // rather than pushing the rest right.
  return formatWholeFitted(netWorth, 7, abs(netWorth) > 999.99_r6);
}

std::string formatSummaryDate(std::string_view yymmdd) {
  static constexpr std::array<const char*, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::string text = padRight(std::string(yymmdd.substr(0, 6)), 6);
  int month = 0;
  // The range test also rejects the 0 that a blank month yields, and it guards the index month - 1
  // into kMonths.
  const bool known =
      twoDigits(std::string_view(text).substr(2, 2), month) && month >= 1 && month <= 12;
  return text.substr(0, 2) + "/" + (known ? kMonths[month - 1] : "???") + "/" + text.substr(4, 2);
}

std::string formatSummaryTime(std::string_view hhmm) {
  std::string text = padRight(std::string(hhmm.substr(0, 4)), 4);
  return text.substr(0, 2) + ":" + text.substr(2, 2);
}

std::string formatSummaryLine(const ActivitySummaryRecord& slot) {
  std::string line;
  line += "   ";
  line += slot.areaLetter;
  line += "       ";
  line += padLeft(std::to_string(slot.periodsFinished), 2);
  line += "       ";
  line += std::to_string(slot.storeNumber % 10);
  line += "     ";
  // Padded first and cut second, so a short or a long name fills exactly 16 columns and the net
  // worth stays under its heading.
  line += padRight(slot.managerName.text(), 16).substr(0, 16);
  line += "  ";
  line += formatSummaryNetWorth(slot.netWorth);
  line += "  ";
  line += slot.winner == 'Y' ? "<===" : "    ";
  line += "   ";
  line += formatSummaryDate(slot.lastPlayedDate.text());
  line += "  ";
  line += formatSummaryTime(slot.lastPlayedTime.text());
  // With a two-character period count and a 7-character net worth the pieces add up to 76
  // characters; the cut matters only when a field runs wider.
  return line.substr(0, 78);
}

std::vector<std::string> buildSummaryLines(const MarketState& market) {
  std::vector<std::string> lines;
  lines.push_back("--- Top of Data ---");
  if (market.systemLog.lastGameKey.text() != "A00") {
    for (std::size_t i = 1; i <= 28; ++i) {
      const ActivitySummaryRecord& slot = market.activitySummaries[i];
      // startNewMarket sets periodsFinished to 0, so a new market stays off the list until its
      // first period end.
      if (slot.periodsFinished == 0) continue;
      // A market that took over an area with more stores leaves the old game's later slots
      // behind; they are no part of the area's market any more.
      const std::size_t position = (i - 1) % 4 + 1;
      // Slot 7 has position 3, so its area's first slot is 7 - 3 + 1 = 5. If that one holds 2
      // stores, slots 7 and 8 are skipped.
      const ActivitySummaryRecord& first = market.activitySummaries[i - position + 1];
      if (position > first.numberOfStores) continue;
      lines.push_back(formatSummaryLine(slot));
      if (slot.storeNumber == slot.numberOfStores) lines.push_back("  ");
    }
  }
  lines.push_back("--- Bottom of Data ---");
  return lines;
}

// Three full passes, so the kind of area counts before its letter: with A finished and C never
// used, C (2) is taken. Within the first two passes the lowest letter wins.
std::optional<int> chooseNewMarketArea(const ActivitySummaries& slots, std::string_view nowStamp) {
  for (int a = 0; a < 7; ++a) {
    if (slots[firstSlotOfArea(a)].periodsInGame == 0) return a;
  }
  for (int a = 0; a < 7; ++a) {
    if (slots[firstSlotOfArea(a)].gameFinished == 'Y') return a;
  }
  std::optional<int> oldest;
  std::string oldestStamp;
  for (int a = 0; a < 7; ++a) {
    const ActivitySummaryRecord& first = slots[firstSlotOfArea(a)];
    // Date and time join into text that sorts by time within a century, since a blank sorts before
    // a digit: "930105 905" comes before "9301051430".
    const std::string stamp = first.lastPlayedDate.text() + first.lastPlayedTime.text();
    // An area stamped exactly nowStamp is passed over. Markets started or played in this run carry
    // the run's own stamp, so they are not offered for replacement.
    if (!(std::string_view(stamp) < nowStamp)) continue;
    if (!oldest || stamp < oldestStamp) {
      oldest = a;
      oldestStamp = stamp;
    }
  }
  return oldest;
}

std::optional<UnfinishedGame> unfinishedGame(const ActivitySummaries& slots, int areaIndex) {
  if (areaIndex < 0 || areaIndex > 6) return std::nullopt;
  const ActivitySummaryRecord& first = slots[firstSlotOfArea(areaIndex)];
  if (first.periodsInGame == 0 || first.gameFinished == 'Y') return std::nullopt;
  return UnfinishedGame{static_cast<char>('A' + areaIndex), first.periodsFinished,
                        first.periodsInGame};
}

std::string replaceQuestion(const UnfinishedGame& game) {
  return std::string("Market area ") + game.areaLetter + " holds an unfinished game (" +
         std::to_string(game.periodsPlayed) + " of " + std::to_string(game.gameLength) +
         " periods).  Replace it (Y/N) ?";
}

// The first band whose upper bound reaches r wins, so the rows must stay in ascending order. A
// draw of 43 gives 14, 50 with extra 3 gives 18, and 60 gives 21.
int gameLengthForDraw(int r, int extra) {
  struct Band {
    int upTo;
    int length;
  };
  static constexpr std::array<Band, 13> kBands = {{{2, 9},
                                                   {6, 10},
                                                   {11, 11},
                                                   {18, 12},
                                                   {28, 13},
                                                   {43, 14},
                                                   {58, 15},
                                                   {71, 21},
                                                   {81, 22},
                                                   {88, 23},
                                                   {93, 24},
                                                   {97, 25},
                                                   {100, 26}}};
  for (const Band& band : kBands) {
    // The length 15 itself identifies the middle band, so no other row may use it. drawGameLength
    // repeats this band's limits, 44 and 58, and must change along with the table.
    if (r <= band.upTo) return band.length == 15 ? 15 + extra : band.length;
  }
  return 26;
}

AreaStatus continueStatus(const ActivitySummaryRecord& firstSlot) {
  // Zero is tested before the range, or an unused area would be reported as damaged. A finished
  // game still counts as active here.
  if (firstSlot.numberOfStores == 0 || firstSlot.periodsInGame == 0) return AreaStatus::kInactive;
  if (firstSlot.numberOfStores < 2 || firstSlot.numberOfStores > 4) return AreaStatus::kDamaged;
  return AreaStatus::kActive;
}

}  // namespace blax
