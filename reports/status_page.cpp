/*
 * Builds the printed status page for one store in memory, as a byte stream with control codes for
 * the printer and a plain-text copy without them. buildStatusPage picks the code set for the
 * printer family and passes one PageWriter through four section functions, top to bottom, each
 * appending finished rows. Rows are laid out by counting characters: gaps and field widths add up
 * so that the vertical bars meet the plus signs of the separator lines, and changing one gap means
 * adjusting another in the same row. Nothing here talks to a printer or opens a file; the caller
 * gets both streams and can ask statusCopyFileName for a name.
 */
#include "reports/status_page.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/session_view.h"
#include "records/market_state.h"
#include "records/number_format.h"
#include "records/records.h"

namespace blax {

namespace {

// Kept apart from the letters that follow it because a hex escape takes in every hex digit after
// it: "\x1bE" would be read as one oversized character. As a std::string it also lets + join the
// sequences.
const std::string kEsc = "\x1b";

// The page as two parallel streams: the printer's bytes and the plain text.
class PageWriter {
 public:
  // Only a reference is kept, so the codes must outlive the writer. The sets returned by
  // printerCodes are static and do.
  explicit PageWriter(const PrinterCodes& codes) : codes_(codes) {}

  const PrinterCodes& codes() const { return codes_; }

  // Goes to the printer bytes alone and takes up no print column, so column counts ignore it and
  // the text copy stays free of control codes.
  PageWriter& code(const std::string& sequence) {
    bytes_.insert(bytes_.end(), sequence.begin(), sequence.end());
    return *this;
  }
  // Adds the same characters to both streams unfiltered, so text from the records has to pass
  // through printable first.
  PageWriter& text(std::string_view s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    text_.append(s);
    return *this;
  }
  // n must not be negative: it would turn into a huge unsigned length.
  PageWriter& blanks(int n) { return text(std::string(n, ' ')); }
  PageWriter& fixed(const Real6& v, int width, int decimals) {
    return text(formatFixed(v, width, decimals));
  }
  PageWriter& integer(std::int64_t n, int width) { return text(formatInteger(n, width)); }
  // The printer gets carriage return and line feed, the text copy a line feed alone.
  void endLine() {
    bytes_.push_back('\r');
    bytes_.push_back('\n');
    text_.push_back('\n');
  }

  // Moves both streams out, so it has to be the last call on the writer.
  StatusPage finish() { return {std::move(bytes_), std::move(text_)}; }

 private:
  const PrinterCodes& codes_;
  std::vector<std::uint8_t> bytes_;
  std::string text_;
};

// One blank, then 131 minus signs with plus signs at the given positions (0 = the blank),
// so position p falls in print column p + 1.
std::string separator(std::initializer_list<int> plusPositions) {
  std::string line(132, '-');
  line[0] = ' ';
  // Positions are not checked and must lie in 0..131. For {40, 83} the signs meet the bars of a
  // row made of 40 blanks, a bar, 42 blanks and a bar, since 40 + 1 + 42 = 83.
  for (int p : plusPositions) line[p] = '+';
  return line;
}

std::string monthName(int month) {
  static constexpr std::array<const char*, 12> kNames = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  // Also catches month 0, which header passes when the month characters are not digits.
  if (month < 1 || month > 12) return "???";
  return kNames[month - 1];
}

// Text taken from the records (names, the date) may hold any byte a damaged or foreign
// filebase put there: a control byte would steer the printer, and an escape sequence in the
// text copy the terminal that shows it. Every byte outside the printable ASCII range is
// printed as '?'.
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes from 0x80 up are negative where char is signed and fail the first test; where it is
    // unsigned they fail the second.
    if (c < ' ' || c > '~') c = '?';
  }
  return out;
}

// The manager's name at its kept width of 16 characters.
std::string keptName(const std::string& name) {
  std::string kept = printable(name.substr(0, 16));
  // Pads short names after the cut, so the result is exactly 16 characters and the table columns
  // after it stay in place.
  kept.resize(16, ' ');
  return kept;
}

// Text already at or over the width comes back whole, so a caller that needs a fixed width must
// cut it first.
std::string rightAligned(const std::string& s, int width) {
  if (static_cast<int>(s.size()) >= width) return s;
  return std::string(width - s.size(), ' ') + s;
}

void header(PageWriter& w, const SessionView& session, const MarketState& market, int store,
            int hour, int minute) {
  const PrinterCodes& c = w.codes();
  // logDate is YYMMDD, set from the system date when the program started.
  std::string date = printable(market.systemLog.logDate.text());
  date.resize(6, ' ');
  const std::string year = date.substr(0, 2);
  int month = 0;
  if (date[2] >= '0' && date[2] <= '9' && date[3] >= '0' && date[3] <= '9') {
    month = (date[2] - '0') * 10 + (date[3] - '0');
  }
  const std::string day = date.substr(4, 2);

  w.code(c.reset).text("   BLAX INC.").blanks(50).text("DATE  ").text(year).text("/");
  w.text(monthName(month)).text("/").text(day).endLine();

  // Not insert(0, "0"): g++ 12 at -O3 reports a false -Wrestrict there (GCC bug 105329).
  const std::string minutes =
      std::string(minute % 100 < 10 ? "0" : "").append(std::to_string(minute % 100));
  // The minute is kept to two digits, 7 becoming "07". The pieces before TIME add up to 62
  // characters, the same as those before DATE on the line above, so the two labels line up.
  w.code(c.boldOn).text(" MARKET AREA ").text(printable(std::string(1, session.areaLetter)));
  w.blanks(10).text("MANAGER    ");
  w.text(rightAligned(printable(session.managerName[store].substr(0, 16)), 16));
  w.blanks(11).code(c.boldOff).text("TIME      ").integer(hour, 2).text(":").text(minutes);
  w.endLine();

  w.code(c.boldOn).text(" STORE No. ").integer(store, 0).blanks(12).text("PERIOD    ");
  w.integer(session.currentPeriod, 2).endLine();

  w.code(c.boldOff).code(c.wideTitle).blanks(26).text("STATUS REPORT").endLine();
  // Sent only after the title line has ended, so the title keeps its wide type and the
  // 132-character rows below get the body pitch.
  w.code(c.bodyPitch).code(c.bodySpacing).endLine();
  w.endLine();
  w.text(separator({40, 83})).endLine();
}

// Prints three panels side by side, row by row: the decisions from dw, the balance sheet from sd,
// and the cash panel from both. Each row fills 40 characters before the first bar and 42 between
// the bars; the first margin row has 8 + 20 + 4 + 8 = 40. A number wider than its field pushes the
// rest of its row to the right. Department arrays are indexed from 1.
void decisionsBalanceAndCash(PageWriter& w, const StoreDetailRecord& sd, const DecisionRecord& dw,
                             const Real6& f111) {
  auto barLine = [&w] { w.blanks(40).text("|").blanks(42).text("|").endLine(); };
  barLine();
  w.text(" LAST DECISION INPUT").blanks(14).text("      | BALANCE SHEET").blanks(28);
  w.text("| CASH ...").endLine();
  barLine();

  w.blanks(8).text("MARGIN (%) DEPT 1   ").fixed(dw.marginPercent[1], 4, 1).blanks(8);
  w.text("| ASSETS").blanks(35).text("| TOTAL CASH AVAILABLE").blanks(13).fixed(sd.cash, 6, 0);
  w.endLine();

  w.blanks(19).text("DEPT 2   ").fixed(dw.marginPercent[2], 4, 1).blanks(8);
  w.text("|   CASH").blanks(18).fixed(sd.cash, 6, 0).blanks(11).text("|").endLine();

  w.blanks(19).text("DEPT 3   ").fixed(dw.marginPercent[3], 4, 1).blanks(8);
  w.text("|   INVENTORY").blanks(13).fixed(sd.totalInventory, 6, 0).blanks(11);
  // The cash panel repeats the orders of the left panel from the same dw fields, but starts higher
  // up, so one row shows different departments on its two sides.
  w.text("| GOODS ORDERED -- DEPT 1   ").fixed(dw.goodsOrdered[1], 6, 0).endLine();

  w.blanks(19).text("DEPT 4   ").fixed(dw.marginPercent[4], 4, 1).blanks(8);
  w.text("|   FIXTURES & EQUIPMENT  ").fixed(sd.fixturesEquipment, 6, 0).blanks(11);
  w.text("|").blanks(18).text("DEPT 2   ").fixed(dw.goodsOrdered[2], 6, 0).endLine();

  w.text(" GOODS ORDERED ($) DEPT 1 ").fixed(dw.goodsOrdered[1], 6, 0).blanks(8);
  w.text("|   ACCOUNTS RECEIVABLE   ").fixed(sd.accountsReceivable, 6, 0).blanks(11);
  w.text("|").blanks(18).text("DEPT 3   ").fixed(dw.goodsOrdered[3], 6, 0).endLine();

  w.blanks(19).text("DEPT 2 ").fixed(dw.goodsOrdered[2], 6, 0).blanks(8);
  // Totals end seven columns to the right of the single items, and the gap after them shrinks from
  // 11 to 4 to keep the bar at position 83.
  w.text("|   TOTAL ASSETS").blanks(17).fixed(sd.totalAssets, 6, 0).text("    |").blanks(18);
  w.text("DEPT 4   ").fixed(dw.goodsOrdered[4], 6, 0).endLine();

  w.blanks(19).text("DEPT 3 ").fixed(dw.goodsOrdered[3], 6, 0).blanks(8);
  w.text("|").blanks(42).text("|").endLine();

  w.blanks(19).text("DEPT 4 ").fixed(dw.goodsOrdered[4], 6, 0).blanks(8);
  w.text("| LIABILITIES").blanks(30).text("| OPERATING EXPENSES").endLine();

  w.text(" No. OF SALE ITEMS DEPT 1").blanks(6).integer(dw.saleItems[1], 1).blanks(8);
  w.text("|   ACCOUNTS PAYABLE").blanks(6).fixed(sd.accountsPayable, 6, 0).blanks(11);
  // Regular staff cost and overtime are added together here, while operatingStatement lists them
  // on separate rows.
  w.text("|    STAFF - DEPTS 1,3,4   ").fixed(sd.staffCostDepts134 + sd.overtimeDepts134, 6, 0);
  w.endLine();

  w.blanks(19).text("DEPT 2").blanks(6).integer(dw.saleItems[2], 1).blanks(8);
  w.text("|   NOTES PAYABLE").blanks(9).fixed(sd.notesPayable, 6, 0).blanks(11);
  w.text("|    STAFF - DEPT 2").blanks(8).fixed(sd.staffCostDept2 + sd.overtimeDept2, 6, 0);
  w.endLine();

  w.blanks(19).text("DEPT 3").blanks(6).integer(dw.saleItems[3], 1).blanks(8);
  w.text("|   FIXED LIABILITIES").blanks(5).fixed(sd.fixedLiabilities, 6, 0).blanks(11);
  w.text("|    ADVERTISING").blanks(11).fixed(sd.advertisingCost, 6, 0).endLine();

  w.blanks(19).text("DEPT 4").blanks(6).integer(dw.saleItems[4], 1).blanks(8);
  w.text("|   TOTAL LIABILITIES").blanks(12).fixed(sd.totalLiabilities, 6, 0).blanks(4);
  w.text("|    PROMOTIONS").blanks(12).fixed(sd.promotionsCost, 6, 0).endLine();

  w.blanks(10).text("ADVERTISING ($) ").fixed(dw.advertising, 6, 0).blanks(8);
  w.text("|").blanks(42).text("|    INTEREST PAYMENTS").blanks(5).fixed(sd.interestPaid, 6, 0);
  w.endLine();

  w.text(" PROMOTIONS AS % OF SALES   ").fixed(dw.promotionsPercent, 4, 1).blanks(8);
  w.text("| NET WORTH").blanks(22).fixed(sd.netWorth, 6, 0).blanks(4);
  w.text("|    FIXED COSTS").blanks(11).fixed(sd.fixedCosts, 6, 0).endLine();

  w.text("   STAFFING CHANGE DEPT 2").blanks(4).integer(dw.staffChangeDept2, 3).blanks(8);
  w.text("|").blanks(42).text("|    OTHER VARIABLE COSTS  ").fixed(sd.otherExpenses, 6, 0);
  w.endLine();

  w.blanks(14).text("DEPTS 1,3,4").blanks(4).integer(dw.staffChangeDepts134, 3).blanks(8);
  w.text("|").blanks(42).text("|").endLine();

  w.blanks(15).text("BORROW ($) ").fixed(dw.borrow, 6, 0).blanks(8).text("|").blanks(42);
  // f111 is market.factors[111], handed in by buildStatusPage. It is added for the printed figure
  // only, so that figure differs from the stored outlay by this amount.
  w.text("| TOTAL CASH OUTLAY").blanks(16).fixed(sd.totalCashOutlay + f111, 6, 0).endLine();

  w.blanks(11).text("REPAY LOAN ($) ").fixed(dw.repayLoan, 6, 0).blanks(8).text("|").blanks(42);
  w.text("| EMERGENCY LOAN OUTSTANDING").blanks(7).fixed(sd.emergencyLoan, 6, 0).endLine();

  w.text(separator({40, 83})).endLine();
}

void operatingStatement(PageWriter& w, const StoreDetailRecord& sd, const DecisionRecord& dw) {
  w.endLine();
  w.blanks(18).text("TOTAL").blanks(6).text("%");
  for (int d = 1; d <= 4; ++d) w.blanks(9).text("DEPT ").integer(d, 0).blanks(6).text("%");
  w.endLine();
  w.endLine();

  // The total's percentage is fixed text, not a calculation, so it reads 100.0 even when sales are
  // zero.
  w.text(" SALES").blanks(11).fixed(sd.totalSales, 6, 0).text("   100.0");
  for (int d = 1; d <= 4; ++d) {
    w.blanks(8).fixed(sd.deptSales[d], 6, 0).text("   ").fixed(sd.deptSalesPercent[d], 5, 1);
  }
  w.endLine();

  w.text(" COST OF GOODS   ").fixed(sd.totalCostOfGoods, 6, 0).text("   ");
  w.fixed(sd.costOfGoodsPercent, 5, 1).blanks(8).fixed(sd.deptCostOfGoods[1], 6, 0);
  // Each department takes 22 columns. Costs have no percentage per department, so the gap of 16
  // covers the 8 unused columns as well as the usual 8 blanks.
  for (int d = 2; d <= 4; ++d) w.blanks(16).fixed(sd.deptCostOfGoods[d], 6, 0);
  w.endLine();

  w.text(" GROSS MARGIN    ").fixed(sd.grossMargin, 6, 0).text("   ");
  w.fixed(sd.grossMarginPercent, 5, 1);
  for (int d = 1; d <= 4; ++d) {
    w.blanks(8).fixed(sd.deptGrossMargin[d], 6, 0).text("   ");
    w.fixed(sd.deptGrossMarginPercent[d], 5, 1);
  }
  w.endLine();

  // The store's overall share is held as a fraction and scaled here, 0.25 printing as 25.0; the
  // department shares are printed as stored.
  w.text(" MARKET SHARE").blanks(13).fixed(sd.marketShare * 100, 5, 1);
  for (int d = 1; d <= 4; ++d) w.blanks(17).fixed(sd.deptMarketSharePercent[d], 5, 1);
  w.endLine();

  w.text(" SALES ITEMS").blanks(40).integer(dw.saleItems[1], 1);
  for (int d = 2; d <= 4; ++d) w.blanks(21).integer(dw.saleItems[d], 1);
  w.endLine();
  w.endLine();

  w.blanks(10).text("CONTROLLABLE EXPENSES - DEPT 1,3,4 STAFF").blanks(5).text("(");
  w.integer(sd.staffDepts134, 2).text(")  ").fixed(sd.staffCostDepts134, 6, 0).text("    ");
  w.fixed(sd.staffCostDepts134Percent, 4, 1).text("  <=== % OF SALES").endLine();

  // Label and gap together must make 29 characters, so that every cost starts after 61: "-
  // ADVERTISING" has 13 and takes a gap of 16. The row is left open because some callers add more
  // to it before ending the line.
  auto expense = [&w](std::string_view label, int gap, const Real6& cost, const Real6& pct) {
    w.blanks(32).text(label).blanks(gap).fixed(cost, 6, 0).text("    ").fixed(pct, 4, 1);
  };
  expense("- DEPT 1,3,4 OVERTIME", 8, sd.overtimeDepts134, sd.overtimeDepts134Percent);
  w.endLine();

  w.blanks(32).text("- DEPT 2 STAFF").blanks(9).text("(").integer(sd.staffDept2, 2);
  w.text(")  ").fixed(sd.staffCostDept2, 6, 0).text("    ").fixed(sd.staffCostDept2Percent, 4, 1);
  w.endLine();

  expense("- DEPT 2 OVERTIME", 12, sd.overtimeDept2, sd.overtimeDept2Percent);
  w.endLine();
  expense("- ADVERTISING", 16, sd.advertisingCost, sd.advertisingPercent);
  w.endLine();
  expense("- PROMOTIONS", 17, sd.promotionsCost, sd.promotionsPercentOfSales);
  w.endLine();
  expense("- INTEREST PAID", 14, sd.interestPaid, sd.interestPercent);
  w.blanks(40).text("% OF SALES").endLine();
  expense("- OTHER EXPENSES", 13, sd.otherExpenses, sd.otherExpensesPercent);
  w.endLine();

  // Sums the percentages of the eight cost rows above, while the amount beside it is total
  // expenses less fixed costs. A new cost row has to be added to this sum too, or the two figures
  // stop matching.
  const Real6 controllablePercent = sd.staffCostDepts134Percent + sd.overtimeDepts134Percent +
                                    sd.staffCostDept2Percent + sd.overtimeDept2Percent +
                                    sd.advertisingPercent + sd.promotionsPercentOfSales +
                                    sd.interestPercent + sd.otherExpensesPercent;
  expense("- T O T A L", 18, sd.totalExpenses - sd.fixedCosts, controllablePercent);
  w.blanks(8).text("NET MARGIN").blanks(14).fixed(sd.netOperatingMargin, 6, 0).text("    ");
  w.fixed(sd.netOperatingMarginPercent, 4, 1).endLine();

  w.blanks(10).text("NON CONTROLLABLE EXPENSES").blanks(26).fixed(sd.fixedCosts, 6, 0);
  w.text("    ").fixed(sd.fixedCostsPercent, 4, 1).blanks(8).text("OTHER INCOME").blanks(12);
  w.fixed(sd.otherIncome, 6, 0).text("    ").fixed(sd.otherIncomePercent, 4, 1).endLine();

  w.blanks(10).text("TOTAL EXPENSES  . . . . . . . . . . . . . .").blanks(8);
  w.fixed(sd.totalExpenses, 6, 0).text("    ").fixed(sd.totalExpensesPercent, 4, 1).blanks(8);
  w.text("TOTAL NET PROFIT").blanks(8).fixed(sd.netProfit, 6, 0).text("    ");
  w.fixed(sd.netProfitPercent, 4, 1).endLine();

  w.text(separator({92})).endLine();
}

// Takes the figures of every listed store from one history record, not from the store detail
// records used above. The bar at position 92 closes the table and leaves the space to its right
// for notes.
void competition(PageWriter& w, const SessionView& session, const HistoryRecord& h) {
  w.blanks(92).text("| NOTES").endLine();
  w.text("COMPETITION").blanks(81).text("|").endLine();
  w.blanks(32).text("NET").blanks(24).text("NET").blanks(10).text("GROSS").blanks(7);
  w.text("% SHARE |").endLine();
  w.text(" STORE No.  MANAGER").blanks(11).text("PROFIT").blanks(8).text("SALES").blanks(9);
  w.text("WORTH").blanks(8).text("MARGIN").blanks(7).text("OF SALES|").endLine();
  w.blanks(92).text("|").endLine();

  // Keeps the array indexes within 1..4 and prints at least two rows, even for a smaller store
  // count. With fewer than four stores the page is simply shorter; no blank rows make up for them.
  const int stores = std::clamp<int>(session.storeCount, 2, 4);
  for (int t = 1; t <= stores; ++t) {
    w.blanks(4).integer(t, 0).blanks(5).text(keptName(session.managerName[t])).blanks(4);
    w.fixed(h.storeNetProfit[t], 6, 0).blanks(7).fixed(h.storeSales[t], 6, 0).blanks(8);
    w.fixed(h.storeNetWorth[t], 6, 0).blanks(8).fixed(h.storeGrossMargin[t], 6, 0).blanks(8);
    w.fixed(h.storeShareOfSales[t], 5, 1).text("  |").endLine();
  }

  w.blanks(92).text("|").endLine();
  // 19 + 24 characters put this total directly under the SALES column of the store rows.
  w.text("  GRAND TOTAL SALES").blanks(24).fixed(h.marketTotalSales, 6, 0).blanks(43);
  w.text("|").endLine();
  w.blanks(92).text("|").endLine();
  w.blanks(92).text("|").endLine();
  w.text(separator({92})).endLine();
}

}  // namespace

// Any family other than kHpDeskJet gets the Epson set. Both sets are static, so the returned
// reference stays valid until the program ends.
const PrinterCodes& printerCodes(PrinterFamily family) {
  // The entries are matched by position, so their order must follow the member order of
  // PrinterCodes. The fifth entry starts with the same ESC @ as the first, which returns the
  // printer to its defaults and so drops wide type before the body settings that follow.
  static const PrinterCodes kEpson{
      kEsc + "@",
      kEsc + "E" + kEsc + "G",
      kEsc + "F" + kEsc + "H",
      kEsc + "W1",
      kEsc + "@" + "\x0f" + kEsc + "Q" + "\x84",
      kEsc + "0",
      "\x0c",
  };
  static const PrinterCodes kHp{
      kEsc + "E",
      kEsc + "(s3B",
      kEsc + "(s0B",
      kEsc + "(s5H",
      kEsc + "&a132M" + kEsc + "(s20H",
      kEsc + "(s20H" + kEsc + "(s8V" + kEsc + "&l6C",
      kEsc + "&l0H",
  };
  return family == PrinterFamily::kHpDeskJet ? kHp : kEpson;
}

// store is used as an array index without a check, so the caller must pass a selected store. The
// time is passed in too, so equal arguments give an equal page.
StatusPage buildStatusPage(PrinterFamily family, const SessionView& session,
                           const MarketState& market, int store, int hour, int minute) {
  PageWriter w(printerCodes(family));
  header(w, session, market, store, hour, minute);
  decisionsBalanceAndCash(w, market.storeRecords[store], market.workingDecisions[store],
                          market.factors[111]);
  operatingStatement(w, market.storeRecords[store], market.workingDecisions[store]);
  competition(w, session, market.historyRecords[1]);
  // The reset comes after the page end, so that settings made for this page do not carry over to
  // whatever is printed next.
  w.code(w.codes().pageEnd).code(w.codes().reset);
  return w.finish();
}

// Returns an empty string when the area is not a letter A to Z, which callers must treat as having
// no name. Otherwise 'B', 2, 7 gives REPORT-B-S2-P07.TXT, and the same area, store and period give
// the same name again.
std::string statusCopyFileName(char areaLetter, int store, int period) {
  if (areaLetter < 'A' || areaLetter > 'Z') return {};
  // Appended piece by piece: inserting a "0" in front trips g++ 12's false -Wrestrict at -O3
  // (GCC bug 105329).
  const int shownPeriod = std::clamp(period, 0, 999);
  std::string name = "REPORT-";
  // Clamping keeps the store to one digit and the period to two or three: a negative period
  // becomes 00, and 1200 becomes 999.
  name.append(1, areaLetter).append("-S").append(std::to_string(std::clamp(store, 0, 9)));
  name.append("-P").append(shownPeriod < 10 ? "0" : "").append(std::to_string(shownPeriod));
  return name.append(".TXT");
}

}  // namespace blax
