// The printed status report: the printer dialog, then the page sent to port 1 with a
// plain-text copy beside it.

#include <cerrno>
#include <cstring>
#include <string>

#include "console/kit.h"
#include "console/session_view.h"
#include "platform/clock.h"
#include "platform/printer.h"
#include "platform/printer_host.h"
#include "platform/scan_codes.h"
#include "records/market_state.h"
#include "reports/report_line.h"
#include "reports/reports.h"
#include "reports/status_page.h"

namespace blax {

namespace {

constexpr std::uint8_t kChoiceAttribute = 0x03;
constexpr std::uint8_t kAssumedAttribute = 0x78;
constexpr const char* kCheckPrinter = " Please check printer ... ";
constexpr std::size_t kReasonWidth = 60;  // from column 20 to the screen's edge

// A print file that cannot be written is named with its reason; any other printer that
// cannot print is the printer's to check.
std::string printerTrouble(PrinterPorts& printer) {
  // Asked first, because a print file that failed has its own reason; an empty answer falls back
  // to the fixed message.
  std::string trouble = printer.trouble();
  return trouble.empty() ? kCheckPrinter : trouble;
}

// One port with the selected bit set is enough, and the other status bits are ignored.
bool anyPortOnLine(PrinterPorts& printer) {
  for (int port = 1; port <= 3; ++port) {
    if ((printer.status(port) & printer_status::kSelected) != 0) return true;
  }
  return false;
}

void printPage(Kit& kit, const SessionView& session, const MarketState& market,
               PrinterPorts& printer, PrinterFamily family, const std::string& workingDirectory) {
  const int store = session.currentStore;
  // Read once, so that the hour and minute on the page belong to the same moment.
  const DateTime now = kit.pc().clock.now();
  const StatusPage page = buildStatusPage(family, session, market, store, now.hour, now.minute);

  // The result is held until line-printer and copy are both dealt with: a failed print still
  // leaves the text copy, and its message comes last.
  const bool printed = printer.write(page.bytes);

  const std::string name = statusCopyFileName(session.areaLetter, store, session.currentPeriod);
  // With an area letter outside A..Z there is no name, so no copy is written and nothing is said
  // about one.
  if (!name.empty()) {
    // Without the dot an empty directory would give "/REPORT-..." and put the copy in the root.
    const std::string dir = workingDirectory.empty() ? "." : workingDirectory;
    if (writePrintCopy(dir + "/" + name, page.text)) {
      kit.write(20, 16, kNormalAttribute, "Text copy of the report: " + name);
    } else {
      // The reason on a line of its own, its number first, so that neither is cut off.
      const std::string reason = "error " + std::to_string(errno) + ", " + std::strerror(errno);
      // The reason is built before this write, since screen output may change errno.
      kit.write(20, 16, kNormalAttribute, "The text copy " + name + " could not be written:");
      kit.write(20, 17, kNormalAttribute, reason.substr(0, kReasonWidth));
    }
  }
  if (!printed) kit.showMessage(printerTrouble(printer), true);
}

}  // namespace

ScreenExit printStatusReport(Kit& kit, const SessionView& session, const MarketState& market,
                             PrinterPorts& printer, const std::string& workingDirectory) {
  // Leaves before beginReport, so there is no report screen to end.
  if (session.currentStore < 1 || session.currentStore > 4) return ScreenExit::kBack;
  beginReport(kit, session, " PRINTED REPORT ");

  kit.write(7, 6, kChoiceAttribute, "The default is an EPSON FX or LQ compatible printer.");
  kit.write(7, 7, kChoiceAttribute,
            "Press < D > if you wish to use an HP DeskJet compatible printer.");
  kit.write(7, 8, kChoiceAttribute, "press any other key to go with the default ......");

  // The scan code names the key and not the character, so d and D choose alike; one key press
  // settles the family.
  const PrinterFamily family =
      kit.readKey().scan == scan::kD ? PrinterFamily::kHpDeskJet : PrinterFamily::kEpson;
  kit.write(20, 10, kAssumedAttribute,
            family == PrinterFamily::kHpDeskJet ? " HP DeskJet compatibility assumed ... "
                                                : " EPSON FX or LQ compatibility assumed ... ");

  kit.write(20, 12, kNormalAttribute, "Ready Printer for Output and Align Paper ...");
  ReportLine(kit, 7, 14)
      .text("PRESS ")
      .attr(kit.reportAttributeA)
      .text(" ENTER ")
      .attr(kNormalAttribute)
      .text(" WHEN READY, ELSE PRESS ")
      .attr(kit.reportAttributeA)
      .text(" END ")
      .attr(kNormalAttribute)
      .text(" TO RETURN TO MAIN MENU ");

  for (;;) {
    const std::uint8_t key = kit.readKey().scan;
    // Asked again after each key, so a printer switched on while the dialog waits is noticed at
    // the next ENTER. Other keys just go round the loop.
    const bool ready = anyPortOnLine(printer);
    if (key == scan::kEnd) break;
    if (key == scan::kEnter) {
      if (ready) {
        printPage(kit, session, market, printer, family, workingDirectory);
        // Leaves even when the page failed, since printPage has already shown the trouble; only a
        // printer that is not ready keeps the dialog open.
        break;
      }
      kit.showMessage(printerTrouble(printer), true);
    }
  }

  return endReport(kit);
}

}  // namespace blax
