/*
 * Gathers markets from the journal and writes them as a list or as CSV. collectAreas and
 * collectMarket pair a market with its computations and hand out only pairs that have at least
 * one; the CSV writers and storeLabel then work from that pair without the reader. writeMarketList
 * queries the reader itself and also shows markets with nothing computed. The decisions file takes
 * its columns from decisionFieldNames(), the list readDecisionChanges checks a header against.
 */
#include "export/journal_export.h"

#include <charconv>
#include <cstdio>

#include "export/decisions_csv.h"
#include "export/results_csv.h"
#include "game/market_rules.h"
#include "records/field_names.h"

namespace blax {

namespace {

// to_chars gives the shortest text that reads back as the same double and writes no terminating
// zero, so the string is built from the two pointers.
std::string number(double v) {
  char buffer[40];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// The decision record's fields in the order of decisionFieldNames().
std::vector<const RecordField*> decisionFields() {
  // The pointers refer to entries of recordFields, which must outlive them. Each name needs a
  // record field of the same name, or the rows would have fewer values than the header.
  std::vector<const RecordField*> fields;
  for (const std::string& name : decisionFieldNames()) {
    for (const RecordField& f : recordFields<DecisionRecord>()) {
      if (f.name == name) fields.push_back(&f);
    }
  }
  return fields;
}

}  // namespace

std::vector<AreaExport> collectAreas(JournalReader& journal, std::optional<char> only) {
  std::vector<AreaExport> areas;
  for (char area = 'A'; area <= 'G'; ++area) {
    // A letter outside A to G matches no area and gives an empty result.
    if (only && *only != area) continue;
    const auto market = journal.latestMarket(area);
    if (!market) continue;
    AreaExport e{*market, journal.lineage(market->id)};
    if (!e.line.empty()) areas.push_back(std::move(e));
  }
  return areas;
}

std::optional<AreaExport> collectMarket(JournalReader& journal, std::int64_t marketId) {
  const auto market = journal.market(marketId);
  if (!market) return std::nullopt;
  AreaExport e{*market, journal.lineage(market->id)};
  if (e.line.empty()) return std::nullopt;
  return e;
}

void writeMarketList(std::ostream& out, JournalReader& journal) {
  out << "Market  Area  Stores  Started           Played  Game\n";
  for (const JournalMarket& m : journal.markets()) {
    const std::vector<JournalComputation> line = journal.lineage(m.id);
    const auto latest = journal.latestMarket(m.areaLetter);
    std::string time = formatSummaryTime(m.startTime);
    // An empty line has no back(), so a market without computations is handled first, here and for
    // the state below.
    std::string played = line.empty() ? "-" : std::to_string(line.back().computation);
    played += " of " + std::to_string(m.gameLength);
    std::string state = line.empty()               ? "no period computed"
                        : line.back().gameFinished ? "finished"
                                                   : "not finished";
    // The area's latest market having another number is what shows that this one was replaced.
    if (latest && latest->id != m.id) state += ", replaced by a later market";
    char row[128];
    std::snprintf(row, sizeof row, "%6lld  %-4c  %6d  %-9s %5s  %8s  %s\n",
                  static_cast<long long>(m.id), m.areaLetter, m.storeCount,
                  formatSummaryDate(m.startDate).c_str(), time.c_str(), played.c_str(),
                  state.c_str());
    out << row;
  }
}

void writeAreaResultsCsv(std::ostream& out, const AreaExport& area) {
  writeResultsHeader(out);
  for (const JournalComputation& c : area.line) {
    for (int s = 1; s <= c.state.storeCount; ++s) {
      writeResultsLine(out, c.computation, c.period, s, storeRecordOf(c.state, s));
    }
  }
}

void writeAreaDecisionsCsv(std::ostream& out, const AreaExport& area) {
  out << "period,store";
  for (const std::string& name : decisionFieldNames()) out << ',' << name;
  out << '\n';
  const auto fields = decisionFields();
  for (const JournalComputation& c : area.line) {
    // Other kinds of computation get no row here, though writeAreaResultsCsv does write them.
    if (c.kind != "period") continue;
    for (int s = 1; s <= c.state.storeCount; ++s) {
      // Encoding the record lets every field be read through its description, with no code per
      // field.
      const auto bytes = submittedDecisionsOf(c.state, s).encode();
      // The computation number fills the period column; the results file has the two side by side.
      out << c.computation << ',' << s;
      for (const RecordField* f : fields) out << ',' << number(fieldNumber(*f, bytes));
      out << '\n';
    }
  }
}

// The store number is used as the index unchecked, so it must be one the market has.
std::string storeLabel(const AreaExport& area, int store) {
  const std::string& name = area.market.managers[static_cast<std::size_t>(store)];
  return "Store " + std::to_string(store) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace blax
