// Any bytes as the terminal's answer to the start-up query, cut into reads anywhere: no
// crash, the same result however the reads fall, and only keys a user can type come out.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/terminal/terminal_query.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace blax;
  if (size < 1) return 0;
  // The first byte sets where the reads are cut: every (step)th byte.
  const std::size_t step = data[0] % 16 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  TerminalReplyParser whole;
  whole.feed(bytes);
  TerminalReplyParser pieces;
  for (std::size_t at = 0; at < bytes.size(); at += step) pieces.feed(bytes.substr(at, step));

  if (whole.complete() != pieces.complete()) std::abort();
  if (whole.answers().kitty != pieces.answers().kitty) std::abort();
  if (whole.answers().sixel != pieces.answers().sixel) std::abort();
  const std::string typed = whole.typed();
  if (typed != pieces.typed()) std::abort();
  // Keys come out as typed: nothing past ASCII, never more than came in.
  if (typed.size() > bytes.size()) std::abort();
  for (char c : typed)
    if (static_cast<unsigned char>(c) >= 0x80) std::abort();
  // Sixel or kitty is only ever read from an answer, which needs an Esc.
  if ((whole.complete() || whole.answers().kitty) && bytes.find('\x1b') == bytes.npos) std::abort();
  return 0;
}
