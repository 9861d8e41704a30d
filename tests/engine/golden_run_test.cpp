// The golden engine run: blaxsim plays the decisions of tests/engine/golden/decisions.csv
// (four stores, twelve periods) on the shipped factor table, and every field of every store
// record after every computation must be, bit for bit, what tests/engine/golden/run.txt
// keeps: each Real6 as its six bytes. The order of every sum and product decides the last
// bits, so a regrouped total or a reordered quotient shows here even when every other test
// passes. REVIEW.md beside the file checks one store's period against the formulas.
//
// BLAX_UPDATE_GOLDEN=1 writes run.txt from the present run; review the difference (and
// REVIEW.md, if the period it checks changed) before keeping it.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "records/real6.h"
#include "records/records.h"

namespace blax {
namespace {

const std::filesystem::path kGoldenDir =
    std::filesystem::path(BLAX_SOURCE_DIR) / "tests" / "engine" / "golden";
const std::filesystem::path kFactorFile =
    std::filesystem::path(BLAX_BINARY_DIR) / "data" / "BIFACTRS.DAT";

std::string hexCode(const Real6& v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : v.bytes()) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// "8d0c..." back to the value, for messages; nullopt for anything but twelve hex digits.
std::optional<Real6> fromHexCode(const std::string& text) {
  if (text.size() != 12) return std::nullopt;
  std::uint8_t bytes[6];
  for (int i = 0; i < 6; ++i) {
    const auto r = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, bytes[i], 16);
    if (r.ec != std::errc() || r.ptr != text.data() + 2 * i + 2) return std::nullopt;
  }
  return Real6::decode(bytes);
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> cells(1);
  for (char c : line) {
    if (c == separator) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// Per column of blaxsim's output: whether it holds a Real6 (the store record's fields in
// order, arrays as four columns, after computation, period and store).
std::vector<bool> real6Columns() {
  std::vector<bool> columns(3, false);
  StoreDetailRecord probe{};
  StoreDetailRecord::forEachField(probe, [&](const auto& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_same_v<T, Real6>) {
      columns.push_back(true);
    } else if constexpr (std::is_same_v<T, OneBased<Real6, 4>>) {
      columns.insert(columns.end(), 4, true);
    } else {
      columns.push_back(false);
    }
  });
  return columns;
}

struct EngineRun {
  std::vector<std::string> factors;  // F1..F163 as codes
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

std::string runText(const EngineRun& run) {
  std::string text =
      "# The golden engine run (golden_run_test.cpp): blaxsim --stores 4 --periods 12\n"
      "# --decisions decisions.csv on the shipped factor table. Every Real6 is its six bytes in\n"
      "# hexadecimal, byte 0 (the exponent) first; whole numbers and letters as blaxsim writes\n"
      "# them. Made with BLAX_UPDATE_GOLDEN=1; REVIEW.md checks one store's period against\n"
      "# the formulas.\n";
  for (std::size_t n = 1; n <= run.factors.size(); ++n) {
    // Appended: g++ 12 at -O3 reports a false -Wrestrict overlap for "F" + std::string (GCC bug
    // 105329).
    text.append("F").append(std::to_string(n)).append(" ").append(run.factors[n - 1]).append("\n");
  }
  auto line = [&](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? "," : "") + cells[i];
    text += "\n";
  };
  line(run.header);
  for (const auto& row : run.rows) line(row);
  return text;
}

std::optional<EngineRun> readRunText(const std::string& text, std::string& error) {
  EngineRun run;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == 'F' && line.find(',') == std::string::npos) {
      // Appended: g++ 12 at -O3 reports a false -Wrestrict overlap for "F" + std::string (GCC bug
      // 105329).
      const std::string expected =
          std::string("F").append(std::to_string(run.factors.size() + 1)).append(" ");
      if (line.rfind(expected, 0) != 0) {
        error = "factor line out of order: " + line;
        return std::nullopt;
      }
      run.factors.push_back(line.substr(expected.size()));
    } else if (run.header.empty()) {
      run.header = split(line, ',');
    } else {
      run.rows.push_back(split(line, ','));
    }
  }
  return run;
}

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The present run: the factor table as built, and blaxsim's output with every Real6 column
// turned into its code. Empty factors and an error when blaxsim could not be run.
EngineRun presentRun(std::string& error) {
  EngineRun run;
  const std::string factorBytes = readWhole(kFactorFile);
  if (factorBytes.size() < FactorTable::kSize) {
    error = "no factor table at " + kFactorFile.string();
    return run;
  }
  for (std::size_t n = 0; n < 163; ++n) {
    run.factors.push_back(
        hexCode(Real6::decode(reinterpret_cast<const std::uint8_t*>(factorBytes.data()) + 6 * n)));
  }

  const std::string command = std::string(BLAXSIM_PATH) + " --factors " + kFactorFile.string() +
                              " --stores 4 --periods 12 --decisions " +
                              (kGoldenDir / "decisions.csv").string() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    error = "cannot run " + command;
    return run;
  }
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pclose(pipe) != 0) {
    error = "blaxsim failed: " + out;
    return run;
  }

  const std::vector<bool> isReal6 = real6Columns();
  std::istringstream in(out);
  std::string line;
  std::getline(in, line);
  run.header = split(line, ',');
  while (std::getline(in, line)) {
    std::vector<std::string> cells = split(line, ',');
    for (std::size_t c = 0; c < cells.size() && c < isReal6.size(); ++c) {
      if (!isReal6[c]) continue;
      double v = 0;
      const char* end = cells[c].data() + cells[c].size();
      const auto r = std::from_chars(cells[c].data(), end, v);
      const Real6 code = Real6::fromDouble(v);
      if (r.ec != std::errc() || r.ptr != end || code.toDouble() != v) {
        error = "blaxsim wrote '" + cells[c] + "' in column " + run.header.at(c) +
                ", which is no Real6 value";
        return run;
      }
      cells[c] = hexCode(code);
    }
    run.rows.push_back(std::move(cells));
  }
  return run;
}

std::string describeCode(const std::string& code) {
  const auto v = fromHexCode(code);
  if (!v) return "'" + code + "'";
  char value[40];
  std::snprintf(value, sizeof value, "%.17g", v->toDouble());
  return code + " (" + value + ")";
}

// Where a row of the run belongs, in the words of the game.
std::string placeOf(const std::vector<std::string>& row) {
  const std::string where =
      row.at(0) == "0" ? "the opening computation" : "the period end of period " + row.at(1);
  return where + ", store " + row.at(2);
}

::testing::AssertionResult sameRun(const EngineRun& golden, const EngineRun& now) {
  for (std::size_t n = 0; n < golden.factors.size() || n < now.factors.size(); ++n) {
    const std::string was = n < golden.factors.size() ? golden.factors[n] : "(none)";
    const std::string is = n < now.factors.size() ? now.factors[n] : "(none)";
    if (was != is) {
      return ::testing::AssertionFailure()
             << "the factor table is not the one the golden run was made with: F" << n + 1
             << " was " << describeCode(was) << ", is " << describeCode(is)
             << ". A new table needs a new golden run (BLAX_UPDATE_GOLDEN=1) and its review.";
    }
  }
  if (golden.header != now.header) {
    std::size_t c = 0;
    while (c < golden.header.size() && c < now.header.size() && golden.header[c] == now.header[c])
      ++c;
    return ::testing::AssertionFailure()
           << "blaxsim's columns are not the golden run's: column " << c + 1 << " is '"
           << (c < now.header.size() ? now.header[c] : "(none)") << "', the golden run has '"
           << (c < golden.header.size() ? golden.header[c] : "(none)") << "'";
  }
  if (golden.rows.size() != now.rows.size()) {
    return ::testing::AssertionFailure()
           << "blaxsim wrote " << now.rows.size() << " store records, the golden run has "
           << golden.rows.size();
  }
  std::string first;
  std::size_t differing = 0;
  std::set<std::string> fields, places;
  for (std::size_t r = 0; r < golden.rows.size(); ++r) {
    const auto& was = golden.rows[r];
    const auto& is = now.rows[r];
    for (std::size_t c = 0; c < golden.header.size(); ++c) {
      const std::string a = c < was.size() ? was[c] : "(none)";
      const std::string b = c < is.size() ? is[c] : "(none)";
      if (a == b) continue;
      ++differing;
      fields.insert(golden.header[c]);
      places.insert(placeOf(was));
      if (first.empty()) {
        first = placeOf(was) + ", field " + golden.header[c] + ": the golden run has " +
                describeCode(a) + ", blaxsim now " + describeCode(b);
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "first difference at " << first << "; " << differing << " fields differ in all, "
         << fields.size() << " of the record's columns, in " << places.size() << " of the "
         << golden.rows.size() << " store records";
}

TEST(GoldenEngineRun, EveryFieldOfEveryStoreAndPeriodBitForBit) {
  std::string error;
  const EngineRun now = presentRun(error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(now.rows.size(), 4u * 13) << "the opening computation and 12 period ends";

  const std::filesystem::path goldenPath = kGoldenDir / "run.txt";
  const char* update = std::getenv("BLAX_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(goldenPath, std::ios::binary) << runText(now);
    GTEST_SKIP() << "wrote " << goldenPath << "; review it before keeping it";
  }

  const auto golden = readRunText(readWhole(goldenPath), error);
  ASSERT_TRUE(golden) << goldenPath << ": " << error;
  ASSERT_FALSE(golden->rows.empty()) << "no golden run at " << goldenPath;
  const ::testing::AssertionResult same = sameRun(*golden, now);
  if (!same) {
    const std::filesystem::path actual =
        std::filesystem::path(BLAX_BINARY_DIR) / "golden-actual" / "tests" / "engine" / "golden";
    std::filesystem::create_directories(actual);
    std::ofstream(actual / "run.txt", std::ios::binary) << runText(now);
  }
  EXPECT_TRUE(same) << "(the present run is in " << BLAX_BINARY_DIR
                    << "/golden-actual/tests/engine/golden/run.txt)";
}

// A new factor table or a new stream must still take the run where markets go: short of
// cash, short of staff, short of goods, into a loss and out of it.
TEST(GoldenEngineRun, TheDecisionsReachTheEnginesPaths) {
  std::string error;
  const EngineRun now = presentRun(error);
  ASSERT_TRUE(error.empty()) << error;
  std::map<std::string, std::size_t> column;
  for (std::size_t c = 0; c < now.header.size(); ++c) column[now.header[c]] = c;
  auto value = [&](const std::vector<std::string>& row, const std::string& name) {
    return fromHexCode(row.at(column.at(name)))->toDouble();
  };
  std::set<std::string> reached;
  for (const auto& row : now.rows) {
    if (value(row, "emergencyLoan") > 0) reached.insert("emergency loan");
    if (value(row, "overtimeDepts134") > 0) reached.insert("overtime 1,3,4");
    if (value(row, "overtimeDept2") > 0) reached.insert("overtime 2");
    if (value(row, "satisfactionDepts134") < 1) reached.insert("overloaded pool");
    if (value(row, "netWorth") < 0) reached.insert("negative net worth");
    if (value(row, "netProfit") < 0) reached.insert("loss");
    if (value(row, "netProfit") > 0) reached.insert("profit");
    for (const char* d : {"[1]", "[2]", "[3]", "[4]"}) {
      if (value(row, std::string("deptStockOuts") + d) > 0) reached.insert("stock-out");
      if (value(row, std::string("deptSaleItemsCost") + d) > 0) reached.insert("sale items");
      if (value(row, std::string("deptSales") + d) == 0) reached.insert("no sales");
    }
  }
  for (const char* path :
       {"emergency loan", "overtime 1,3,4", "overtime 2", "overloaded pool", "negative net worth",
        "loss", "profit", "stock-out", "sale items", "no sales"}) {
    EXPECT_TRUE(reached.count(path)) << path;
  }
}

}  // namespace
}  // namespace blax
