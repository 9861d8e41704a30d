#pragma once
// A game on the headless PC: either in memory (a new market set up from the shipped factor
// table, no files), or over an empty filebase in a temporary directory.

#include <filesystem>
#include <string>
#include <string_view>

#include "game/game.h"
#include "platform/headless.h"

namespace blax::testing {

// The factor table the build makes (BIFACTRS.DAT).
std::filesystem::path factorFilePath();
FactorTable shippedFactors();

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The five files of an empty filebase, initialized at `at`, plus the factor file.
void writeEmptyFilebase(const std::filesystem::path& dir, const DateTime& at);

// The headless PC starts at 1993-03-03 09:05:07.
inline constexpr DateTime kStart{1993, 3, 3, 9, 5, 7, 0};

struct GameFixture {
  explicit GameFixture(std::string_view script = "", const DateTime& start = kStart)
      : hp(script, start), game(hp.pc(), dir.path()) {}

  // A new market of `stores` stores in area `area`, computed once, with no store selected
  // and the main screen not yet drawn.
  void newMarketInMemory(int stores, char area = 'A', int gameLength = 12);

  SessionState& session() { return game.session(); }
  MarketState& market() { return game.market(); }
  Kit& kit() { return game.kit(); }
  std::string text(int x, int y, int length) const { return hp.text(x, y, length); }
  std::uint8_t attr(int x, int y) const { return hp.attrAt(x, y); }
  // The message line's text without the blanks after it.
  std::string messageLine() const;

  HeadlessPc hp;
  TempDirectory dir;
  Game game;
};

}  // namespace blax::testing
