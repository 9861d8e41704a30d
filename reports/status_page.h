#pragma once
// The printed status report as bytes: one 132-column page for one store, in the control
// language of the chosen printer family, built apart from the code that sends it. The same
// page is also kept as plain text (control sequences removed) for the copy beside the print.

#include <cstdint>
#include <string>
#include <vector>

namespace blax {

struct MarketState;
struct SessionView;

enum class PrinterFamily { kEpson, kHpDeskJet };

// The seven control sequences a page uses.
struct PrinterCodes {
  std::string reset;
  std::string boldOn;
  std::string boldOff;
  std::string wideTitle;
  std::string bodyPitch;
  std::string bodySpacing;
  std::string pageEnd;
};

const PrinterCodes& printerCodes(PrinterFamily family);

struct StatusPage {
  std::vector<std::uint8_t> bytes;  // what goes to the printer
  std::string text;                 // the same lines without control sequences, '\n' ends
};

// The page for store `store` (1..4) of the market being played. The date is the start-up
// date kept in market.systemLog.logDate (YYMMDD); hour and minute are the time printing
// starts.
StatusPage buildStatusPage(PrinterFamily family, const SessionView& session,
                           const MarketState& market, int store, int hour, int minute);

// "REPORT-A-S1-P03.TXT": the name of the plain-text copy, made only of the area letter
// (A..Z) and numbers; empty when the area letter is not a capital letter.
std::string statusCopyFileName(char areaLetter, int store, int period);

}  // namespace blax
