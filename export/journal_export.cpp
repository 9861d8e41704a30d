#include "export/journal_export.h"

#include <charconv>

#include "export/decisions_csv.h"
#include "export/results_csv.h"
#include "records/field_names.h"

namespace blax {

namespace {

std::string number(double v) {
  char buffer[40];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// The decision record's fields in the order of decisionFieldNames().
std::vector<const RecordField*> decisionFields() {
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
    if (only && *only != area) continue;
    const auto market = journal.latestMarket(area);
    if (!market) continue;
    AreaExport e{*market, journal.lineage(market->id)};
    if (!e.line.empty()) areas.push_back(std::move(e));
  }
  return areas;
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
    if (c.kind != "period") continue;
    for (int s = 1; s <= c.state.storeCount; ++s) {
      const auto bytes = submittedDecisionsOf(c.state, s).encode();
      out << c.computation << ',' << s;
      for (const RecordField* f : fields) out << ',' << number(fieldNumber(*f, bytes));
      out << '\n';
    }
  }
}

std::string storeLabel(const AreaExport& area, int store) {
  const std::string& name = area.market.managers[static_cast<std::size_t>(store)];
  return "Store " + std::to_string(store) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace blax
