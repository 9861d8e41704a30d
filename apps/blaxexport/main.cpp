// blaxexport: what the market journal holds, for teachers: every store's results after every
// computation and the decisions of every period, as CSV files or as one workbook.

#include <cctype>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "blax_version.h"
#include "export/debrief.h"
#include "export/journal_export.h"
#include "export/workbook.h"
#include "journal/archive.h"
#include "journal/journal.h"

namespace {

using Areas = std::vector<blax::AreaExport>;

// Has the signature of Form::write, so that the table below can point to it.
bool writeXlsx(const std::string& file, const Areas& areas, std::string& error) {
  return blax::writeWorkbook(file, areas, error);
}

// The && matters: areas[0] is read only once oneMarketOnly has accepted the list, and when it
// refuses, the PDF is not begun and its message is left in error.
bool writeDebriefPdf(const std::string& file, const Areas& areas, std::string& error) {
  return blax::oneMarketOnly(areas, error) &&
         blax::writeDebriefPdf(file, blax::debriefOf(areas[0]), error);
}

// Takes the whole list, without the check the PDF form makes here, and lends std::cout for the
// target "-".
bool writeDebriefText(const std::string& file, const Areas& areas, std::string& error) {
  return blax::writeDebriefTextFile(file, areas, std::cout, error);
}

// The forms the export can take, each an option naming where it goes; another form is one
// more entry here.
struct Form {
  // main compares the argument with this text exactly, so it includes the leading dashes.
  std::string_view option;
  // The placeholder that usage() prints after the option, not a value the program uses.
  std::string_view value;
  // Follows the option in usage(). Each line after the first brings its own 19 spaces, to stand
  // under the column where the first one starts.
  std::string_view help;
  // Returns false after putting the reason in error, which main prints before it exits with 1.
  bool (*write)(const std::string& target, const Areas& areas, std::string& error);
};

// The order here is the order in the help text. main keeps pointers to these entries while it
// runs, which the array's static lifetime allows.
constexpr Form kForms[] = {
    {"--csv", "DIR",
     "write, for each area, into DIR: area-X-results.csv (every\n"
     "                   store's record after every computation, the columns of\n"
     "                   blaxsim's results) and area-X-decisions.csv (the decisions\n"
     "                   of every period, as blaxsim --decisions reads them)",
     blax::writeAreaCsvFiles},
    {"--xlsx", "FILE",
     "write one workbook: a summary sheet per area (the ranking,\n"
     "                   charts of sales, gross margin, net profit, net worth and\n"
     "                   market share), then each area's results and decisions",
     writeXlsx},
    {"--pdf", "FILE",
     "write the class report of one market as a PDF: the ranking,\n"
     "                   a chart and the figures of each store's sales, gross\n"
     "                   margin, net profit, net worth and market share over every\n"
     "                   period, and each store's decisions per period",
     writeDebriefPdf},
    {"--text", "FILE",
     "write the same class report as plain text (80 columns) for a\n"
     "                   terminal or a screen reader; - writes it to standard output",
     writeDebriefText},
};

// Put together at run time because the rows of kForms go between the fixed options and --help, so
// a new entry in the table shows up here by itself.
std::string usage() {
  std::string text =
      "usage: blaxexport [options] --csv DIR | --xlsx FILE | --pdf FILE | --text FILE\n"
      "       blaxexport [--journal FILE] --list | --check | --archive FILE\n"
      "\n"
      "Writes what the market journal holds about each market area: every period of the\n"
      "whole game, not only the six the filebase keeps.\n"
      "\n"
      "options:\n"
      "  --journal FILE   the market journal (default: BIJOURNL.DB in the current\n"
      "                   directory)\n"
      "  --area X         only market area X (A-G); default: every area in the journal\n"
      "  --market N       only the market numbered N in the journal (see --list),\n"
      "                   a game that a later market of its area replaced too\n"
      "  --list           list the markets the journal holds\n"
      "  --check          check the whole journal, page by page (the game's start-up\n"
      "                   checks only what it reads)\n"
      "  --archive FILE   move the markets no game can play again (finished, or\n"
      "                   replaced by a later market of their area) into FILE, a\n"
      "                   journal of their own that --journal FILE reads\n";
  for (const Form& f : kForms) {
    std::string left = "  " + std::string(f.option) + " " + std::string(f.value);
    // Pads to the help column: "  --csv DIR" has 11 characters and gets 8 spaces. resize also
    // cuts, so an option with its value must stay below 19 characters in all to keep a gap.
    left.resize(19, ' ');
    text += left + std::string(f.help) + "\n";
  }
  text +=
      "  --help           show this text\n"
      "  --version        show the version\n";
  return text;
}

int usageError(const std::string& message) {
  std::cerr << "blaxexport: " << message << "\n(blaxexport --help explains the options)\n";
  return 2;
}

}  // namespace

// Under LeakSanitizer: fontconfig, which cairo asks for the report's fonts, keeps its
// configuration until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// First reads all the arguments, then checks which of them go together, and then either checks or
// archives the journal file, or opens it to list and export. Returns 2 for a bad command line and
// 1 when the work itself fails.
int main(int argc, char** argv) {
  std::string journalPath = "BIJOURNL.DB";
  std::optional<char> area;
  std::optional<std::int64_t> marketId;
  bool list = false;
  bool check = false;
  std::optional<std::string> archiveTo;
  // Kept in command-line order, and a form may come more than once: --csv a --csv b writes to
  // both.
  std::vector<std::pair<const Form*, std::string>> outputs;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << usage();
      return 0;
    }
    if (arg == "--version") {
      std::cout << "blaxexport " << blax::kVersion << "\n" << blax::kLicenceNotice;
      return 0;
    }
    if (arg == "--list") {
      list = true;
      continue;
    }
    if (arg == "--check") {
      check = true;
      continue;
    }
    // The options without a value are dealt with above, so whatever gets here needs one. As a last
    // argument, a misspelt flag and an option lacking its value look alike, hence the double
    // message.
    if (i + 1 >= argc) return usageError("unknown option or missing value: " + std::string(arg));
    const std::string value = argv[++i];
    if (arg == "--journal") {
      journalPath = value;
      continue;
    }
    if (arg == "--archive") {
      archiveTo = value;
      continue;
    }
    if (arg == "--area") {
      // toupper needs the unsigned char cast, as a negative char would be undefined. A value that
      // is not one character long becomes '?', which lies outside A..G: "b" gives B, "AB" is
      // refused.
      const char letter =
          value.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])))
                            : '?';
      if (letter < 'A' || letter > 'G') {
        return usageError("--area must be a letter A-G, not '" + value + "'");
      }
      area = letter;
      continue;
    }
    if (arg == "--market") {
      std::int64_t n = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // The digits must fill the whole value, so "12x" is refused, and so are 0 and a number too
      // big for 64 bits.
      if (value.empty() || ec != std::errc() || end != value.data() + value.size() || n < 1) {
        return usageError("--market must be a market's number (see --list), not '" + value + "'");
      }
      marketId = n;
      continue;
    }
    // Stays null when no entry matches, which is how an unknown option followed by another
    // argument is found out.
    const Form* form = nullptr;
    for (const Form& f : kForms) {
      if (arg == f.option) form = &f;
    }
    if (form == nullptr) return usageError("unknown option: " + std::string(arg));
    outputs.emplace_back(form, value);
  }
  // The combinations are checked after the loop because the options may come in any order.
  if (area && marketId) return usageError("--area and --market each choose the markets: give one");
  if (check || archiveTo) {
    // --journal is missing from this test because it names the file both actions work on.
    if ((check && archiveTo) || list || !outputs.empty() || area || marketId) {
      return usageError("--check and --archive FILE each stand alone");
    }
    if (!std::filesystem::exists(journalPath)) {
      std::cerr << "blaxexport: " << journalPath << ": there is no such journal\n";
      return 1;
    }
    if (check) {
      // An empty string means that no problem was found.
      const std::string problem = blax::fullCheck(journalPath);
      if (!problem.empty()) {
        std::cerr << "blaxexport: " << journalPath << ": " << problem << "\n";
        return 1;
      }
      std::cout << journalPath << ": sound\n";
      return 0;
    }
    const blax::ArchiveResult moved = blax::archiveMarkets(journalPath, *archiveTo);
    if (!moved.error.empty()) {
      std::cerr << "blaxexport: " << moved.error << "\n";
      return 1;
    }
    // The note in brackets appears only if markets were moved and the journal did not shrink; with
    // 0 moved there is no space to speak of.
    std::cout << moved.markets << (moved.markets == 1 ? " market" : " markets") << " moved to "
              << *archiveTo
              << (moved.markets > 0 && !moved.shrunk
                      ? " (the journal is in use: it keeps its size and reuses the space)"
                      : "")
              << "\n";
    return 0;
  }
  if (outputs.empty() && !list) {
    // --list counts as enough to do, so this stops only a command that asks for nothing.
    return usageError("say what to write: --csv DIR, --xlsx FILE, --pdf FILE or --text FILE");
  }

  std::string error;
  auto journal = blax::JournalReader::open(journalPath, error);
  if (!journal) {
    std::cerr << "blaxexport: " << error << "\n";
    return 1;
  }
  // Listing, collecting and writing all lie inside the try, so a database error at any of these
  // steps is reported with the journal's path.
  try {
    if (list) {
      blax::writeMarketList(std::cout, *journal);
      // With --list alone the work ends here; with output options too, the list comes first and
      // the export follows.
      if (outputs.empty()) return 0;
    }
    Areas areas;
    if (marketId) {
      // A number that yields no market leaves areas empty, and the check below then reports it.
      if (auto one = blax::collectMarket(*journal, *marketId)) areas.push_back(std::move(*one));
    } else {
      // An area left unset asks for every area.
      areas = blax::collectAreas(*journal, area);
    }
    if (areas.empty()) {
      // The ending follows the choice made: " numbered 7" for --market 7, " of area C" for --area
      // C, and nothing when neither was given.
      std::cerr << "blaxexport: " << journalPath << ": the journal holds no computed market"
                << (marketId ? " numbered " + std::to_string(*marketId)
                    : area   ? std::string(" of area ") + *area
                             : std::string())
                << "\n";
      return 1;
    }
    for (const auto& [form, target] : outputs) {
      // The first failure ends the run. Nothing here takes back what earlier forms have written.
      if (!form->write(target, areas, error)) {
        std::cerr << "blaxexport: " << error << "\n";
        return 1;
      }
    }
  } catch (const blax::sql::SqlError& e) {
    std::cerr << "blaxexport: " << journalPath << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
