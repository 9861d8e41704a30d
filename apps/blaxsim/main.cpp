// blaxsim: runs the period computation of a market without a screen, from a factor file
// and a file of decisions, and prints every store's results per period as CSV; or computes
// a market of the journal again and compares it with what the journal holds.

#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "blax_version.h"
#include "export/decisions_csv.h"
#include "export/results_csv.h"
#include "filebase/factor_file.h"
#include "journal/journal_reader.h"
#include "journal/replay.h"
#include "records/fatal_error.h"
#include "rules/computer_manager.h"
#include "rules/simulated_market.h"

namespace {

constexpr std::string_view kUsage =
    "usage: blaxsim [options]\n"
    "\n"
    "Sets up a new market, runs its opening computation and then N period ends, and\n"
    "writes every store's record after each computation as CSV to standard output:\n"
    "the columns computation (0 = the opening computation, then 1..N), period, store,\n"
    "and one column per field of the store record, named as in the record (arrays as\n"
    "name[1]..name[4]).\n"
    "\n"
    "options:\n"
    "  --factors FILE     factor file to use (default: BIFACTRS.DAT)\n"
    "  --stores N         stores in the market, 2..4 (default: 2)\n"
    "  --periods N        period ends to compute, 1..26 (default: 12)\n"
    "  --area X           market area A-G of the market (default: A); only the\n"
    "                     store records' area letter and record number depend on it\n"
    "  --decisions FILE   decisions per store and period (default: every store\n"
    "                     keeps the new market's default decisions)\n"
    "  --computer STORE=KIND\n"
    "                     the computer manages that store (1..stores); KIND is\n"
    "                     steady, price-cutter or planner; repeat it for more\n"
    "                     stores. Its own decisions replace any the decisions file\n"
    "                     gives it\n"
    "  --replay JOURNAL AREA\n"
    "                     compute the latest market of AREA (A-G) in the market\n"
    "                     journal again with its decisions and the factor table,\n"
    "                     compare every computation with the journal to the last\n"
    "                     bit, and say whether all match or where the first\n"
    "                     difference is (exit code 1)\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "The decisions file is CSV with a header line naming its columns: period\n"
    "(1..N), store (1..stores), and any of marginPercent[1..4], goodsOrdered[1..4],\n"
    "saleItems[1..4], advertising, promotionsPercent, staffChangeDept2,\n"
    "staffChangeDepts134, borrow, repayLoan. A line sets those fields for that store\n"
    "from that period on; fields and periods not given keep the previous decisions,\n"
    "as in the game. Lines starting with # are comments. Values must lie within the\n"
    "decision form's ranges; a staff change that carries a staff count past 1..254\n"
    "leaves it at the nearer bound, as in the game. A UTF-8 byte-order mark (a\n"
    "spreadsheet's \"CSV UTF-8\") is passed over.\n"
    "\n"
    "example:\n"
    "  period,store,marginPercent[1],advertising\n"
    "  1,1,45,900\n"
    "  6,2,30,600\n";

// True only if the whole text is one number. out may change even on failure: "12x" stores 12 and
// returns false, so a caller must not go on with it. Range checks are left to the caller.
bool parseInt(std::string_view text, int& out) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

int usageError(const std::string& message) {
  std::cerr << "blaxsim: " << message << "\n(blaxsim --help explains the options)\n";
  return 2;
}

// 0 when every computation matches, 1 at the first difference, 2 when the journal or the
// factor file cannot be read, as diff and cmp tell theirs.
int replay(const std::string& journalPath, char area, const std::string& factorPath) {
  // The same error text serves both files. A factor file that cannot be read gives 2 here but 1 in
  // a simulation, because 1 is taken here by a difference.
  std::string error;
  const auto factors = blax::readFactorFile(factorPath, error);
  if (!factors) {
    std::cerr << "blaxsim: " << error << "\n";
    return 2;
  }
  auto journal = blax::JournalReader::open(journalPath, error);
  if (!journal) {
    std::cerr << "blaxsim: " << error << "\n";
    return 2;
  }
  try {
    const blax::ReplayReport report = blax::replayMarket(*journal, area, *factors);
    // The two verdicts go to standard output as the answer asked for, while having nothing to
    // compare is an error and goes to standard error.
    switch (report.kind) {
      case blax::ReplayReport::Kind::kMatch:
        std::cout << report.message << "\n";
        return 0;
      case blax::ReplayReport::Kind::kDifferent:
        std::cout << report.message << "\n";
        return 1;
      case blax::ReplayReport::Kind::kNothing:
        std::cerr << "blaxsim: " << journalPath << ": " << report.message << "\n";
        return 2;
    }
  } catch (const blax::sql::SqlError& e) {
    std::cerr << "blaxsim: " << journalPath << ": " << e.what() << "\n";
  }
  // Reached after a database error, which is thus kept apart from a difference found.
  return 2;
}

}  // namespace

// Reads the options, checks those that depend on each other, and then either replays a journal's
// market or simulates a new one. A simulation returns 2 for a bad command line, 1 when a file, the
// computation or the output fails, and otherwise 0; a replay returns the result of replay().
int main(int argc, char** argv) {
  // A reader that goes away (a printer's FIFO, a closed pipe) fails the write with EPIPE,
  // which the write's caller handles; the signal would end the program on the spot.
  std::signal(SIGPIPE, SIG_IGN);
  std::string factorPath = "BIFACTRS.DAT";
  std::string decisionsPath;
  std::string journalPath;
  // 0 stands for no replay; a valid --replay sets it to a letter from A to G.
  char replayArea = 0;
  // Remembers that an option meant for a simulation was given, so that it can be refused beside
  // --replay wherever it stood.
  bool simulationOption = false;
  int stores = 2;
  int periods = 12;
  int areaIndex = 0;
  // Store numbers with their kinds, in the order given. They can be held against the number of
  // stores only after the loop, since --stores may come later.
  std::vector<std::pair<int, blax::ComputerKind>> computerStores;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "blaxsim " << blax::kVersion << "\n" << blax::kLicenceNotice;
      return 0;
    }
    if (arg == "--replay") {
      // This option takes two values, so two more arguments must follow: with --replay as argument
      // 1, argc must be at least 4.
      if (i + 2 >= argc) return usageError("--replay needs a journal and a market area");
      journalPath = argv[++i];
      const std::string_view letter = argv[++i];
      if (letter.size() != 1 || std::toupper(static_cast<unsigned char>(letter[0])) < 'A' ||
          std::toupper(static_cast<unsigned char>(letter[0])) > 'G') {
        return usageError("the market area must be a letter A-G, not '" + std::string(letter) +
                          "'");
      }
      // Stored as a capital, so "c" and "C" choose the same area.
      replayArea = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
      continue;
    }
    if (i + 1 >= argc) return usageError("unknown option or missing value: " + std::string(arg));
    const std::string_view value = argv[++i];
    // --replay has left the loop body by now and does not count here, nor does --factors, which
    // both ways of running use.
    simulationOption = simulationOption || arg != "--factors";
    if (arg == "--factors") {
      factorPath = value;
    } else if (arg == "--decisions") {
      decisionsPath = value;
    } else if (arg == "--stores") {
      // parseInt writes straight into stores, so a refused value may already be in it; returning
      // at once keeps it from being used.
      if (!parseInt(value, stores) || stores < 2 || stores > 4) {
        return usageError("--stores must be 2, 3 or 4, not '" + std::string(value) + "'");
      }
    } else if (arg == "--area") {
      const char letter =
          value.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])))
                            : '?';
      if (letter < 'A' || letter > 'G') {
        return usageError("--area must be a letter A-G, not '" + std::string(value) + "'");
      }
      // Counted from 0: A gives 0, C gives 2 and G gives 6.
      areaIndex = letter - 'A';
    } else if (arg == "--periods") {
      if (!parseInt(value, periods) || periods < 1 || periods > 26) {
        return usageError("--periods must be 1..26, not '" + std::string(value) + "'");
      }
    } else if (arg == "--computer") {
      // Splits at the first '=': in "3=planner" it is at position 1, so the kind is read from
      // "planner" and the store from "3".
      const std::size_t eq = value.find('=');
      int store = 0;
      const auto kind = eq == std::string_view::npos
                            ? std::nullopt
                            : blax::computerKindNamed(value.substr(eq + 1));
      // The missing kind is tested first, so without an '=' the store part is not parsed at all. 4
      // is the most any market can have; the market's own number is checked after the loop.
      if (!kind || !parseInt(value.substr(0, eq), store) || store < 1 || store > 4) {
        return usageError(
            "--computer STORE=KIND: a store 1..4, KIND steady, price-cutter or "
            "planner; not '" +
            std::string(value) + "'");
      }
      computerStores.emplace_back(store, *kind);
    } else {
      return usageError("unknown option: " + std::string(arg));
    }
  }
  for (const auto& [store, kind] : computerStores) {
    // For example, --computer 3=steady is refused with the default of 2 stores but passes with
    // --stores 3, whichever option comes first.
    if (store > stores) {
      return usageError("--computer names store " + std::to_string(store) +
                        ", but the market has " + std::to_string(stores) + " stores");
    }
  }

  if (replayArea != 0) {
    // A replay takes its market from the journal, so options describing a new market are refused
    // instead of being silently dropped.
    if (simulationOption) return usageError("--replay takes no other option than --factors");
    return replay(journalPath, replayArea, factorPath);
  }

  std::string error;
  const auto factors = blax::readFactorFile(factorPath, error);
  if (!factors) {
    std::cerr << "blaxsim: " << error << "\n";
    return 1;
  }
  // Stays empty without --decisions, and the period loop then has no changes to apply.
  std::vector<blax::DecisionChange> changes;
  if (!decisionsPath.empty()) {
    std::ifstream in(decisionsPath);
    if (!in) {
      std::cerr << "blaxsim: " << decisionsPath << ": cannot be opened\n";
      return 1;
    }
    // The limits are the final option values, which is why the file is read after the whole
    // command line.
    auto read = blax::readDecisionChanges(in, stores, periods, error);
    if (!read) {
      std::cerr << "blaxsim: " << decisionsPath << ": " << error << "\n";
      return 1;
    }
    changes = std::move(*read);
  }

  try {
    blax::SimulatedMarket sim = blax::startSimulatedMarket(*factors, stores, nullptr, areaIndex);
    // Done before the first period end, so that these stores are the computer's from the first
    // computed period on.
    for (const auto& [store, kind] : computerStores) {
      blax::handStoreToComputer(sim.market, sim.session, store, kind);
    }
    blax::writeResultsHeader(std::cout);
    for (int s = 1; s <= stores; ++s) {
      // The opening computation is written as computation 0 of period 1. Stores are numbered from
      // 1, and storeRecords is indexed by that number.
      blax::writeResultsLine(std::cout, 0, 1, s, sim.market.storeRecords[s]);
    }
    for (int p = 1; p <= periods; ++p) {
      // The changes for period p must be in the market before playPeriod computes it, or they
      // would show one period late.
      blax::applyPeriodChanges(changes, p, sim.market);
      const blax::PeriodEndResult result = blax::playPeriod(sim);
      for (int s = 1; s <= stores; ++s) {
        // p counts the computations, while the period column takes the number that playPeriod
        // reports.
        blax::writeResultsLine(std::cout, p, result.computedPeriod, s, sim.market.storeRecords[s]);
      }
    }
  } catch (const blax::FatalError& e) {
    // Sends out the rows finished so far before the error text, so that they come first where both
    // streams share a terminal.
    std::cout.flush();
    std::cerr << "blaxsim: " << blax::runtimeErrorReport(e) << "\n";
    return 1;
  }
  // Results that did not all reach their reader are a failure, not a run that went well.
  std::cout.flush();
  // As SIGPIPE is ignored, a reader that stops early shows up here as a failed stream, and the
  // exit code becomes 1. The system's reason is added only if errno holds one.
  if (!std::cout) {
    std::cerr << "blaxsim: the results could not be written"
              << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) << "\n";
    return 1;
  }
  return 0;
}
