#pragma once
// The fingerprint of a factor table: SHA-256 over its 978 bytes as the factor file holds
// them, written as 64 lower-case hexadecimal digits. Two tables give the same fingerprint
// only when every factor is the same to the last bit.

#include <cstdint>
#include <span>
#include <string>

#include "records/records.h"

namespace blax {

std::string sha256Hex(std::span<const std::uint8_t> bytes);
std::string factorFingerprint(const FactorTable& factors);

}  // namespace blax
