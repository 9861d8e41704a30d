// The debrief as the class gets it: the PDF's pages rendered to pixels with pdftoppm and read
// back as text with pdftotext, and the plain-text report line by line.

#include "export/debrief.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "records/number_format.h"

// Under LeakSanitizer: fontconfig, which cairo asks for its fonts, keeps its configuration
// until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace blax {
namespace {

namespace fs = std::filesystem;

Real6 r(double v) { return Real6::fromDouble(v); }

// A market of three stores over `periods` periods with figures that keep the stores apart:
// store s sells 15,000 + 1,500 s, rising by 400 s a period; its net worth starts at 30,000
// and moves by (s - 2) x 700 a period, so store 1 falls, store 2 stays and store 3 rises.
Debrief knownDebrief(int periods = 9, bool finished = true) {
  Debrief d;
  d.areaLetter = 'B';
  d.storeCount = 3;
  d.gameLength = 9;
  d.finished = finished;
  d.startDate = "270104";
  d.startTime = " 905";
  d.managers[1] = "Alice           ";
  d.managers[2] = "Bob             ";
  d.managers[3] = "                ";
  for (int p = 0; p <= periods; ++p) {
    DebriefPeriod period;
    period.period = p;
    period.decisionsKnown = p > 0;
    for (int s = 1; s <= 3; ++s) {
      StoreDetailRecord& x = period.results[s];
      x.totalSales = r(15000 + 1500 * s + 400 * s * p);
      x.grossMargin = r(5000 + 300 * s + 120 * s * p);
      x.netProfit = r(-400 + 300 * s + 25 * p * (s - 2));
      x.netWorth = r(30000 + 700 * (s - 2) * p);
      x.marketShare = r((0.2 + 0.1 * s) + 0.01 * (s - 2) * p);
      DecisionRecord& dec = period.decisions[s];
      for (int k = 1; k <= 4; ++k) {
        dec.marginPercent[k] = r(35 + s + 0.5 * k);
        dec.goodsOrdered[k] = r(2000 + 100 * k + 10 * p);
        dec.saleItems[k] = static_cast<std::uint8_t>((s + k + p) % 10);
      }
      dec.advertising = r(600 + 50 * p);
      dec.promotionsPercent = r(1.5);
      dec.staffChangeDept2 = static_cast<std::int16_t>(p == 3 ? -1 : 0);
      dec.staffChangeDepts134 = static_cast<std::int16_t>(s - 2);
      dec.borrow = r(s == 3 ? 1000 : 0);
      dec.repayLoan = r(0);
    }
    d.periods.push_back(period);
  }
  return d;
}

// Runs a shell command and returns what it prints to standard output. The exit status is not
// looked at: a command that fails gives empty or short text, which the callers' checks then catch.
// Paths need their own quotes, as the shell splits the line.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The shell's own lookup, silenced, ends with status 0 when it finds the name.
bool haveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Three bytes a pixel, row after row from the top. In a page 100 pixels wide, the point (5, 2)
// starts at byte (2 x 100 + 5) x 3 = 615. `at` checks no bounds, so callers must keep within width
// and height.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  DebriefColour at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// A page rendered at `dpi` by pdftoppm, read from its PPM.
Pixels renderPage(const fs::path& pdf, int page, int dpi) {
  const fs::path prefix = pdf.parent_path() / ("page" + std::to_string(page));
  // With -singlefile, pdftoppm adds no page number to the name, so the output is the prefix plus
  // ".ppm".
  run("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
      std::to_string(page) + " -singlefile '" + pdf.string() + "' '" + prefix.string() + "'");
  std::ifstream in(prefix.string() + ".ppm", std::ios::binary);
  Pixels px;
  std::string magic;
  int maxValue = 0;
  in >> magic >> px.width >> px.height >> maxValue;
  // Exactly one whitespace byte separates the header from the pixels. Left unread, it would shift
  // every colour by one byte.
  in.get();
  px.rgb.resize(static_cast<std::size_t>(px.width) * px.height * 3);
  in.read(reinterpret_cast<char*>(px.rgb.data()), static_cast<std::streamsize>(px.rgb.size()));
  // A missing file, another format or a short read all end as a page of size 0, which the caller's
  // check of the width reports.
  if (magic != "P6" || !in) px.width = px.height = 0;
  return px;
}

// The text of a page (or of the part right of x and below y, in points), as pdftotext lays
// it out.
std::string pageText(const fs::path& pdf, int page, int x = 0, int y = 0) {
  // The final "-" sends the text to standard output, where `run` picks it up. The page is 842 by
  // 595 points, so the crop reaches from (x, y) to the far corner; 590 and 85 leave an area of 252
  // by 510.
  return run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
             " -x " + std::to_string(x) + " -y " + std::to_string(y) + " -W " +
             std::to_string(842 - x) + " -H " + std::to_string(595 - y) + " '" + pdf.string() +
             "' -");
}

// Splits at whitespace and drops blank lines, so column widths do not matter to the tests. A cell
// with a space in it counts as two words, as "Store 1" does.
std::vector<std::vector<std::string>> words(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ws(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(ws), {}};
    if (!w.empty()) lines.push_back(w);
  }
  return lines;
}

// Each channel may be off by up to 12 of 255, which leaves room for rendering but not for a
// clearly different colour.
bool near(const DebriefColour& a, const DebriefColour& b) {
  return std::abs(a.red - b.red) <= 12 && std::abs(a.green - b.green) <= 12 &&
         std::abs(a.blue - b.blue) <= 12;
}

struct DebriefPdf : ::testing::Test {
  void SetUp() override {
    if (!haveTool("pdftoppm") || !haveTool("pdftotext")) GTEST_SKIP() << "no poppler-utils";
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("blax-debrief-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    pdf = dir / "debrief.pdf";
  }
  void TearDown() override {
    // The overload with an error code does not throw on a file system error, so a failed clean-up
    // does not fail the test.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  fs::path dir, pdf;
};

// Works out where each store's line should run from the same chartFrame mapping the library
// offers, then looks at the rendered pixel there. Spots near another store's line are left out,
// since the line drawn later may cover them.
TEST_F(DebriefPdf, EveryStoresLineIsDrawnInItsColourOnEveryMeasurePage) {
  const Debrief d = knownDebrief();
  std::string error;
  ASSERT_TRUE(writeDebriefPdf(pdf, d, error)) << error;
  constexpr int kDpi = 144;  // two pixels a point: a line 2 points wide is 4 pixels
  const double scale = kDpi / 72.0;
  for (std::size_t i = 0; i < kMeasures.size(); ++i) {
    const Measure m = kMeasures[i];
    // Page 1 is the title, so the first measure is on page 2.
    const Pixels page = renderPage(pdf, static_cast<int>(i) + 2, kDpi);
    // Also stops the test when rendering failed, before any pixel is read.
    ASSERT_EQ(page.width, static_cast<int>(kPageWidth * scale));
    const ChartFrame f = chartFrame(d, m);
    for (int s = 1; s <= d.storeCount; ++s) {
      int checked = 0;
      for (std::size_t k = 0; k < d.periods.size(); ++k) {
        const DebriefPeriod& p = d.periods[k];
        const double v = measureValue(p.results[s], m);
        // The point, and the middle of the line to the next one, where no other store's
        // point or line comes within 5 points.
        std::vector<std::pair<double, double>> spots = {{f.x(p.period), f.y(v)}};
        if (k + 1 < d.periods.size()) {
          const double next = measureValue(d.periods[k + 1].results[s], m);
          // The middle of a straight line lies at the mean of its two ends, in period and in value
          // alike.
          spots.push_back({(f.x(p.period) + f.x(p.period + 1)) / 2, f.y((v + next) / 2)});
        }
        for (const auto& [x, y] : spots) {
          bool clear = true;
          for (int t = 1; t <= d.storeCount; ++t) {
            if (t == s) continue;
            const double other = measureValue(p.results[t], m);
            const double otherNext =
                k + 1 < d.periods.size() ? measureValue(d.periods[k + 1].results[t], m) : other;
            // Both the other store's point and the middle of its line must keep 5 points away in
            // height. In the net worth chart all stores start at 30,000, so the spot at period 0
            // is skipped.
            if (std::abs(f.y(other) - y) < 5 || std::abs(f.y((other + otherNext) / 2) - y) < 5)
              clear = false;
          }
          if (!clear) continue;
          const DebriefColour seen =
              page.at(static_cast<int>(x * scale), static_cast<int>(y * scale));
          EXPECT_TRUE(near(seen, storeColour(s)))
              << measureName(m) << ", store " << s << ", period " << p.period << ": " << seen.red
              << "," << seen.green << "," << seen.blue;
          ++checked;
        }
      }
      // Ten periods give up to 19 spots, ten points and nine middles. The minimum keeps a store
      // from passing because nearly all its spots were skipped.
      EXPECT_GE(checked, 8) << measureName(m) << ", store " << s;
    }
  }
}

// Reads each page back as words and compares them with the figures of the known market. The nine
// pages are the title, five measures and one page of decisions for each of the three stores.
TEST_F(DebriefPdf, ItsTextHoldsTheRankingTheFiguresAndTheDecisions) {
  const Debrief d = knownDebrief();
  std::string error;
  ASSERT_TRUE(writeDebriefPdf(pdf, d, error)) << error;
  EXPECT_EQ(words(run("pdfinfo '" + pdf.string() + "' | grep Pages")),
            (std::vector<std::vector<std::string>>{{"Pages:", "9"}}));

  // The title page: the ranking by final net worth, store 3 (no manager's name) first.
  const std::string title = pageText(pdf, 1);
  EXPECT_NE(title.find("Class report of market area B"), std::string::npos) << title;
  EXPECT_NE(title.find("9 of 9 periods played; the game is over."), std::string::npos);
  EXPECT_NE(title.find("Winner: store 3, Store 3."), std::string::npos) << title;
  std::vector<std::vector<std::string>> ranking;
  for (const auto& line : words(title)) {
    const auto digit = [](const std::string& w) {
      return w.size() == 1 && w[0] >= '1' && w[0] <= '3';
    };
    // A ranking row opens with the place and the store number, both from 1 to 3. The minimum of
    // seven words keeps shorter lines out.
    if (line.size() >= 7 && digit(line[0]) && digit(line[1])) {
      ranking.push_back(line);
    }
  }
  ASSERT_EQ(ranking.size(), 3u) << title;
  EXPECT_EQ(ranking[0][1], "3");
  EXPECT_EQ(ranking[1][2], "Bob");
  EXPECT_EQ(ranking[2][2], "Alice");
  // Counted from the end, because "Store 3" in the name column is two words and moves everything
  // after it one place to the right.
  EXPECT_EQ(ranking[0][ranking[0].size() - 4], "36,300");  // net worth: 30,000 + 700 x 9

  // Each measure's figures beside its chart, row by row.
  for (std::size_t i = 0; i < kMeasures.size(); ++i) {
    const Measure m = kMeasures[i];
    // Cuts out the table to the right of the chart, so that the labels of the chart's axes do not
    // mix with its rows.
    const auto lines = words(pageText(pdf, static_cast<int>(i) + 2, 590, 85));
    // One heading row and one row for each period, the start included.
    ASSERT_EQ(lines.size(), d.periods.size() + 1) << measureName(m);
    EXPECT_EQ(lines[0],
              (std::vector<std::string>{"Period", "Store", "1", "Store", "2", "Store", "3"}));
    for (std::size_t k = 0; k < d.periods.size(); ++k) {
      const DebriefPeriod& p = d.periods[k];
      std::vector<std::string> expected = {p.period == 0 ? "start" : std::to_string(p.period)};
      for (int s = 1; s <= 3; ++s)
        expected.push_back(formatMeasure(measureValue(p.results[s], m), m));
      EXPECT_EQ(lines[k + 1], expected) << measureName(m);
    }
  }

  // Each store's decisions, a row per period.
  for (int s = 1; s <= 3; ++s) {
    const auto lines = words(pageText(pdf, 6 + s));
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : lines) {
      // Rows of figures are recognised by their 19 words: the period, four margins, four orders,
      // four counts of sale items, and six single figures.
      if (line.size() == 19) rows.push_back(line);
    }
    // Nine rows for ten periods, as the start has no decisions to show.
    ASSERT_EQ(rows.size(), 9u) << "store " << s;
    const DecisionRecord& p3 = d.periods[3].decisions[s];
    // Index 2 is the third row, period 3, the one period with a staff cut in department 2.
    EXPECT_EQ(rows[2][0], "3");
    EXPECT_EQ(rows[2][1], formatFixed(p3.marginPercent[1], 1, 1));
    EXPECT_EQ(rows[2][5], "2130");  // goods ordered, department 1
    // Sale items begin at word 9, so department 4 is at 9 + 3 = 12.
    EXPECT_EQ(rows[2][9 + 3], std::to_string(p3.saleItems[4]));
    // 600 + 50 x 3 = 750.
    EXPECT_EQ(rows[2][13], "750");  // advertising
    EXPECT_EQ(rows[2][15], "-1");   // staff, department 2
    EXPECT_EQ(rows[2][16], std::to_string(s - 2));
    EXPECT_EQ(rows[2][17], s == 3 ? "1000" : "0");
  }
}

// Every page numbered at its foot, the document tagged for a screen reader, and its
// outline naming the pages.
TEST_F(DebriefPdf, EveryPageIsNumberedAndTheDocumentIsTagged) {
  std::string error;
  ASSERT_TRUE(writeDebriefPdf(pdf, knownDebrief(), error)) << error;
  for (int page = 1; page <= 9; ++page) {
    const auto lines = words(pageText(pdf, page, 0, 560));
    ASSERT_FALSE(lines.empty()) << "page " << page;
    EXPECT_EQ(lines.back(), (std::vector<std::string>{"Page", std::to_string(page), "of", "9"}));
  }
  const std::string info = run("pdfinfo '" + pdf.string() + "'");
  EXPECT_NE(info.find("Tagged:          yes"), std::string::npos) << info;
  const std::string outline = run("pdfinfo -dests '" + pdf.string() + "'");
  for (int page = 2; page <= 9; ++page) {
    EXPECT_NE(outline.find("page" + std::to_string(page)), std::string::npos)
        << "no destination for page " << page << ":\n"
        << outline;
  }
}

struct Word {
  double left, right, top;
  std::string text;
};

// The words of a page with their boxes, as pdftotext -bbox gives them.
std::vector<Word> pageWords(const fs::path& pdf, int page) {
  const std::string html = run("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                               std::to_string(page) + " '" + pdf.string() + "' -");
  std::vector<Word> out;
  std::istringstream in(html);
  std::string line;
  while (std::getline(in, line)) {
    Word w{};
    char text[128] = {};
    if (std::sscanf(line.c_str(),
                    " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%*[^\"]\">%127[^<]",
                    &w.left, &w.top, &w.right, text) == 4) {
      w.text = text;
      out.push_back(w);
    }
  }
  return out;
}

// The words of one line (tops within a point), left to right.
std::vector<Word> lineAt(const std::vector<Word>& words, double top) {
  std::vector<Word> line;
  for (const Word& w : words) {
    if (std::abs(w.top - top) < 1) line.push_back(w);
  }
  std::sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.left < b.left; });
  return line;
}

// At the widest figures each decision field allows, every figure ends under its column's
// heading and stays well apart from its neighbours.
TEST_F(DebriefPdf, DecisionColumnsHoldTheWidestFiguresApart) {
  Debrief d = knownDebrief(2);
  for (DebriefPeriod& p : d.periods) {
    DecisionRecord& dec = p.decisions[1];
    for (int k = 1; k <= 4; ++k) {
      dec.marginPercent[k] = r(99.9);
      dec.goodsOrdered[k] = r(999999);
      dec.saleItems[k] = 9;
    }
    dec.advertising = dec.borrow = dec.repayLoan = r(999999);
    dec.promotionsPercent = r(99.9);
    dec.staffChangeDept2 = dec.staffChangeDepts134 = -99;
  }
  std::string error;
  ASSERT_TRUE(writeDebriefPdf(pdf, d, error)) << error;
  const std::vector<Word> all = pageWords(pdf, 7);
  const auto period =
      std::find_if(all.begin(), all.end(), [](const Word& w) { return w.text == "Period"; });
  ASSERT_NE(period, all.end());
  // The column headings' last line: the departments' numbers and the units.
  std::vector<double> ends;
  for (const Word& w : lineAt(all, period->top)) {
    if (w.text != "Period" && w.text != "dept" && w.text != "depts") ends.push_back(w.right);
  }
  ASSERT_EQ(ends.size(), 18u);
  const auto first = std::find_if(all.begin(), all.end(), [&](const Word& w) {
    return w.top > period->top + 5 && w.text == "1";
  });
  ASSERT_NE(first, all.end());
  const std::vector<Word> row = lineAt(all, first->top);
  ASSERT_EQ(row.size(), 19u);
  // Columns 1-4 margins, 5-8 goods ordered, 9-12 sale items, then one column a field: the
  // space between two groups is wider than any within the groups beside it, so that the
  // groups read apart ("999999  9 9 9 9", not "999999 9 9 9 9").
  auto group = [](std::size_t column) { return column <= 12 ? (column + 3) / 4 : column - 9; };
  std::map<std::size_t, double> within;
  for (std::size_t i = 2; i < row.size(); ++i) {
    if (group(i) == group(i - 1)) {
      within[group(i)] = std::max(within[group(i)], row[i].left - row[i - 1].right);
    }
  }
  for (std::size_t i = 1; i < row.size(); ++i) {
    EXPECT_NEAR(row[i].right, ends[i - 1], 0.6) << "column " << i << ": " << row[i].text;
    const double gap = row[i].left - row[i - 1].right;
    EXPECT_GE(gap, 7.0) << "columns " << i - 1 << " and " << i;
    if (i > 1 && group(i) != group(i - 1)) {
      EXPECT_GE(gap, std::max(within[group(i)], within[group(i - 1)]) + 8)
          << "between the groups of columns " << i - 1 << " and " << i;
    }
  }
}

TEST_F(DebriefPdf, AnUnwritableFileIsRefusedAndAnEarlierReportStays) {
  const Debrief d = knownDebrief();
  std::string error;
  EXPECT_FALSE(writeDebriefPdf(dir / "no-such-folder" / "debrief.pdf", d, error));
  EXPECT_NE(error.find("no-such-folder/debrief.pdf: cannot be written"), std::string::npos)
      << error;
  // The temporary stream closes at the end of this statement, so the earlier report is on disk
  // before the next attempt.
  std::ofstream(pdf) << "an earlier report";
  // A folder with the name of the partial file keeps the new report from being written there. The
  // attempt must fail without having touched the finished file.
  fs::create_directories(dir / "debrief.pdf.part");  // in the way of the new one
  EXPECT_FALSE(writeDebriefPdf(pdf, d, error));
  std::ifstream in(pdf);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier report");
}

// Checks the layout rules on a finished and an unfinished game. The finished text must also equal
// the golden file, while the unfinished one is checked for the sentences that differ.
TEST(DebriefText, MatchesItsGoldenFileAndKeepsToEightyColumns) {
  for (bool finished : {true, false}) {
    std::ostringstream out;
    writeDebriefText(out, knownDebrief(finished ? 9 : 4, finished));
    const std::string text = out.str();
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
      ++n;
      EXPECT_LE(line.size(), 80u) << "line " << n << ": " << line;
      // Read as unsigned, so that a byte above 127 is not taken for a negative number. Tabs and
      // control characters fail as well as anything outside ASCII.
      for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << "line " << n;
      EXPECT_TRUE(line.empty() || line.back() != ' ') << "line " << n << ": [" << line << "]";
    }
    if (finished) {
      const fs::path golden = fs::path(BLAX_SOURCE_DIR) / "tests/export/golden/debrief.txt";
      // With this variable set, the golden file is overwritten and then read back, so the
      // comparison passes whatever the text is. The change to the golden file itself then has to
      // be looked at.
      if (std::getenv("BLAX_UPDATE_GOLDEN") != nullptr) std::ofstream(golden) << text;
      std::ifstream in(golden);
      EXPECT_EQ(text, std::string(std::istreambuf_iterator<char>(in), {}));
    } else {
      EXPECT_NE(text.find("4 of 9 periods played; the game is not finished."), std::string::npos);
      EXPECT_NE(text.find("RANKING BY NET WORTH SO FAR"), std::string::npos);
      // After four periods store 3 has 30,000 + 700 x 4 = 32,800, ahead of store 2's unchanged
      // 30,000.
      EXPECT_NE(text.find("Leading: store 3, Store 3."), std::string::npos);
    }
  }
}

// Even the opening state is removed here, so the report must cope with an empty list of periods
// although the game is marked as finished.
TEST(DebriefText, AMarketWithoutAComputedPeriodSaysSo) {
  Debrief d = knownDebrief();
  d.periods.clear();
  std::ostringstream out;
  writeDebriefText(out, d);
  EXPECT_NE(out.str().find("No period of this market has been computed."), std::string::npos);
}

// Rounding comes before the thousands separator, so 999.5 becomes "1,000". A loss of 0.4 rounds to
// "0" without a minus sign, and a share given as 50.84 keeps one decimal.
TEST(DebriefFigures, WholeDollarsWithThousandsAndShareWithOneDecimal) {
  struct Case {
    double value;
    Measure m;
    const char* text;
  };
  const Case cases[] = {
      {18853.4, Measure::kSales, "18,853"},     {999.5, Measure::kNetWorth, "1,000"},
      {-1204.6, Measure::kNetProfit, "-1,205"}, {-0.4, Measure::kNetProfit, "0"},
      {1234567, Measure::kSales, "1,234,567"},  {50.84, Measure::kMarketShare, "50.8"}};
  for (const Case& c : cases) EXPECT_EQ(formatMeasure(c.value, c.m), c.text) << c.value;
}

}  // namespace
}  // namespace blax
