#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <array>
#include <functional>

namespace blax {
namespace {

// Terminal descriptions may ask for padding ("$<5>"): delays for terminals of another
// age, written out by the terminfo library's output routine rather than sent as text. A
// pseudo-terminal needs none, so they are dropped.
std::string withoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

const char* capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return nullptr;
  return s;
}

std::string plain(const char* name) {
  const char* s = capability(name);
  return s ? withoutPadding(s) : "";
}

std::string withParameters(const char* name, int a, int b = 0) {
  const char* s = capability(name);
  if (s == nullptr) return "";
  const char* out = tiparm(s, a, b);
  return out ? withoutPadding(out) : "";
}

}  // namespace

std::vector<std::string> terminalTypesFor(std::string_view term) {
  if (term.empty() || term == "dumb") return {};
  static constexpr std::array<std::string_view, 6> kColourful = {"256",   "direct", "truecolor",
                                                                 "24bit", "kitty",  "ghostty"};
  static constexpr std::array<std::string_view, 8> kModern = {
      "foot", "wezterm", "alacritty", "contour", "rio", "vte", "konsole", "iterm"};
  bool colourful = false;
  for (std::string_view part : kColourful) colourful = colourful || term.find(part) != term.npos;
  for (std::string_view name : kModern) colourful = colourful || term.starts_with(name);
  std::vector<std::string> types{std::string(term)};
  for (std::string_view fallback : {"xterm-256color", "xterm", "vt100"}) {
    if (fallback == "xterm-256color" && !colourful) continue;
    if (fallback != term) types.emplace_back(fallback);
  }
  return types;
}

bool terminalTypeKnown(const std::string& name) {
  int error = 0;
  if (setupterm(name.c_str(), STDOUT_FILENO, &error) != OK) return false;
  // A description without cursor movement cannot show a screen.
  const bool usable = capability("cup") != nullptr;
  del_curterm(cur_term);
  return usable;
}

std::string terminalRestoreSequence() {
  // A signal may come in the middle of an escape sequence or of a picture's data: the
  // string terminator ends either, so that what follows is read as the commands it is.
  std::string out = "\x1b\\";
  for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) out += plain(name);
  return out;
}

TerminalCodes terminalCodes() {
  TerminalCodes c;
  c.moveTo = [](int row, int column) { return withParameters("cup", row, column); };
  auto counted = [](const char* name) -> std::function<std::string(int)> {
    if (capability(name) == nullptr) return nullptr;
    return [name](int n) { return withParameters(name, n); };
  };
  c.column = counted("hpa");
  c.row = counted("vpa");
  c.right = counted("cuf");
  c.left = counted("cub");
  c.up = counted("cuu");
  c.down = counted("cud");
  c.right1 = plain("cuf1");
  c.left1 = plain("cub1");
  c.up1 = plain("cuu1");
  c.down1 = plain("cud1");
  c.carriageReturn = plain("cr");
  c.erase = counted("ech");
  c.eraseLine = plain("el");
  c.clear = plain("clear");
  if (c.clear.empty()) c.clear = withParameters("cup", 0, 0) + plain("ed");
  c.eraseInColour = tigetflag("bce") > 0;
  c.foreground = [](int colour) { return withParameters("setaf", colour); };
  c.background = [](int colour) { return withParameters("setab", colour); };
  c.reset = plain("sgr0");
  c.bold = plain("bold");
  c.blink = plain("blink");
  c.reverse = plain("rev");
  c.underline = plain("smul");
  return c;
}

}  // namespace blax
