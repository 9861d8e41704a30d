/*
 * Gathers markets and their lines of play from the journal and writes them out as a list for the
 * terminal or as CSV files. collectAreas and collectMarket pair a market with its lineage in an
 * AreaExport and leave out a market whose lineage is empty; the CSV writers then work from that
 * copy without going back to the journal. writeMarketList reads the journal directly instead,
 * since it also shows markets with nothing kept and counts periods from discarded sessions. The
 * decisions file takes its column names and its values through decisionFieldNames(), so its
 * headings are those the decisions reader accepts.
 */
#include "export/journal_export.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "export/decisions_csv.h"
#include "export/results_csv.h"
#include "records/field_names.h"

namespace blax {

namespace {

// to_chars without a precision writes the shortest text that reads back as the same double, which
// 40 characters hold with room to spare.
std::string number(double v) {
  char buffer[40];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// The decision record's fields in the order of decisionFieldNames().
std::vector<const RecordField*> decisionFields() {
  // The pointers are used after the loop, so recordFields must hand out one lasting list. Each
  // name has to match one record field, or the values would no longer stand under their headings.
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

std::optional<AreaExport> collectMarket(JournalReader& journal, std::int64_t marketId) {
  const auto market = journal.market(marketId);
  if (!market) return std::nullopt;
  AreaExport e{*market, journal.lineage(market->id)};
  if (e.line.empty()) return std::nullopt;
  return e;
}

void writeMarketList(std::ostream& out, JournalReader& journal) {
  // A line a market, within 80 columns: the state gets what the columns leave, in its short
  // form where the long one would not fit.
  constexpr const char* kColumns = "%6s %-4s %6s %-16s %8s ";
  // The columns before the state take 6 + 4 + 6 + 16 + 8 characters and a blank after each of the
  // five, 45 in all, which leaves 35.
  constexpr std::size_t kStateWidth = 80 - 45;
  char row[160];
  std::snprintf(row, sizeof row, kColumns, "Market", "Area", "Stores", "Started", "Played");
  out << row << "State\n";
  for (const JournalMarket& m : journal.markets()) {
    const std::vector<JournalComputation> line = journal.lineage(m.id);
    const auto latest = journal.latestMarket(m.areaLetter);
    const bool replaced = latest && latest->id != m.id;
    // -1 stands for nothing kept, which differs from 0, where the start alone was kept.
    const int kept = line.empty() ? -1 : line.back().computation;
    // The furthest period computed by a session whose play was given up (N at the save
    // question or at the recovery offer, or superseded).
    int given = kept;
    for (const JournalSession& s : journal.sessions(m.id)) {
      if (!s.discarded()) continue;
      for (const JournalComputation& c : journal.computations(s.id)) {
        // A "loaded" computation is passed over so that it does not count as a period the session
        // computed.
        if (c.kind != "loaded") given = std::max(given, c.computation);
      }
    }
    // The -1 of an empty line counts as 0 here: with nothing kept and 3 reached, 3 periods are
    // lost, not 4. With 5 kept and 7 reached, 2 are lost.
    const int lost = given - std::max(kept, 0);
    auto state = [&](bool brief) {
      std::vector<std::string> parts;
      if (line.empty() && given < 0) parts.push_back("no period computed");
      if (!line.empty() && line.back().gameFinished) parts.push_back("finished");
      if (!line.empty() && !line.back().gameFinished && !replaced && lost <= 0) {
        parts.push_back("not finished");
      }
      if (lost > 0) {
        // "more" needs kept periods to add to; with none kept the count reads "1 period" or "3
        // periods".
        parts.push_back(std::to_string(lost) +
                        (kept > 0    ? " more"
                         : lost == 1 ? " period"
                                     : " periods") +
                        (brief ? " not saved" : " computed, not saved"));
      } else if (line.empty() && given == 0) {
        parts.push_back("started, not saved");
      }
      if (replaced) parts.push_back(brief ? "replaced" : "replaced by a later market");
      std::string text;
      for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
      return text;
    };
    std::string text = state(false);
    // "2 more computed, not saved, replaced by a later market" has 54 characters, too many for 35;
    // the short form, "2 more not saved, replaced", has 26.
    if (text.size() > kStateWidth) text = state(true);
    const std::string played = (line.empty() ? std::string("-") : std::to_string(kept)) + " of " +
                               std::to_string(m.gameLength);
    // The strings made in this call last until it ends, so their c_str() pointers hold while
    // snprintf reads them.
    std::snprintf(row, sizeof row, kColumns, std::to_string(m.id).c_str(),
                  std::string(1, m.areaLetter).c_str(), std::to_string(m.storeCount).c_str(),
                  isoStamp(m.startDate, m.startTime).c_str(), played.c_str());
    out << row << text << "\n";
  }
}

void writeAreaResultsCsv(std::ostream& out, const AreaExport& area) {
  writeResultsHeader(out);
  // Computations of all kinds are written here, while the decisions file takes those of kind
  // "period" alone.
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
      // The values are read from the encoded record through the field table, so the order of the
      // columns comes from that table and no field is named here.
      const auto bytes = submittedDecisionsOf(c.state, s).encode();
      out << c.computation << ',' << s;
      for (const RecordField* f : fields) out << ',' << number(fieldNumber(*f, bytes));
      out << '\n';
    }
  }
}

std::string storeLabel(const AreaExport& area, int store) {
  std::string name = printableText(area.market.managers[static_cast<std::size_t>(store)]);
  // For a name of blanks alone, find_last_not_of gives npos, npos + 1 wraps to 0, and the whole
  // name is erased; the label is then "Store 1" without brackets.
  name.erase(name.find_last_not_of(' ') + 1);
  return "Store " + std::to_string(store) + (name.empty() ? "" : " (" + name + ")");
}

std::string isoStamp(std::string_view yymmdd, std::string_view hhmm) {
  auto digits = [](std::string_view text, std::size_t at, int& value) {
    if (text.size() < at + 2) return false;
    value = 0;
    for (std::size_t i = at; i < at + 2; ++i) {
      // A blank counts as 0 in the first place of a pair and is refused in the second, so " 905"
      // reads as 9 and 5 but "9 05" fails.
      const char c = i == at && text[i] == ' ' ? '0' : text[i];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  if (yymmdd.size() != 6 || hhmm.size() != 4 || !digits(yymmdd, 0, year) ||
      !digits(yymmdd, 2, month) || !digits(yymmdd, 4, day) || !digits(hhmm, 0, hour) ||
      !digits(hhmm, 2, minute) || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
      minute > 59) {
    // The backslashes keep a pair of question marks before "-" from being read as a trigraph. The
    // text has 16 characters, like a real stamp, so the market list stays aligned.
    return "\?\?\?\?-\?\?-\?\? \?\?:\?\?";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d",
                year < 70 ? 2000 + year : 1900 + year, month, day, hour, minute);
  return text;
}

std::string printableText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Works whether char is signed or not: a byte above 127 is negative and below the blank, or
    // else lies above '~'.
    if (c < ' ' || c > '~') c = '?';
  }
  return out;
}

bool writeAreaCsvFiles(const std::string& directory, const std::vector<AreaExport>& areas,
                       std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) {
    error = directory + ": " + ec.message();
    return false;
  }
  for (const AreaExport& a : areas) {
    // The file name holds the area letter alone, so two entries for the same area in one call
    // would write to the same files.
    const std::string stem = std::string("area-") + a.market.areaLetter;
    struct {
      const char* suffix;
      void (*write)(std::ostream&, const AreaExport&);
    } files[] = {{"-results.csv", writeAreaResultsCsv}, {"-decisions.csv", writeAreaDecisionsCsv}};
    for (const auto& f : files) {
      const std::filesystem::path path = std::filesystem::path(directory) / (stem + f.suffix);
      // Binary mode keeps each line end a single '\n' on every platform.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      f.write(out, a);
      // Closing flushes the buffer, and a full disk may show up only then, so the stream is tested
      // afterwards; the same test catches a file that did not open. Files finished before a
      // failure stay in place.
      out.close();
      if (!out) {
        error = path.string() + ": cannot be written";
        return false;
      }
    }
  }
  return true;
}

}  // namespace blax
