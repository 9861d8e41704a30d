#pragma once
// The factor table the build encodes into BIFACTRS.DAT, read back from the build tree, for the
// benchmarks (each defines BLAX_BINARY_DIR).

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "records/records.h"

namespace blax::bench {

inline FactorTable shippedFactors() {
  std::ifstream in(std::string(BLAX_BINARY_DIR) + "/data/BIFACTRS.DAT", std::ios::binary);
  std::array<std::uint8_t, FactorTable::kSize> bytes{};
  in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  return FactorTable::decode(bytes);
}

}  // namespace blax::bench
