#pragma once
// Asking the terminal what it can show: the kitty graphics query, then Primary Device
// Attributes, which practically every terminal answers; its answer ends the wait, and a 4
// among its attributes means sixel graphics.

#include <string>
#include <string_view>

#include "platform/terminal/graphics_view.h"

namespace blax {

// The bytes to send.
std::string_view terminalQuery();

// Takes the terminal's input as it comes and separates the answers from keys typed
// meanwhile.
class TerminalReplyParser {
 public:
  void feed(std::string_view bytes);
  // The device attributes have been answered: nothing more is to come.
  bool complete() const { return answers_.answered; }
  const TerminalAnswers& answers() const { return answers_; }
  // Keys typed before the answer came: plain characters and a lone Esc (key sequences such
  // as arrows cannot be told apart from answers without ncurses, and are dropped).
  std::string typed() const;

 private:
  void handleSequence(std::string_view sequence);

  std::string pending_;  // an escape sequence not yet complete
  std::string typed_;
  TerminalAnswers answers_;
};

// Sends the query on `outFd` and reads `inFd` (already in raw mode, no echo) until the
// answer or `timeoutMs`; `typed` receives what the user typed meanwhile.
TerminalAnswers askTerminal(int inFd, int outFd, int timeoutMs, std::string& typed);

}  // namespace blax
