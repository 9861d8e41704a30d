// blaxexport: what the market journal holds, for teachers: every store's results after every
// computation and the decisions of every period, as CSV files or as one workbook.

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "blax_version.h"
#include "export/journal_export.h"
#include "export/workbook.h"

namespace {

using Areas = std::vector<blax::AreaExport>;

bool writeCsvFiles(const std::string& directory, const Areas& areas, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) {
    error = directory + ": " + ec.message();
    return false;
  }
  for (const blax::AreaExport& a : areas) {
    const std::string stem = std::string("area-") + a.market.areaLetter;
    struct {
      const char* suffix;
      void (*write)(std::ostream&, const blax::AreaExport&);
    } files[] = {{"-results.csv", blax::writeAreaResultsCsv},
                 {"-decisions.csv", blax::writeAreaDecisionsCsv}};
    for (const auto& f : files) {
      const std::filesystem::path path = std::filesystem::path(directory) / (stem + f.suffix);
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      f.write(out, a);
      out.close();
      if (!out) {
        error = path.string() + ": cannot be written";
        return false;
      }
    }
  }
  return true;
}

bool writeXlsx(const std::string& file, const Areas& areas, std::string& error) {
  return blax::writeWorkbook(file, areas, error);
}

// The forms the export can take, each an option naming where it goes; another form is one
// more entry here.
struct Form {
  std::string_view option;
  std::string_view value;
  std::string_view help;
  bool (*write)(const std::string& target, const Areas& areas, std::string& error);
};

constexpr Form kForms[] = {
    {"--csv", "DIR",
     "write, for each area, into DIR: area-X-results.csv (every\n"
     "                   store's record after every computation, the columns of\n"
     "                   blaxsim's results) and area-X-decisions.csv (the decisions\n"
     "                   of every period, as blaxsim --decisions reads them)",
     writeCsvFiles},
    {"--xlsx", "FILE",
     "write one workbook: a sheet per area with its results, its\n"
     "                   decisions and a chart of each store's net worth, and a\n"
     "                   sheet that ranks the stores",
     writeXlsx},
};

std::string usage() {
  std::string text =
      "usage: blaxexport [options] --csv DIR | --xlsx FILE ...\n"
      "\n"
      "Writes what the market journal holds about each market area: every period of the\n"
      "whole game, not only the six the filebase keeps.\n"
      "\n"
      "options:\n"
      "  --journal FILE   the market journal (default: BIJOURNL.DB in the current\n"
      "                   directory)\n"
      "  --area X         only market area X (A-G); default: every area in the journal\n";
  for (const Form& f : kForms) {
    std::string left = "  " + std::string(f.option) + " " + std::string(f.value);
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

int main(int argc, char** argv) {
  std::string journalPath = "BIJOURNL.DB";
  std::optional<char> area;
  std::vector<std::pair<const Form*, std::string>> outputs;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << usage();
      return 0;
    }
    if (arg == "--version") {
      std::cout << "blaxexport " << blax::kVersion << "\n";
      return 0;
    }
    if (i + 1 >= argc) return usageError("unknown option or missing value: " + std::string(arg));
    const std::string value = argv[++i];
    if (arg == "--journal") {
      journalPath = value;
      continue;
    }
    if (arg == "--area") {
      const char letter =
          value.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])))
                            : '?';
      if (letter < 'A' || letter > 'G') {
        return usageError("--area must be a letter A-G, not '" + value + "'");
      }
      area = letter;
      continue;
    }
    const Form* form = nullptr;
    for (const Form& f : kForms) {
      if (arg == f.option) form = &f;
    }
    if (form == nullptr) return usageError("unknown option: " + std::string(arg));
    outputs.emplace_back(form, value);
  }
  if (outputs.empty()) return usageError("say what to write: --csv DIR or --xlsx FILE");

  std::string error;
  auto journal = blax::JournalReader::open(journalPath, error);
  if (!journal) {
    std::cerr << "blaxexport: " << error << "\n";
    return 1;
  }
  try {
    const Areas areas = blax::collectAreas(*journal, area);
    if (areas.empty()) {
      std::cerr << "blaxexport: " << journalPath << ": the journal holds no computed market"
                << (area ? std::string(" of area ") + *area : std::string()) << "\n";
      return 1;
    }
    for (const auto& [form, target] : outputs) {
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
