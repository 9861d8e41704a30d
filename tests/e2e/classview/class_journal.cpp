// For the class view's end-to-end test: markets played into a folder's journal on command,
// one turn at a time, as games in the class would play them. Commands, one a line on
// standard input, each answered with "ok" (or "error: ...") once it is on disk:
//
//   start AREA LENGTH NAME...  a new market in AREA (A-G) of LENGTH periods, a store per name
//                              ("-" for a blank one; %XX for a byte)
//   commit AREA STORE          the store commits its decisions
//   period AREA                every store commits (each its own advertising and margin of
//                              department 1), and the period ends
//   play AREA N                N periods
//   save AREA                  the session ends with the save
//
// usage: class_journal DIR FACTORS

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "filebase/factor_file.h"
#include "journal/journal.h"
#include "rules/turn.h"

namespace {

struct Game {
  std::unique_ptr<blax::MarketJournal> journal;
  blax::MarketState market;
  blax::SessionState session;
};

std::string decoded(const std::string& word) {
  if (word == "-") return "";
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '%' && i + 2 < word.size()) {
      out += static_cast<char>(std::stoi(word.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += word[i];
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: class_journal DIR FACTORS\n";
    return 2;
  }
  std::string error;
  const auto factors = blax::readFactorFile(argv[2], error);
  if (!factors) {
    std::cerr << error << "\n";
    return 1;
  }
  std::map<char, Game> games;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command, areaWord;
    in >> command >> areaWord;
    const char area = areaWord.empty() ? '?' : areaWord[0];
    try {
      if (command == "start") {
        Game& g = games[area];
        g = Game{};
        blax::JournalOpening opening;
        g.journal = blax::MarketJournal::open(argv[1], opening);
        if (!g.journal) throw std::runtime_error(opening.message);
        g.market.factors = *factors;
        g.session.startDate = "270104";
        g.session.startTime = "1405";
        blax::NewMarket choice;
        choice.areaIndex = area - 'A';
        int length = 0;
        in >> length;
        choice.gameLength = length;
        std::string name;
        int stores = 0;
        while (in >> name) choice.managerName[++stores] = decoded(name);
        choice.storeCount = stores;
        if (blax::startNewMarket(g.market, g.session, choice) != blax::StartResult::kStarted) {
          throw std::runtime_error("the market cannot be started");
        }
        blax::openMarket(g.market, g.session, g.journal.get());
      } else if (games.count(area) == 0) {
        throw std::runtime_error("no market in that area");
      } else if (Game& g = games[area]; command == "commit") {
        int store = 0;
        in >> store;
        blax::commitStore(g.market, g.session, store, g.journal.get());
      } else if (command == "period" || command == "play") {
        int periods = 1;
        if (command == "play") in >> periods;
        for (int p = 0; p < periods && !g.session.gameFinished; ++p) {
          for (int s = 1; s <= g.session.storeCount; ++s) {
            // The stores play apart, so that their lines and ranks differ.
            blax::DecisionRecord& d = g.market.workingDecisions[s];
            d.advertising = blax::Real6::fromDouble(250.0 * s + 50.0 * p);
            d.marginPercent[1] = blax::Real6::fromDouble(30.0 + 4 * s);
            blax::commitStore(g.market, g.session, s, g.journal.get());
          }
          blax::endPeriod(g.market, g.session, g.journal.get());
        }
      } else if (command == "save") {
        g.journal->onSessionEnded(g.market, g.session, true);
      } else {
        throw std::runtime_error("unknown command");
      }
      if (games.count(area) != 0 && games[area].journal) {
        if (auto failure = games[area].journal->takeFailureMessage()) {
          throw std::runtime_error(*failure);
        }
      }
      std::cout << "ok" << std::endl;
    } catch (const std::exception& e) {
      std::cout << "error: " << e.what() << std::endl;
    }
  }
  return 0;
}
