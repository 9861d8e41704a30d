/*
 * Reads decision changes from comma-separated text and lays them over the stores' decision
 * records. The first line that is neither blank nor a # comment is the header, which fixes what
 * each column means; each later line becomes one DecisionChange once its numbers pass their range
 * checks. A field's position in decisionFieldNames() ties the two halves together: the reader
 * stores it beside the value, and the apply step hands it to setDecisionValue. Reading ends at the
 * first error, so a caller gets the changes of the whole file or none.
 */
#include "export/decisions_csv.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "records/decision_fields.h"

namespace blax {

namespace {

// A file saved by a spreadsheet as UTF-8 text starts with the byte-order mark.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Starts with one empty field, so n commas give n + 1 fields and an empty line still gives one.
// Blanks are dropped inside a field too: "1 000, 2," splits into "1000", "2" and "".
std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ',') {
      out.emplace_back();
    } else if (c != '\r' && c != ' ' && c != '\t') {
      out.back() += c;
    }
  }
  return out;
}

bool readNumber(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  // The end test refuses trailing characters, as in "12x", and isfinite refuses "inf" and "nan",
  // which from_chars would accept.
  return !text.empty() && r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

bool isWhole(double v) { return v == std::floor(v); }

// An empty string when the value fits the field: the decision form's range. A percent the
// form stored as 99.9 may come back a hair above the decimal's double: the bound allows for
// that, far below the form's step of 0.1.
std::string rangeProblem(DecisionKind kind, double v) {
  const DecisionRange range = decisionRange(kind);
  const double slack = range.decimals > 0 ? 1e-9 : 0;
  const std::string bounds = decisionBoundText(range.low) + " - " + decisionBoundText(range.high);
  if (isWholeDecision(kind)) {
    return isWhole(v) && v >= range.low && v <= range.high ? ""
                                                           : "must be a whole number " + bounds;
  }
  return v >= range.low && v <= range.high + slack ? "" : "must lie within " + bounds;
}

}  // namespace

const std::vector<std::string>& decisionFieldNames() {
  // Built once, on the first call; the order is that of decisionFields(), so an index into one
  // list is valid in the other.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const DecisionField& f : decisionFields()) v.push_back(f.name);
    return v;
  }();
  return names;
}

std::optional<std::vector<DecisionChange>> readDecisionChanges(std::istream& in, int stores,
                                                               int periods, std::string& error) {
  std::vector<DecisionChange> changes;
  std::string line;
  int lineNumber = 0;
  // Column c of the file: -1 period, -2 store, else a field index.
  std::vector<int> columns;
  std::vector<std::string> headers;
  auto fail = [&](int column, const std::string& what) {
    error = "line " + std::to_string(lineNumber);
    if (column >= 0)
      error += ", field " + std::to_string(column + 1) + " (" + headers[column] + ")";
    error += ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    // Has to come before the header is split, or the mark would stick to the first column name and
    // that name would not be recognised.
    if (lineNumber == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t\r") == std::string::npos) {
      continue;
    }
    const std::vector<std::string> fields = splitFields(line);
    if (columns.empty()) {
      // Set before the names are checked, because fail() looks up headers[column] for its message.
      headers = fields;
      bool hasPeriod = false, hasStore = false;
      for (std::size_t c = 0; c < fields.size(); ++c) {
        const std::string& name = fields[c];
        for (std::size_t k = 0; k < c; ++k) {
          if (fields[k] == name) return fail(static_cast<int>(c), "column named twice");
        }
        if (name == "period") {
          columns.push_back(-1);
          hasPeriod = true;
        } else if (name == "store") {
          columns.push_back(-2);
          hasStore = true;
        } else {
          const auto& names = decisionFieldNames();
          int index = -1;
          for (std::size_t k = 0; k < names.size(); ++k) {
            if (names[k] == name) index = static_cast<int>(k);
          }
          if (index < 0) return fail(static_cast<int>(c), "not a decision field");
          columns.push_back(index);
        }
      }
      if (!hasPeriod || !hasStore) {
        return fail(-1, "the header line needs the columns period and store");
      }
      continue;
    }
    // The loop below uses one index for fields, columns and headers, so the counts must match
    // first.
    if (fields.size() != columns.size()) {
      return fail(-1, std::to_string(fields.size()) + " fields, the header has " +
                          std::to_string(columns.size()));
    }
    DecisionChange change;
    change.line = lineNumber;
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const int col = static_cast<int>(c);
      double v = 0;
      if (!readNumber(fields[c], v)) return fail(col, "'" + fields[c] + "' is not a number");
      if (columns[c] == -1) {
        // The range test comes before the cast, which would be undefined for a double too large
        // for an int.
        if (!isWhole(v) || v < 1 || v > periods) {
          return fail(col, "must be a period 1 - " + std::to_string(periods));
        }
        change.period = static_cast<int>(v);
      } else if (columns[c] == -2) {
        if (!isWhole(v) || v < 1 || v > stores) {
          return fail(col, "must be a store 1 - " + std::to_string(stores));
        }
        change.store = static_cast<int>(v);
      } else {
        const std::string problem = rangeProblem(decisionFields()[columns[c]].kind, v);
        if (!problem.empty()) return fail(col, "'" + fields[c] + "' " + problem);
        change.values.emplace_back(columns[c], v);
      }
    }
    // A store and period named on two lines give two changes; they are applied in file order, so
    // the later one wins for the fields both name.
    changes.push_back(change);
  }
  if (columns.empty()) {
    lineNumber = 0;
    return fail(-1, "the file has no header line");
  }
  return changes;
}

void applyDecisionChange(const DecisionChange& change, DecisionRecord& r) {
  for (const auto& [field, v] : change.values) {
    // The value goes over both as a Real6 and as an int. The cast cuts 12.5 to 12, but fields that
    // take whole numbers were checked to be whole when read.
    setDecisionValue(r, field, {Real6::fromDouble(v), static_cast<int>(v)});
  }
}

void applyPeriodChanges(const std::vector<DecisionChange>& changes, int period,
                        MarketState& market) {
  for (const DecisionChange& change : changes) {
    if (change.period == period) applyDecisionChange(change, market.workingDecisions[change.store]);
  }
}

}  // namespace blax
