/*
 * Runs a program without a display by turning script text into steps that the program's own
 * waiting consumes. When Keyboard finds its buffer empty it calls the event pump here, which hands
 * over script steps up to the next key and pushes that key into the same buffer. Time moves only
 * through advance, which keeps the virtual clock, the elapsed total and the timer's ticks in step.
 */
#include "platform/headless.h"

#include <cerrno>
#include <charconv>

#include "platform/cp437.h"
#include "platform/scan_codes.h"

namespace blax {
namespace {

// Polls with nothing left to hand over before a busy-waiting program is taken to be stuck.
constexpr std::uint64_t kIdlePollLimit = 1'000'000;

// Whatever follows the digits is the unit, so "1.5s" fails with the unit ".5s" and a bare number
// fails with an empty one. Ticks become milliseconds by rounding up: 1t gives 55 and 18t gives
// 989.
std::int64_t parseWait(std::string_view token, std::string_view amount) {
  std::int64_t n = 0;
  auto [p, ec] = std::from_chars(amount.data(), amount.data() + amount.size(), n);
  const std::string_view unit(p, static_cast<std::size_t>(amount.data() + amount.size() - p));
  if (ec != std::errc() || n < 0)
    throw BadKeyScript("bad wait in key script: " + std::string(token));
  if (unit == "ms") return n;
  if (unit == "s") return n * 1000;
  // n tick lengths, rounded up to whole milliseconds (n ticks pass, or n + 1 when the wait
  // starts just before a tick).
  if (unit == "t") return (n * 65536000 + 1193181) / 1193182;
  throw BadKeyScript("bad wait unit in key script: " + std::string(token));
}

}  // namespace

bool RecordingPrinters::write(std::span<const std::uint8_t> data) {
  if (failWrites) {
    errno = EIO;
    return false;
  }
  bytes.insert(bytes.end(), data.begin(), data.end());
  return true;
}

std::vector<ScriptItem> parseKeyScript(std::string_view script) {
  std::vector<ScriptItem> items;
  std::size_t i = 0;
  while (i < script.size()) {
    const char c = script[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    // A quote followed by a blank (or the end) is the quote key itself.
    const bool quoteKey = i + 1 >= script.size() || script[i + 1] == ' ' || script[i + 1] == '\t';
    // Quoted text is taken before the split at blanks, so blanks inside it become keys too.
    if ((c == '"' || c == '\'') && !quoteKey) {
      const std::size_t end = script.find(c, i + 1);
      if (end == std::string_view::npos)
        throw BadKeyScript("unterminated text in key script: " + std::string(script.substr(i)));
      for (KeyStroke k : keysForText(script.substr(i + 1, end - i - 1)))
        items.push_back({ScriptItem::Kind::kKey, k, 0, 0});
      i = end + 1;
      continue;
    }
    std::size_t end = i;
    while (end < script.size() && script[end] != ' ' && script[end] != '\t' &&
           script[end] != '\n' && script[end] != '\r')
      ++end;
    const std::string_view token = script.substr(i, end - i);
    i = end;
    if (token.size() > 5 && token.substr(0, 5) == "Wait:") {
      items.push_back({ScriptItem::Kind::kWait, {}, parseWait(token, token.substr(5)), 0});
    } else if (token.size() > 6 && token.substr(0, 6) == "Shift:") {
      unsigned v = 0;
      const std::string_view hex = token.substr(6);
      auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
      // The digits must reach the end of the token and fit one byte before the cast: 60 gives
      // 0x60, while 6G and 100 are refused.
      if (ec != std::errc() || p != hex.data() + hex.size() || v > 0xFF)
        throw BadKeyScript("bad shift state in key script: " + std::string(token));
      items.push_back({ScriptItem::Kind::kShift, {}, 0, static_cast<std::uint8_t>(v)});
    } else if (auto k = namedKey(token)) {
      items.push_back({ScriptItem::Kind::kKey, *k, 0, 0});
    } else {
      throw BadKeyScript("unknown key in key script: " + std::string(token));
    }
  }
  return items;
}

// pc_ holds references to the members beside it and to this object as event pump, which is why the
// class cannot be copied.
HeadlessPc::HeadlessPc(std::string_view script, const DateTime& start)
    : clock_(start),
      pc_{screen_, keyboard_, timer_, clock_, speaker_, printers_, random_, vga_, *this},
      script_(parseKeyScript(script)) {}

void HeadlessPc::addKeys(std::string_view script) {
  // Parsed in full before the insert, so a malformed token leaves the script as it was.
  auto more = parseKeyScript(script);
  script_.insert(script_.end(), more.begin(), more.end());
}

void HeadlessPc::addKey(KeyStroke k) { script_.push_back({ScriptItem::Kind::kKey, k, 0, 0}); }

void HeadlessPc::typeText(std::string_view text) {
  for (KeyStroke k : keysForText(text)) addKey(k);
}

void HeadlessPc::advance(std::int64_t ms) {
  if (ms <= 0) return;
  // Ticks are the difference between two running totals, so the remainder of a short step counts
  // towards a later tick instead of being lost.
  const std::uint64_t before = Timer::ticksIn(static_cast<std::uint64_t>(elapsedMs_));
  elapsedMs_ += ms;
  clock_.advance(ms);
  const std::uint64_t after = Timer::ticksIn(static_cast<std::uint64_t>(elapsedMs_));
  for (std::uint64_t t = before; t < after; ++t) timer_.tick();
}

// Waits and shift changes take effect on the way to a key and do not end the call: "Wait:2s
// Shift:60 a" is used up in one go. Trailing ones are still applied when the result is false.
bool HeadlessPc::feedOne() {
  while (next_ < script_.size()) {
    const ScriptItem item = script_[next_++];
    switch (item.kind) {
      case ScriptItem::Kind::kWait:
        advance(item.waitMs);
        break;
      case ScriptItem::Kind::kShift:
        keyboard_.setShiftState(item.shiftState);
        break;
      case ScriptItem::Kind::kKey:
        advance(keyGapMs_);
        keyboard_.push(item.key);
        return true;
    }
  }
  return false;
}

void HeadlessPc::waitForEvents() {
  ++presents_;
  // Keys already in the buffer are read first, and the script does not move on.
  if (keyboard_.pending() > 0) return;
  if (!feedOne()) throw ScriptExhausted();
}

void HeadlessPc::pollEvents() {
  ++presents_;
  if (keyboard_.pending() > 0) return;
  if (feedOne()) {
    idlePolls_ = 0;
    return;
  }
  // A program polling in a loop sees time pass, one tick per poll.
  advance(55);
  if (++idlePolls_ > kIdlePollLimit) throw ScriptExhausted();
}

void HeadlessPc::delay(int ms) {
  ++presents_;
  advance(ms);
}

// Runs on into the following rows and stops at the last cell, so the result can be shorter than
// length.
std::string HeadlessPc::text(int x, int y, int length) const {
  std::string s;
  const int start = TextScreen::indexOf(x, y);
  for (int i = start; i < start + length && i < TextScreen::kCells; ++i)
    if (i >= 0) s += static_cast<char>(screen_.cell(i) & 0xFF);
  return s;
}

std::string HeadlessPc::rowUtf8(int y) const { return cp437ToUtf8(row(y)); }

}  // namespace blax
