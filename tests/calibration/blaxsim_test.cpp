// blaxsim as a user runs it: the defaults, a decisions file, and the errors it reports.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one run left behind. status is what pclose returned, a wait status rather than the plain
// exit code, so the tests only compare it with 0; it stays -1 when the pipe could not be opened.
struct SimRun {
  int status;
  std::string out;
};

// Runs blaxsim with `args`; standard error goes with standard output.
SimRun blaxsim(const std::string& args) {
  // The shell splits this string, so args can hold several options, and the closing 2>&1 covers
  // the whole run.
  const std::string command = std::string(BLAXSIM_PATH) +
                              " --factors " BLAX_BINARY_DIR "/data/BIFACTRS.DAT " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  SimRun r{-1, ""};
  if (pipe == nullptr) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  // pclose waits for blaxsim to end. The pipe is read to its end first, since closing it early
  // could stop a run that is still writing.
  r.status = pclose(pipe);
  return r;
}

std::string writeFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // blaxsim opens it. An existing file of that name is overwritten.
  std::ofstream(path) << text;
  return path;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  // A final newline adds no empty line, so the size is the number of lines printed.
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::vector<std::string> cells(const std::string& line) {
  // Starting with one empty cell makes n commas give n + 1 cells: "1,,3" becomes "1", "" and "3".
  std::vector<std::string> v(1);
  for (char c : line) {
    if (c == ',') {
      v.emplace_back();
    } else {
      v.back() += c;
    }
  }
  return v;
}

std::string column(const std::vector<std::string>& header, const std::string& line,
                   const std::string& name) {
  const auto values = cells(line);
  for (std::size_t i = 0; i < header.size(); ++i) {
    // at() throws when the line has fewer cells than the header, which fails the test instead of
    // reading past the end.
    if (header[i] == name) return values.at(i);
  }
  return "<no column " + name + ">";
}

TEST(Blaxsim, PrintsEveryStoreAfterEveryComputation) {
  const SimRun r = blaxsim("--stores 3 --periods 2");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto out = lines(r.out);
  ASSERT_EQ(out.size(), 1u + 3 * 3);  // header, opening computation, two period ends
  const auto header = cells(out[0]);
  EXPECT_EQ(header[0], "computation");
  // An array takes three columns more than the one counted in the 80, so 3 + 80 + 45 = 128.
  EXPECT_EQ(header.size(), 3u + 80 + 15 * 3);  // 15 of the 80 fields are arrays of four
  EXPECT_EQ(column(header, out[1], "store"), "1");
  EXPECT_EQ(column(header, out[9], "computation"), "2");
  EXPECT_EQ(column(header, out[9], "store"), "3");
  EXPECT_EQ(column(header, out[9], "submittedPeriod"), "2");
  EXPECT_EQ(column(header, out[9], "staffDepts134"), "32");
  EXPECT_NE(column(header, out[9], "deptSales[4]"), "0");
}

TEST(Blaxsim, DecisionsApplyFromTheirPeriodOn) {
  const std::string path = writeFile("decisions.csv",
                                     "# store 2 stops advertising and hires two in period 2\n"
                                     "period,store,advertising,staffChangeDepts134\n"
                                     "2,2,0,2\n"
                                     "3,2,0,0\n");
  const SimRun r = blaxsim("--periods 3 --decisions " + path);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto out = lines(r.out);
  const auto header = cells(out[0]);
  // Lines: 1-2 opening, 3-4 period 1, 5-6 period 2, 7-8 period 3.
  EXPECT_EQ(column(header, out[4], "advertisingCost"), column(header, out[3], "advertisingCost"));
  EXPECT_EQ(column(header, out[6], "advertisingCost"), "0");
  EXPECT_EQ(column(header, out[8], "advertisingCost"), "0");
  // 32 + 2 = 34. Period 3 orders a change of 0, so the count stays there, while store 1 keeps its
  // 32.
  EXPECT_EQ(column(header, out[6], "staffDepts134"), "34");
  EXPECT_EQ(column(header, out[8], "staffDepts134"), "34");
  EXPECT_EQ(column(header, out[7], "staffDepts134"), "32");
}

// A staff change that takes a count below 1 or past 254 is kept at the bound, as the game's
// period computation keeps it, not refused.
TEST(Blaxsim, AStaffChangePastTheBoundsKeepsTheCountThere) {
  const SimRun r = blaxsim("--periods 2 --decisions " +
                           writeFile("staff.csv", "period,store,staffChangeDept2\n1,1,-5\n"));
  ASSERT_EQ(r.status, 0) << r.out;
  const auto out = lines(r.out);
  // Default play starts department 2 with 5, and 5 - 5 = 0 is below the bound.
  EXPECT_EQ(column(cells(out[0]), out[3], "staffDept2"), "1");
  EXPECT_EQ(column(cells(out[0]), out[5], "staffDept2"), "1");
}

TEST(Blaxsim, ReportsBadInputWithLineAndField) {
  struct Case {
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {"period,store,marginPercent[1]\n1,1,100\n", "line 2, field 3 (marginPercent[1])"},
      {"period,store,saleItems[2]\n\n1,2,1.5\n", "line 3, field 3 (saleItems[2])"},
      {"period,store\n13,1\n", "line 2, field 1 (period): must be a period 1 - 12"},
      {"period,store,advertising\n1,3,10\n", "line 2, field 2 (store): must be a store 1 - 2"},
      {"period,store,adverts\n", "line 1, field 3 (adverts): not a decision field"},
      {"period,store,borrow\n1,1,ten\n", "line 2, field 3 (borrow): 'ten' is not a number"},
      {"period,store,borrow\n1,1\n", "line 2: 2 fields, the header has 3"},
  };
  for (const Case& c : cases) {
    const SimRun r = blaxsim("--decisions " + writeFile("bad.csv", c.file));
    EXPECT_NE(r.status, 0) << c.file;
    // A failed popen also gives a nonzero status, so only the message shows that blaxsim itself
    // refused the input.
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.file << "\ngot: " << r.out;
  }
}

TEST(Blaxsim, ExplainsItsOptions) {
  const SimRun help = blaxsim("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--decisions FILE"), std::string::npos);
  const SimRun bad = blaxsim("--stores 5");
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.out.find("--stores must be 2, 3 or 4"), std::string::npos) << bad.out;
  // The helper has already passed --factors, so the option appears twice here, and the message
  // expected below names the later path.
  const SimRun missing =
      std::string(BLAXSIM_PATH).empty() ? bad : blaxsim("--factors /nonexistent/F.DAT");
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.out.find("/nonexistent/F.DAT: cannot be opened"), std::string::npos)
      << missing.out;
}

}  // namespace
