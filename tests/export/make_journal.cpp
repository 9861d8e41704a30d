// For the export tool's end-to-end test: a journal of two markets played without a screen.
// Area A: three stores over PERIODS periods with the decisions file; area B: two stores over
// two periods with the default decisions; area C: three stores over three periods, started
// over an earlier game of the area.
//
// usage: make_journal DIR FACTORS DECISIONS PERIODS

#include <fstream>
#include <iostream>

#include "filebase/factor_file.h"
#include "tests/export/journal_fixture.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make_journal DIR FACTORS DECISIONS PERIODS\n";
    return 2;
  }
  std::string error;
  const auto factors = blax::readFactorFile(argv[2], error);
  if (!factors) {
    std::cerr << error << "\n";
    return 1;
  }
  const int periods = std::stoi(argv[4]);
  std::ifstream in(argv[3]);
  auto changes = blax::readDecisionChanges(in, 3, periods, error);
  if (!changes) {
    std::cerr << error << "\n";
    return 1;
  }
  blax::JournalOpening opening;
  auto journal = blax::MarketJournal::open(argv[1], opening);
  if (!journal) {
    std::cerr << opening.message << "\n";
    return 1;
  }
  blax::testing::playIntoJournal(*journal, *factors,
                                 {'A', {"Ann", "Ben", "Cy"}, periods, *changes});
  blax::testing::playIntoJournal(*journal, *factors,
                                 {'B', {"Dora", "Ed"}, 2, {}, "270104", "1420"});
  // Area C: three stores over three periods, started over an earlier game of the area; both
  // played with the decisions file.
  blax::testing::PlayedMarket over{'C', {"Gus", "Hal", "Ida"}, 3, *changes, "270104", "1630"};
  over.earlierPeriods = periods;
  blax::testing::playIntoJournal(*journal, *factors, over);
  return 0;
}
