/*
 * Finds out which picture formats a terminal can show by writing two queries and sorting the
 * replies from keys typed meanwhile. askTerminal() sends the bytes and passes whatever it reads to
 * a TerminalReplyParser, which collects keys in one string and hands finished escape sequences to
 * handleSequence(). The graphics query goes out first because the device attributes reply ends the
 * wait.
 */
#include "platform/terminal/terminal_query.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace blax {
namespace {

constexpr char kEsc = '\x1b';

// A kitty graphics query for a 1 x 1 picture (id 31), which a kitty terminal answers with
// "OK"; then DA1.
constexpr std::string_view kQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

std::string_view terminalQuery() { return kQuery; }

// A sequence may be split across calls, so the unfinished part stays in pending_. Its second byte
// decides how it ends. Bytes from 0x80 up outside a sequence are dropped.
void TerminalReplyParser::feed(std::string_view bytes) {
  for (char c : bytes) {
    if (pending_.empty()) {
      if (c == kEsc)
        pending_ = c;
      else if (static_cast<unsigned char>(c) < 0x80)
        typed_ += c;
      continue;
    }
    if (pending_.size() == 1) {
      if (c == kEsc) {  // the first Esc stood alone: the Esc key
        typed_ += kEsc;
        continue;
      }
      pending_ += c;
      if (c != '[' && c != '_' && c != 'P' && c != ']' && c != 'O') pending_.clear();  // Alt+key
      continue;
    }
    pending_ += c;
    const char kind = pending_[1];
    bool done = false;
    if (kind == '[')
      done = isFinalByte(c) && pending_.size() > 2;
    else if (kind == 'O')
      done = true;
    else  // a string: ends with ST (or BEL, for OSC)
      done = (c == '\\' && pending_[pending_.size() - 2] == kEsc) || (kind == ']' && c == '\a');
    if (done) {
      handleSequence(pending_);
      pending_.clear();
    }
  }
}

void TerminalReplyParser::handleSequence(std::string_view s) {
  if (s.starts_with("\x1b[?") && s.ends_with("c")) {
    answers_.answered = true;
    // For "\x1b[?62;4;22c" this leaves "62;4;22". Parameters are compared whole, so 64 or 14 does
    // not count as 4.
    std::string_view params = s.substr(3, s.size() - 4);
    while (!params.empty()) {
      const std::size_t semicolon = params.find(';');
      if (params.substr(0, semicolon) == "4") answers_.sixel = true;
      if (semicolon == std::string_view::npos) break;
      params.remove_prefix(semicolon + 1);
    }
  } else if (s.starts_with("\x1b_G")) {
    const std::string_view body = s.substr(3);
    if (body.starts_with("i=31;") && body.substr(5).starts_with("OK")) answers_.kitty = true;
  }
}

// An Esc still waiting for its next byte counts as the Esc key; a longer unfinished sequence is
// left out.
std::string TerminalReplyParser::typed() const {
  return pending_ == std::string(1, kEsc) ? typed_ + kEsc : typed_;
}

// If writing fails, the result is empty and `typed` is left untouched. After a timeout, whatever
// was learnt so far is still returned.
TerminalAnswers askTerminal(int inFd, int outFd, int timeoutMs, std::string& typed) {
  TerminalReplyParser parser;
  std::string_view query = terminalQuery();
  while (!query.empty()) {
    const ssize_t n = ::write(outFd, query.data(), query.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    query.remove_prefix(static_cast<std::size_t>(n));
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!parser.complete()) {
    // Rounded up, so that a last fraction of a millisecond still gets a poll. The deadline is
    // fixed, so interruptions and typed keys do not prolong the wait.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd fd{inFd, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(inFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    parser.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  typed = parser.typed();
  return parser.answers();
}

}  // namespace blax
