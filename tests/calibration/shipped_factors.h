#pragma once
// The factor table the build encodes into BIFACTRS.DAT, read back from the build tree.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "records/records.h"

namespace blax::testing {

inline FactorTable shippedFactors() {
  const std::string path = std::string(BLAX_BINARY_DIR) + "/data/BIFACTRS.DAT";
  std::ifstream in(path, std::ios::binary);
  std::array<std::uint8_t, FactorTable::kSize> bytes{};
  in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(bytes.size())) << path;
  return FactorTable::decode(bytes);
}

}  // namespace blax::testing
