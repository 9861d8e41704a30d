#pragma once
// What the export tool takes from the journal: for each market area, the market's whole line
// of play (every computation from its start, not only the six periods the filebase keeps),
// and the CSV files written from it.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_reader.h"

namespace blax {

struct AreaExport {
  JournalMarket market;
  std::vector<JournalComputation> line;  // from the start, one per computation number
};

// The latest market of one area, or of every area the journal holds, in area order; an
// area whose market has no computation is left out.
std::vector<AreaExport> collectAreas(JournalReader& journal, std::optional<char> only);

// The market numbered `marketId` in the journal, whichever area it played in and whether or
// not a later market of its area has replaced it; nullopt when the journal holds no such
// market or none of its computations.
std::optional<AreaExport> collectMarket(JournalReader& journal, std::int64_t marketId);

// Every market the journal holds, one line each: its number, area, stores, start, the
// periods played of its length, and whether it is finished, still going on, or replaced by
// a later market of its area.
void writeMarketList(std::ostream& out, JournalReader& journal);

// One line per store per computation with every field of the store record: the columns of
// blaxsim's results (computation, period, store, the fields).
void writeAreaResultsCsv(std::ostream& out, const AreaExport& area);

// One line per store per period end with the decisions the period was computed with: the
// columns of blaxsim's decisions file (period, store, the decision fields), so that blaxsim
// can compute the same market from it.
void writeAreaDecisionsCsv(std::ostream& out, const AreaExport& area);

// Both CSV files of each area into `directory` (made when missing): area-X-results.csv and
// area-X-decisions.csv; false, with `error` naming the file, when one cannot be written.
bool writeAreaCsvFiles(const std::string& directory, const std::vector<AreaExport>& areas,
                       std::string& error);

// "Store 1 (Ann)", or "Store 1" without a name (printable, as printableText makes it).
std::string storeLabel(const AreaExport& area, int store);

// A start-up stamp as every export shows it, in the ISO form: "2027-01-04 14:20" for the
// stamp "270104", "1420" (a year 70..99 is of the 1900s, 00..69 of the 2000s; a time of
// " 905" is 09:05). A stamp that is not a date and time shows question marks instead.
std::string isoStamp(std::string_view yymmdd, std::string_view hhmm);

// Text from a journal as an export may show it: every byte outside printable ASCII (a
// control byte, an escape sequence's ESC, a byte of another code) becomes '?', so that no
// name can steer the terminal, the printer or the file that shows it.
std::string printableText(std::string_view text);

}  // namespace blax
