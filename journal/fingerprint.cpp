/*
 * Hashes bytes with Nettle's SHA-256 and spells the digest in hexadecimal; a factor table is
 * hashed in its encoded form.
 */
#include "journal/fingerprint.h"

#include <nettle/sha2.h>

#include <array>

namespace blax {

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), bytes.data());
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&ctx, digest.size(), digest.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t b : digest) {
    // High half first: 0x3f gives '3', then 'f'.
    hex += kHex[b >> 4];
    hex += kHex[b & 0xf];
  }
  return hex;
}

std::string factorFingerprint(const FactorTable& factors) {
  const auto bytes = factors.encode();
  return sha256Hex(bytes);
}

}  // namespace blax
