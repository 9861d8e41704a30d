/*
 * Reads a factor table from a path and returns it only if it is complete and checkFactors raises
 * no refusal.
 */
#include "filebase/factor_file.h"

#include <fstream>
#include <span>
#include <vector>

#include "filebase/new_market.h"

namespace blax {

std::optional<FactorTable> readFactorFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be opened";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(FactorTable::kSize);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A short read means the file ends before the table does. Bytes beyond FactorTable::kSize are
  // not read, so a longer file is judged by its beginning alone.
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
    error =
        path + ": holds fewer than 163 factors (" + std::to_string(in.gcount()) + " of 978 bytes)";
    return std::nullopt;
  }
  const auto table = FactorTable::decode(
      std::span<const std::uint8_t, FactorTable::kSize>(bytes.data(), FactorTable::kSize));
  if (const auto refusal = checkFactors(table)) {
    error = path + ":" + *refusal;
    return std::nullopt;
  }
  return table;
}

}  // namespace blax
