/*
 * Sets up the files, markets and failures that the game tests run on. An empty filebase is the
 * initializer's records plus a copy of the built factor table, and a program run then works over
 * that directory. A market in memory decodes the same table straight into the market state
 * instead. Both ways need the factor file and throw when it is missing. The file operations at the
 * end pass each call on to the real ones, except for writes told to fail.
 */
#include "tests/game/game_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "filebase/startup_stamp.h"
#include "initializer/initial_records.h"
#include "rules/turn.h"

namespace blax::testing {

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators take the bytes raw; formatted reading would skip those that look like
  // white space.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary stream closes at the end of the statement, so the caller can read the file back
  // at once.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path factorFilePath() {
  return std::filesystem::path(BLAX_BINARY_DIR) / "data" / "BIFACTRS.DAT";
}

FactorTable shippedFactors() {
  std::ifstream in(factorFilePath(), std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  // The fixed-size span below reads exactly kSize bytes, so a missing or short file must stop
  // here. A longer one passes and its tail is ignored.
  if (bytes.size() < FactorTable::kSize) {
    throw std::runtime_error("no factor table at " + factorFilePath().string());
  }
  return FactorTable::decode(
      std::span<const std::uint8_t, FactorTable::kSize>(bytes.data(), FactorTable::kSize));
}

TempDirectory::TempDirectory() {
  // Process number and counter together keep directories apart, both between test programs running
  // at once and within one.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("blax-game-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDirectory::~TempDirectory() {
  // With an error code a failed removal is reported instead of thrown; an exception leaving a
  // destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void writeEmptyFilebase(const std::filesystem::path& dir, const DateTime& at) {
  const StartupStamp stamp = makeStartupStamp(
      StampTime{at.year, at.month, at.day, at.hour, at.minute, at.second}, SecondsPadding::kZero);
  for (const InitialFile& file : initialFilebase(stamp)) {
    std::ofstream out(dir / file.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.bytes.data()),
              static_cast<std::streamsize>(file.bytes.size()));
  }
  std::filesystem::copy_file(factorFilePath(), dir / "BIFACTRS.DAT",
                             std::filesystem::copy_options::overwrite_existing);
}

void GameFixture::newMarketInMemory(int stores, char area, int gameLength) {
  game.setStartStamp("930303", " 905");
  MarketState& m = market();
  m.factors = shippedFactors();
  // Slots count from 1 with four to an area: area C gives 8, so its stores take slots 9 to 12.
  const int first = (area - 'A') * 4;
  for (int k = 1; k <= 4; ++k)
    m.activitySummaries[first + k].storeNumber = static_cast<std::uint8_t>(k);
  NewMarket choice{area - 'A', stores, {}, gameLength};
  const char* names[] = {"Alice", "Bob", "Carol", "Dave"};
  for (int i = 1; i <= 4; ++i) choice.managerName[i] = names[i - 1];
  if (startNewMarket(m, session(), choice) != StartResult::kStarted) {
    throw std::invalid_argument("no such market");
  }
  openMarket(m, session());
}

std::string GameFixture::messageLine() const {
  std::string line = hp.text(1, 25, 79);
  const auto last = line.find_last_not_of(' ');
  return last == std::string::npos ? "" : line.substr(0, last + 1);
}

int GameRun::run() {
  try {
    return game.run();
  } catch (const ScriptExhausted&) {
    return -1;
  }
}

IoStatus FullDiskOps::readFile(const std::filesystem::path& p, std::vector<std::uint8_t>& out,
                               bool readWrite) {
  return real_->readFile(p, out, readWrite);
}
IoStatus FullDiskOps::writeFileDurably(const std::filesystem::path& p,
                                       std::span<const std::uint8_t> bytes) {
  if (failures > 0) {
    // A refused write uses up one failure and never reaches the disk: with 2 set, two writes fail
    // and the third goes through.
    --failures;
    return IoStatus::failed(IoStep::kWrite, ENOSPC);
  }
  return real_->writeFileDurably(p, bytes);
}
IoStatus FullDiskOps::renameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  return real_->renameFile(a, b);
}
IoStatus FullDiskOps::removeFile(const std::filesystem::path& p) { return real_->removeFile(p); }
IoStatus FullDiskOps::syncDirectory(const std::filesystem::path& d) {
  return real_->syncDirectory(d);
}

}  // namespace blax::testing
