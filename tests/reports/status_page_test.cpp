#include "reports/status_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "market_fixture.h"

namespace blax {
namespace {

using testing::knownMarket;
using testing::knownSession;
using testing::r;

// The page's text for the fixture market, written out column by column from the layout.
std::vector<std::string> goldenLines() {
  std::ifstream in(std::string(BLAX_SOURCE_DIR) + "/tests/reports/data/status_page_4_stores.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The control sequences as the two printer manuals give them.
struct Codes {
  std::string reset, boldOn, boldOff, wide, pitch, spacing, pageEnd;
};
const Codes kEpson{"\x1b@",
                   "\x1b"
                   "E\x1bG",
                   "\x1b"
                   "F\x1bH",
                   "\x1bW1",
                   "\x1b@\x0f\x1bQ\x84",
                   "\x1b"
                   "0",
                   "\x0c"};
const Codes kHp{
    "\x1b"
    "E",
    "\x1b(s3B",
    "\x1b(s0B",
    "\x1b(s5H",
    "\x1b&a132M\x1b(s20H",
    "\x1b(s20H\x1b(s8V\x1b&l6C",
    "\x1b&l0H"};

// The whole page: golden text lines with the codes where the layout puts them, CR LF after
// every line, and the page end and reset with no line end after them.
std::string expectedPage(const std::vector<std::string>& lines, const Codes& c) {
  std::string page;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    switch (i + 1) {
      case 1:
        line = c.reset + line;
        break;
      // The bold manager line ends before "TIME" in print column 63.
      case 2:
        line = c.boldOn + line.substr(0, 62) + c.boldOff + line.substr(62);
        break;
      case 3:
        line = c.boldOn + line;
        break;
      case 4:
        line = c.boldOff + c.wide + line;
        break;
      case 5:
        line = c.pitch + c.spacing + line;
        break;
      default:
        break;
    }
    page += line + "\r\n";
  }
  return page + c.pageEnd + c.reset;
}

std::string asString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// First line where two pages differ, for a readable failure.
std::string firstDifference(const std::string& actual, const std::string& expected) {
  std::istringstream a(actual), e(expected);
  std::string la, le;
  for (int n = 1;; ++n) {
    const bool ga = static_cast<bool>(std::getline(a, la));
    const bool ge = static_cast<bool>(std::getline(e, le));
    if (!ga && !ge) return "no line differs";
    if (la != le || ga != ge) {
      return "line " + std::to_string(n) + "\n actual:   [" + la + "]\n expected: [" + le + "]";
    }
  }
}

TEST(StatusPage, FourStoresByteForByteInBothFamilies) {
  const auto golden = goldenLines();
  ASSERT_EQ(golden.size(), 64u);  // 60 lines plus one competition line per store
  const MarketState market = knownMarket();
  const SessionView session = knownSession(4);
  for (auto [family, codes] :
       {std::pair{PrinterFamily::kEpson, kEpson}, std::pair{PrinterFamily::kHpDeskJet, kHp}}) {
    const std::string page = asString(buildStatusPage(family, session, market, 1, 9, 5).bytes);
    const std::string expected = expectedPage(golden, codes);
    EXPECT_EQ(page, expected) << firstDifference(page, expected);
  }
}

TEST(StatusPage, CompetitionListsOnlyTheMarketsStores) {
  const auto golden = goldenLines();
  const MarketState market = knownMarket();
  // Competition lines of stores 1..4 are golden lines 56..59 (index 55..58).
  for (int stores : {2, 3}) {
    std::vector<std::string> lines = golden;
    lines.erase(lines.begin() + 55 + stores, lines.begin() + 59);
    const std::string page = asString(
        buildStatusPage(PrinterFamily::kEpson, knownSession(stores), market, 1, 9, 5).bytes);
    const std::string expected = expectedPage(lines, kEpson);
    EXPECT_EQ(page, expected) << stores << " stores: " << firstDifference(page, expected);
  }
}

TEST(StatusPage, BarsStayInTheirColumnsAndWideNumbersPushThemOn) {
  MarketState market = knownMarket();
  const auto page = buildStatusPage(PrinterFamily::kEpson, knownSession(4), market, 1, 9, 5);
  std::vector<std::string> lines;
  std::istringstream in(page.text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (int n = 8; n <= 28; ++n) {
    EXPECT_EQ(lines[n - 1].at(40), '|') << "line " << n;
    EXPECT_EQ(lines[n - 1].at(83), '|') << "line " << n;
  }
  for (int n = 51; n <= 60; ++n) {
    if (n == 59) continue;  // store 4's net worth of ten million widens its line
    EXPECT_EQ(lines[n - 1].at(92), '|') << "line " << n;
  }
  EXPECT_EQ(lines[59 - 1].at(94), '|');

  // A net worth of ten million widens line 24 by two: its second bar moves on, the line is
  // not cut.
  market.storeRecords[1].netWorth = r(10000000);
  const auto wide = buildStatusPage(PrinterFamily::kEpson, knownSession(4), market, 1, 9, 5);
  std::istringstream w(wide.text);
  std::string line;
  for (int n = 1; n <= 24; ++n) std::getline(w, line);
  EXPECT_NE(line.find("| NET WORTH                      10000000    |    FIXED COSTS"),
            std::string::npos)
      << line;
}

TEST(StatusPage, HeaderFieldsFillAsTheLayoutSays) {
  SessionView session = knownSession(4);
  session.currentStore = 3;
  session.currentPeriod = 12;
  session.areaLetter = 'G';
  session.managerName[3] = "CAROL";  // a name not yet padded to its 16 characters
  MarketState market = knownMarket();
  market.systemLog.logDate.assign("001231");
  const std::string text = buildStatusPage(PrinterFamily::kEpson, session, market, 3, 14, 0).text;
  EXPECT_NE(text.find("DATE  00/DEC/31\n"), std::string::npos);
  EXPECT_NE(text.find(" MARKET AREA G          MANAGER               CAROL"), std::string::npos)
      << "the name right-aligned in 16";
  EXPECT_NE(text.find("TIME      14:00\n"), std::string::npos);  // minutes with a leading 0
  EXPECT_NE(text.find(" STORE No. 3            PERIOD    12\n"), std::string::npos);

  const std::string early = buildStatusPage(PrinterFamily::kEpson, session, market, 3, 0, 9).text;
  EXPECT_NE(early.find("TIME       0:09\n"), std::string::npos);  // hour with a leading blank
}

TEST(StatusPage, TextCopyHasNoControlBytes) {
  const auto page =
      buildStatusPage(PrinterFamily::kHpDeskJet, knownSession(4), knownMarket(), 1, 9, 5);
  std::string golden;
  for (const auto& line : goldenLines()) golden += line + "\n";
  EXPECT_EQ(page.text, golden);
  for (char c : page.text) ASSERT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << int(c);
}

// Names (and the date) from a damaged or foreign filebase: escape sequences, a bell, line
// ends and bytes above 126 come out as '?' on the page and in its text copy; the page's own
// control sequences are the only control bytes left.
TEST(StatusPage, BytesOutsideThePrintableRangeOfNamesAndDateAreReplaced) {
  SessionView session = knownSession(2);
  session.managerName[1] = std::string("\x1b]0;pwn\x07\x1b[2J\r\n\x9b\xff", 16);
  session.managerName[2] = std::string(
                               "B\x00"
                               "b\x7f\x80",
                               5) +
                           std::string(11, ' ');
  MarketState market = knownMarket();
  market.systemLog.logDate.assign(
      std::string("9\x1b"
                  "03\x0c"
                  "3",
                  6));
  for (PrinterFamily family : {PrinterFamily::kEpson, PrinterFamily::kHpDeskJet}) {
    const StatusPage page = buildStatusPage(family, session, market, 1, 9, 5);
    EXPECT_NE(page.text.find("MANAGER    ?]0;pwn??[2J????"), std::string::npos);
    EXPECT_NE(page.text.find("\n    1     ?]0;pwn??[2J????    "), std::string::npos);
    EXPECT_NE(page.text.find("\n    2     B?b??           "), std::string::npos);
    EXPECT_NE(page.text.find("DATE  9?/MAR/?3\n"), std::string::npos);
    for (char c : page.text) ASSERT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << int(c);

    // The bytes differ from the copy only by the printer's sequences and the CR LF ends.
    const PrinterCodes& codes = printerCodes(family);
    std::string bytes(page.bytes.begin(), page.bytes.end());
    for (const std::string* code :
         {&codes.bodyPitch, &codes.bodySpacing, &codes.boldOn, &codes.boldOff, &codes.wideTitle,
          &codes.pageEnd, &codes.reset}) {
      for (auto at = bytes.find(*code); at != std::string::npos; at = bytes.find(*code)) {
        bytes.erase(at, code->size());
      }
    }
    for (auto at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n")) {
      // Not replace(at, 2, "\n"): g++ 12 at -O3 reports a false -Wrestrict overlap for it (GCC bug
      // 105329).
      bytes.erase(at, 1);
    }
    EXPECT_EQ(bytes, page.text);
  }
}

TEST(StatusPage, CopyFileNamesAreBuiltFromLetterAndNumbersOnly) {
  EXPECT_EQ(statusCopyFileName('A', 1, 3), "REPORT-A-S1-P03.TXT");
  EXPECT_EQ(statusCopyFileName('G', 4, 26), "REPORT-G-S4-P26.TXT");
  EXPECT_EQ(statusCopyFileName('C', 2, 0), "REPORT-C-S2-P00.TXT");
  EXPECT_EQ(statusCopyFileName('/', 1, 1), "");
  EXPECT_EQ(statusCopyFileName('.', 1, 1), "");
  EXPECT_EQ(statusCopyFileName('a', 1, 1), "");
}

}  // namespace
}  // namespace blax
