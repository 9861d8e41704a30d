/*
 * Lays out a help page row by row, then adds the shared legend. The modal entry point saves the
 * screen, draws, waits for End or Esc and restores what it saved; drawing alone leaves the page in
 * place.
 */
#include "reports/help.h"

#include <string>

#include "console/kit.h"
#include "console/session_view.h"
#include "platform/scan_codes.h"

namespace blax {

namespace {

constexpr std::uint8_t kHeading = 0x0E;
constexpr std::uint8_t kText = 0x07;
constexpr std::uint8_t kKeyCap = 0x5E;  // the main screen's key caps
constexpr std::uint8_t kTerm = 0x0B;

void drawLegend(Kit& kit) {
  kit.putCells(static_cast<std::uint16_t>(0x74 << 8 | ' '), 1, 25, 79);
  kit.write(1, 25, 0x74, " PRESS       or       to RETURN to the screen you came from.");
  kit.write(8, 25, 0x4F, kEndLabel);
  kit.write(17, 25, 0x4F, kEscLabel);
}

}  // namespace

void drawHelpPage(Kit& kit, const SessionView& session, const HelpPage& page) {
  kit.reportTitle = " HELP ";
  kit.drawReportHeader(session, page.marketHeader);
  int y = kHelpFirstRow;
  for (const HelpLine& line : page.lines) {
    // Lines past row 23 are dropped silently, so a page holds at most 21.
    if (y > kHelpLastRow) break;
    // A term width of 8 puts the text at 3 + 8 + 1 = column 12, leaving a blank even after a
    // full-width term.
    const int textColumn = kHelpTermColumn + page.termWidth + 1;
    switch (line.kind) {
      case HelpLine::Kind::kHeading:
        kit.write(2, y, kHeading, line.text);
        break;
      case HelpLine::Kind::kText:
        kit.write(kHelpTermColumn, y, kText, line.text);
        break;
      case HelpLine::Kind::kKey:
      case HelpLine::Kind::kTerm:
        if (!line.term.empty()) {
          kit.write(kHelpTermColumn, y, line.kind == HelpLine::Kind::kKey ? kKeyCap : kTerm,
                    line.term);
        }
        kit.write(textColumn, y, kText, line.text);
        break;
    }
    ++y;
  }
  drawLegend(kit);
  kit.setTextAttribute(kText);
}

void showHelp(Kit& kit, const SessionView& session, const HelpPage& page) {
  // The snapshot must precede the drawing, which also changes the report title and text attribute.
  const ScreenSnapshot before = kit.saveScreen();
  drawHelpPage(kit, session, page);
  for (;;) {
    const std::uint8_t key = kit.readKey().scan;
    if (key == scan::kEnd || key == scan::kEsc) break;
  }
  kit.restoreScreen(before);
}

}  // namespace blax
