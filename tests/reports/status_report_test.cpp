#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <vector>

#include "platform/headless.h"
#include "report_screen.h"
#include "reports/reports.h"
#include "reports/status_page.h"

namespace blax {
namespace {

using testing::ReportScreen;
namespace fs = std::filesystem;

class StatusReport : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/blax-report-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void run(ReportScreen& s) {
    exit_ = printStatusReport(s.kit, s.session, s.market, s.hp.printers(), dir_.string());
  }
  std::string copy() const {
    std::ifstream in(dir_ / "REPORT-C-S1-P07.TXT");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string bytes(ReportScreen& s) {
    return std::string(s.hp.printers().bytes.begin(), s.hp.printers().bytes.end());
  }
  static std::string page(const ReportScreen& s, PrinterFamily family) {
    const auto built = buildStatusPage(family, s.session, s.market, 1, 9, 5).bytes;
    return std::string(built.begin(), built.end());
  }

  fs::path dir_;
  std::optional<ScreenExit> exit_;  // how the last run() left the dialog
};

TEST_F(StatusReport, DialogMatchesItsGoldenScreen) {
  ReportScreen s("x End End");
  run(s);
  EXPECT_TRUE(s.matchesGolden("printed_report"));
  // End: nothing printed, no copy, back through the return legend.
  EXPECT_TRUE(s.hp.printers().bytes.empty());
  EXPECT_FALSE(fs::exists(dir_ / "REPORT-C-S1-P07.TXT"));
  EXPECT_EQ(exit_, ScreenExit::kBack);
  EXPECT_EQ(s.hp.scriptRemaining(), 0u);
}

TEST_F(StatusReport, TheFirstKeyChoosesThePrinterFamily) {
  struct Case {
    const char* keys;
    PrinterFamily family;
    const char* assumed;
  };
  const Case cases[] = {
      {"d Enter End", PrinterFamily::kHpDeskJet, " HP DeskJet compatibility assumed ... "},
      {"D Enter End", PrinterFamily::kHpDeskJet, " HP DeskJet compatibility assumed ... "},
      {"Enter Enter End", PrinterFamily::kEpson, " EPSON FX or LQ compatibility assumed ... "},
      {"e Enter End", PrinterFamily::kEpson, " EPSON FX or LQ compatibility assumed ... "},
  };
  for (const Case& c : cases) {
    ReportScreen s(c.keys);
    run(s);
    EXPECT_EQ(s.at(20, 10, static_cast<int>(std::strlen(c.assumed))), c.assumed) << c.keys;
    EXPECT_EQ(bytes(s), page(s, c.family)) << c.keys;
  }
}

TEST_F(StatusReport, PrintingWritesThePageAndItsTextCopy) {
  ReportScreen s("x a Enter End");  // keys other than Enter and End are ignored
  run(s);
  EXPECT_EQ(bytes(s), page(s, PrinterFamily::kEpson));
  const StatusPage built = buildStatusPage(PrinterFamily::kEpson, s.session, s.market, 1, 9, 5);
  EXPECT_EQ(copy(), built.text);
  EXPECT_EQ(s.at(20, 16, 44), "Text copy of the report: REPORT-C-S1-P07.TXT");
  EXPECT_EQ(exit_, ScreenExit::kBack);
}

TEST_F(StatusReport, TheTimeIsReadWhenPrintingStarts) {
  ReportScreen s("x Wait:60s Enter End");
  s.hp.clock().set({1993, 3, 3, 8, 59, 30, 0});
  run(s);
  EXPECT_NE(bytes(s).find("TIME       9:00\r\n"), std::string::npos);
}

TEST_F(StatusReport, EnterWithNoPortOnLineAsksToCheckThePrinter) {
  ReportScreen s("x Enter");
  for (auto& b : s.hp.printers().statusByte) b = printer_status::kNotBusy;  // not selected
  EXPECT_THROW(run(s), ScriptExhausted);
  EXPECT_EQ(s.at(1, 25, 26), " Please check printer ... ");
  EXPECT_EQ(s.at(77, 25, 3), "***");
  EXPECT_TRUE(s.hp.printers().bytes.empty());
}

TEST_F(StatusReport, KeepsWaitingWhileNoPortIsOnLine) {
  // The message's key (Enter) is read again: still not ready, the message again; End then
  // leaves without printing.
  ReportScreen s("x Enter Enter End End");
  for (auto& b : s.hp.printers().statusByte) b = printer_status::kTimeOut;
  run(s);
  EXPECT_TRUE(s.hp.printers().bytes.empty());
  EXPECT_EQ(exit_, ScreenExit::kBack);
}

// Off line for the first round of status queries, on line from then on: the status must be
// asked again after the next key, not remembered from before.
class ComesOnLine : public PrinterPorts {
 public:
  std::uint8_t status(int) override {
    return ++queries > 3 ? printer_status::kReady : printer_status::kTimeOut;
  }
  bool write(std::span<const std::uint8_t> page) override {
    bytes.insert(bytes.end(), page.begin(), page.end());
    return true;
  }
  int queries = 0;
  std::vector<std::uint8_t> bytes;
};

TEST_F(StatusReport, PrintsOnceAPortComesOnLine) {
  // x chooses Epson; Enter finds no port on line; the message's Enter is read again and now
  // finds one; End leaves through the return legend.
  ReportScreen s("x Enter Enter End");
  ComesOnLine printer;
  EXPECT_EQ(printStatusReport(s.kit, s.session, s.market, printer, dir_.string()),
            ScreenExit::kBack);
  EXPECT_EQ(std::string(printer.bytes.begin(), printer.bytes.end()),
            page(s, PrinterFamily::kEpson));
  EXPECT_EQ(s.hp.scriptRemaining(), 0u);
}

TEST_F(StatusReport, AnyOfThePortsOnLineWillDo) {
  ReportScreen s("x Enter End");
  s.hp.printers().statusByte[0] = printer_status::kTimeOut;
  s.hp.printers().statusByte[1] = printer_status::kTimeOut;
  s.hp.printers().statusByte[2] = printer_status::kSelected;
  run(s);
  EXPECT_EQ(bytes(s), page(s, PrinterFamily::kEpson));
}

TEST_F(StatusReport, AFailedWriteAsksToCheckThePrinterAndKeepsTheCopy) {
  ReportScreen s("x Enter");
  s.hp.printers().failWrites = true;
  EXPECT_THROW(run(s), ScriptExhausted);
  EXPECT_EQ(s.at(1, 25, 26), " Please check printer ... ");
  EXPECT_FALSE(copy().empty());

  ReportScreen end("x Enter End");
  end.hp.printers().failWrites = true;
  run(end);  // the message's End is then read by the return legend
  EXPECT_EQ(exit_, ScreenExit::kBack);
}

TEST_F(StatusReport, ACopyThatCannotBeWrittenIsSaid) {
  ReportScreen s("x Enter End");
  printStatusReport(s.kit, s.session, s.market, s.hp.printers(), (dir_ / "missing").string());
  EXPECT_EQ(bytes(s), page(s, PrinterFamily::kEpson));
  EXPECT_EQ(s.at(20, 16, 61), "The text copy REPORT-C-S1-P07.TXT could not be written:      ");
  EXPECT_EQ(s.at(20, 17, 61), "error 2, No such file or directory                           ");
}

}  // namespace
}  // namespace blax
