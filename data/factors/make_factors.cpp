// Turns the readable factor table (factors.csv) into BIFACTRS.DAT: 163 six-byte numbers,
// F1 first. Refuses a table with a missing, repeated or unreadable factor, and one that the
// program itself would refuse at start-up.
//
// usage: blax_make_factors factors.csv BIFACTRS.DAT

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "filebase/new_market.h"
#include "records/records.h"

namespace {

// One CSV line split into fields; double quotes enclose a field with commas, "" is a quote.
std::optional<std::vector<std::string>> splitCsv(const std::string& line) {
  // The list starts with one empty field and gains one at each comma, so it is never empty and
  // callers may read the first field unchecked.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote has to be tested before a closing one, and its second half skipped: "a
      // ""b""" gives a "b" as a single field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      // A comma outside quotes opens the next field at once, so "5," yields two fields, the second
      // empty. A carriage return outside quotes is dropped, which lets files with CR LF line ends
      // through.
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  // A quoted field cannot run on to the next line.
  if (quoted) return std::nullopt;
  return fields;
}

// Succeeds only if the number takes up the whole text: "12x", " 12" and an empty field all fail.
template <class T>
bool parseWhole(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: blax_make_factors factors.csv BIFACTRS.DAT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot be opened\n";
    return 1;
  }
  blax::FactorTable table;
  // One slot more than there are factors, so that a factor's number is its index; slot 0 stays
  // unused.
  std::vector<bool> seen(blax::FactorTable::kCount + 1, false);
  std::string line;
  int lineNumber = 0;
  bool headerSeen = false;
  bool failed = false;
  // Reports and carries on, so that one run lists the faults of all lines; the flag stops the
  // program before it writes.
  auto error = [&](const std::string& what) {
    std::cerr << argv[1] << ":" << lineNumber << ": " << what << "\n";
    failed = true;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    const auto fields = splitCsv(line);
    if (!fields) {
      error("unterminated quote");
      continue;
    }
    // Only the first line that splits properly can be the header. If it does not begin with
    // "number" it is read as data.
    if (!headerSeen) {
      headerSeen = true;
      if ((*fields)[0] == "number") continue;
    }
    if (fields->size() < 2) {
      error("expected number,value,name,meaning,reason");
      continue;
    }
    int number = 0;
    if (!parseWhole((*fields)[0], number) || number < 1 ||
        number > static_cast<int>(blax::FactorTable::kCount)) {
      error("field 1 (number): '" + (*fields)[0] + "' is not a factor number 1..163");
      continue;
    }
    double value = 0;
    if (!parseWhole((*fields)[1], value)) {
      error("field 2 (value): '" + (*fields)[1] + "' is not a number");
      continue;
    }
    if (seen[number]) {
      // append, not "F" + ...: g++ 12 -O3 reports a false -Wrestrict there (GCC bug 105329).
      error(std::string("F").append(std::to_string(number)).append(" is given twice"));
      continue;
    }
    // Marked only once number and value have both parsed, so a factor with an unreadable value is
    // also listed as missing below.
    seen[number] = true;
    table[number] = blax::Real6::fromDouble(value);
  }
  for (int n = 1; n <= static_cast<int>(blax::FactorTable::kCount); ++n) {
    if (!seen[n]) {
      std::cerr << argv[1] << ": F" << n << " is missing\n";
      failed = true;
    }
  }
  if (failed) return 1;
  // The output is opened only after this check, so a refused table leaves an existing file
  // untouched.
  if (const auto refusal = blax::checkFactors(table)) {
    std::cerr << argv[1] << ": the program would refuse this table:" << *refusal << "\n";
    return 1;
  }
  const auto bytes = table.encode();
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the last bytes, so the test after it also catches a write that fails late, and
  // the partial file is then removed.
  out.close();
  if (!out) {
    std::cerr << argv[2] << ": cannot be written\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
