#pragma once
// A game on the headless PC: either in memory (a new market set up from the shipped factor
// table, no files), or over an empty filebase in a temporary directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "filebase/file_ops.h"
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

// A file's bytes (none when it cannot be read), and a file written with exactly `bytes`.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Record `index` of a filebase file changed in place by `change`, through the record's own
// decoding and encoding.
template <class Record, class Change>
void patchRecord(const std::filesystem::path& path, std::size_t index, Change change) {
  std::vector<std::uint8_t> bytes = fileBytes(path);
  ASSERT_GE(bytes.size(), (index + 1) * Record::kSize) << path;
  Record r = Record::decode(std::span<const std::uint8_t, Record::kSize>(
      bytes.data() + index * Record::kSize, Record::kSize));
  change(r);
  const auto encoded = r.encode();
  std::copy(encoded.begin(), encoded.end(),
            bytes.begin() + static_cast<long>(index * Record::kSize));
  writeFileBytes(path, bytes);
}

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

// One run of the whole program over the files in `dir`, from the title on. `draws` are the
// random numbers its new market takes (none: the headless PC's own).
struct GameRun {
  GameRun(const std::filesystem::path& dir, std::string_view script, const DateTime& start = kStart,
          std::initializer_list<int> draws = {})
      : hp(script, start), game(hp.pc(), dir) {
    if (draws.size() > 0) hp.random().script(draws);
  }
  GameRun(const std::filesystem::path& dir, std::string_view script, FileOps& ops)
      : GameRun(dir, script, kStart, ops) {}
  GameRun(const std::filesystem::path& dir, std::string_view script, const DateTime& start,
          FileOps& ops, std::initializer_list<int> draws = {})
      : hp(script, start), game(hp.pc(), dir, ops) {
    if (draws.size() > 0) hp.random().script(draws);
  }
  // The exit code, or -1 when the program still waited for a key after the script.
  int run();
  std::string row(int y) const { return hp.text(1, y, 80); }
  std::string text(int x, int y, int n) const { return hp.text(x, y, n); }
  HeadlessPc hp;
  Game game;
};

// The real file operations, but the next `failures` durable writes find the disk full.
class FullDiskOps : public FileOps {
 public:
  IoStatus readFile(const std::filesystem::path& p, std::vector<std::uint8_t>& out,
                    bool readWrite) override;
  IoStatus writeFileDurably(const std::filesystem::path& p,
                            std::span<const std::uint8_t> bytes) override;
  IoStatus renameFile(const std::filesystem::path& a, const std::filesystem::path& b) override;
  IoStatus removeFile(const std::filesystem::path& p) override;
  IoStatus syncDirectory(const std::filesystem::path& d) override;
  int failures = 0;

 private:
  std::unique_ptr<FileOps> real_ = makePosixFileOps();
};

}  // namespace blax::testing
