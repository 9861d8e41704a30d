// The class view: the page built from a folder's journal (texts escaped, lengths kept hidden,
// the charts' lines where their figures put them), the journal read without a byte written to
// the folder and without running what a planted trigger or view would run, and the server's
// refusals (methods, token, names that are no area).

#include "export/class_view.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <thread>

#include "export/class_server.h"
#include "journal/journal.h"
#include "rules/turn.h"
#include "tests/export/journal_fixture.h"
#include "tests/game/game_fixture.h"
#include "tests/journal/sql_reads.h"

// Under LeakSanitizer: fontconfig, which cairo asks for the debrief's fonts, keeps its
// configuration until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace blax {
namespace {

using testing::TempDirectory;

// Collects names only, without descending into folders. Comparing two of these sets shows files
// created or removed, such as those SQLite puts beside a database, but not a change inside a file.
std::set<std::string> filesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// The four markup characters and the ampersand become entities. Control characters and each byte
// that is not valid UTF-8 become U+FFFD, the bytes EF BF BD, one for one: the three bytes of the
// surrogate give three of them, while the t after a stray E9 is kept.
TEST(ClassPage, TextsAreEscapedForHtml) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a\"b'c&d", "a&quot;b&#39;c&amp;d"},
      {"\x1b[2Jx\x7f", "\xef\xbf\xbd[2Jx\xef\xbf\xbd"},
      {"Jos\xc3\xa9", "Jos\xc3\xa9"},                            // UTF-8 kept
      {"\xe9t\xc3", "\xef\xbf\xbdt\xef\xbf\xbd"},                // not UTF-8, cut short
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"\xc0\xbc", "\xef\xbf\xbd\xef\xbf\xbd"},                  // '<' spelt too long
  };
  for (const auto& c : cases) EXPECT_EQ(escapeHtml(c.in), c.out) << c.in;
}

// Store 1 climbs by 100 a period from 1000 and store 2 falls by 200 from 1500, so their lines
// cross between periods 1 and 2. The second name holds markup, to show whether a page escapes it.
// Sales are left at their default, which gives the chart test its flat figures.
Debrief twoStores(int periods, bool finished, int length) {
  Debrief d;
  d.areaLetter = 'C';
  d.storeCount = 2;
  d.gameLength = length;
  d.finished = finished;
  d.managers[1] = "Ann";
  d.managers[2] = "<b>Ben</b>";
  // Period 0 is the opening, so a call with 2 periods makes three entries.
  for (int p = 0; p <= periods; ++p) {
    DebriefPeriod dp;
    dp.period = p;
    dp.results[1].netWorth = Real6::fromDouble(1000 + 100 * p);
    dp.results[2].netWorth = Real6::fromDouble(1500 - 200 * p);
    d.periods.push_back(dp);
  }
  return d;
}

// All four cases have 3 periods played and a drawn length of 12. While a market runs, the length
// is shown only if the announced one equals the drawn one; a finished market shows the periods it
// played.
TEST(ClassPage, TheLengthShowsOnlyWhenTheClassKnowsIt) {
  const struct {
    bool finished;
    std::optional<int> announced;
    const char* text;
  } cases[] = {{false, std::nullopt, "3 of ?"},
               {false, 12, "3 of 12"},
               {false, 14, "3 of ?"},  // announced, but this market was drawn otherwise
               {true, std::nullopt, "3 of 3"}};
  for (const auto& c : cases) {
    ClassArea a;
    a.debrief = twoStores(3, c.finished, 12);
    EXPECT_EQ(periodsText(a, c.announced), c.text);
  }
}

TEST(ClassPage, EachLineRunsThroughItsStoresFigures) {
  const Debrief d = twoStores(2, false, 12);
  const std::string svg = chartSvg(d, Measure::kNetWorth);
  // Net worths 1000..1200 and 1500..1100: the scale runs 1000 (bottom) to 1500 (top) over
  // the plot area x 64..344, y 10..150.
  EXPECT_NE(svg.find("data-store=\"1\" data-values=\"1000.00 1100.00 1200.00\""),
            std::string::npos);
  // Three periods lie 140 apart, at x 64, 204 and 344. The height is 150 - (value - 1000) / 500 x
  // 140, so 1100 is drawn at 150 - 28 = 122 and 1200 at 94.
  EXPECT_NE(svg.find("stroke=\"#0072b2\" stroke-width=\"2\" points=\"64.0,150.0 204.0,122.0 "
                     "344.0,94.0\""),
            std::string::npos)
      << svg;
  // By the same scale 1500 is at the top, 10, then 1300 at 66 and 1100 at 122.
  EXPECT_NE(svg.find("points=\"64.0,10.0 204.0,66.0 344.0,122.0\""), std::string::npos) << svg;
  EXPECT_NE(svg.find(">1,500</text>"), std::string::npos);
  // One period and equal figures still give a scale (no division by zero).
  const std::string flat = chartSvg(twoStores(0, false, 12), Measure::kSales);
  // A scale divided by a range of zero would show up as nan in the coordinates.
  EXPECT_EQ(flat.find("nan"), std::string::npos);
  // A single period is drawn at the left edge, and a value without a range halfway up: (10 + 150)
  // / 2 = 80.
  EXPECT_NE(flat.find("points=\"64.0,80.0\""), std::string::npos) << flat;
}

// The view is put together by hand, so this checks the HTML alone, without a journal or a server.
TEST(ClassPage, TheRankingAndTheEndOfTheGame) {
  ClassView view;
  ClassArea a;
  a.debrief = twoStores(3, true, 3);  // store 2 ends at 900, store 1 at 1300
  view.areas.push_back(a);
  // The query string is passed in so that the links on the page carry the token with them, as the
  // debrief link below shows.
  const std::string html = classAreasHtml(view, "?token=ab");
  const auto first = html.find("<td class=\"manager\">Ann</td>");
  const auto second = html.find("<td class=\"manager\">&lt;b&gt;Ben&lt;/b&gt;</td>");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_NE(html.find("<h3>END OF GAME</h3>"), std::string::npos);
  EXPECT_NE(html.find("<li data-store=\"1\" value=\"1\">"), std::string::npos);
  // The manager's name is the only source of this tag, so finding it would mean a name reached the
  // page unescaped.
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("href=\"/area/C/debrief.pdf?token=ab\""), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
}

// Gives each test a fresh folder of its own, with no journal in it until the test makes one.
// Without the factor table the tests are skipped, because no market could be computed.
struct ClassJournalTest : ::testing::Test {
  void SetUp() override {
    if (!std::filesystem::exists(testing::factorFilePath())) GTEST_SKIP() << "no factor table";
    factors = testing::shippedFactors();
  }
  std::filesystem::path journal() const { return dir.path() / kJournalFile; }

  TempDirectory dir;
  FactorTable factors;
};

// Area B is played and closed first, then area A is left open in the middle of its second period.
// The view must tell the two apart and list them by letter, not in the order they were written.
TEST_F(ClassJournalTest, APlayedMarketAndOneBeingPlayed) {
  {
    // The block closes the first journal before the same file is opened again for area A.
    JournalOpening opening;
    auto j = MarketJournal::open(dir.path(), opening);
    testing::playIntoJournal(*j, factors, {'B', {"Dora", "Ed"}, 2, {}});
  }
  JournalOpening opening;
  auto j = MarketJournal::open(dir.path(), opening);
  MarketState m;
  m.factors = factors;
  SessionState s;
  NewMarket choice;
  choice.areaIndex = 0;
  choice.storeCount = 3;
  ASSERT_EQ(startNewMarket(m, s, choice), StartResult::kStarted);
  openMarket(m, s, j.get());
  for (int st = 1; st <= 3; ++st) commitStore(m, s, st, j.get());
  endPeriod(m, s, j.get());
  // A commit for the period now open. All three stores committed for the period before, so finding
  // store 1 uncommitted below shows that an ended period's commits no longer count.
  commitStore(m, s, 2, j.get());

  // Read while j still has the journal open, as it would be during a class.
  const ClassView view = readClassView(journal(), std::nullopt);
  ASSERT_EQ(view.problem, "");
  ASSERT_EQ(view.areas.size(), 2u);
  EXPECT_EQ(view.areas[0].debrief.areaLetter, 'A');
  EXPECT_TRUE(view.areas[0].sessionRunning);
  EXPECT_FALSE(view.areas[0].committed[1]);
  EXPECT_TRUE(view.areas[0].committed[2]);
  // One period end has been journaled; the opening is not counted as a played period.
  EXPECT_EQ(playedPeriods(view.areas[0].debrief), 1);
  EXPECT_FALSE(view.areas[1].sessionRunning);  // saved and left
  EXPECT_EQ(playedPeriods(view.areas[1].debrief), 2);
  EXPECT_FALSE(view.lastWritten.empty());

  // A period end changes the version the live update compares.
  for (int st = 1; st <= 3; ++st) commitStore(m, s, st, j.get());
  // Only the journal is written to here. The view read earlier keeps its old version, and a fresh
  // read has to differ from it.
  endPeriod(m, s, j.get());
  const ClassView later = readClassView(journal(), std::nullopt);
  EXPECT_NE(later.version, view.version);
  EXPECT_EQ(playedPeriods(later.areas[0].debrief), 2);
}

TEST_F(ClassJournalTest, ReadingWritesNothingAndRunsNoPlantedSql) {
  {
    JournalOpening opening;
    auto j = MarketJournal::open(dir.path(), opening);
    testing::playIntoJournal(*j, factors, {'A', {"Ann", "Ben"}, 1, {}});
  }
  // A view that would run for ever and a trigger, planted with SQLite's own calls: the
  // journal is then not the game's own, and it is refused in bounded time, writing nothing.
  testing::exec(journal(),
                "CREATE VIEW forever AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1"
                " FROM n) SELECT i FROM n; CREATE TRIGGER t AFTER UPDATE ON markets BEGIN"
                " SELECT count(*) FROM forever; END;");
  // Taken after the planting, so a difference can only come from reading.
  const auto before = filesIn(dir.path());
  const auto start = std::chrono::steady_clock::now();
  const ClassView view = readClassView(journal(), std::nullopt);
  // The recursive view has no end, so running it even once would go far past this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_NE(view.problem, "");
  EXPECT_TRUE(view.areas.empty());
  EXPECT_EQ(filesIn(dir.path()), before);

  // A markets table put aside for that view: refused, in bounded time.
  testing::exec(journal(),
                "DROP TRIGGER t; ALTER TABLE markets RENAME TO old_markets;"
                " CREATE VIEW markets AS SELECT m.* FROM old_markets m, forever;");
  const auto again = std::chrono::steady_clock::now();
  // Now markets is itself a view over the endless one, so a plain select from it would never come
  // back. The refusal has to come before the table is queried.
  const ClassView planted = readClassView(journal(), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(4));
  EXPECT_NE(planted.problem, "");
  EXPECT_TRUE(planted.areas.empty());
  // A missing file is reported as a problem too, and only the first 17 characters of the message
  // are compared.
  EXPECT_EQ(readClassView(dir.path() / "none.db", std::nullopt).problem.substr(0, 17),
            "there is no journ");
}

// Runs a real server on the loopback address and asks it for pages as a browser would, with and
// without the token, and finally checks the folder for new files.
TEST_F(ClassJournalTest, TheServerAnswersOnlyGetWithItsToken) {
  {
    JournalOpening opening;
    auto j = MarketJournal::open(dir.path(), opening);
    testing::playIntoJournal(*j, factors, {'A', {"Ann", "Ben"}, 2, {}});
  }
  ClassServerOptions options;
  options.directory = dir.path();
  options.token = newClassToken();
  ASSERT_EQ(options.token.size(), 32u);
  ClassServer server(options);
  std::string error;
  // Binding comes before the thread starts, so the port is known when the client is made.
  ASSERT_TRUE(server.bind(error)) << error;
  // run() occupies its thread until stop() is called, so it gets one of its own.
  std::thread runner([&] { server.run(); });
  httplib::Client client("127.0.0.1", server.port());
  const std::string t = "?token=" + options.token;

  const auto page = client.Get("/" + t);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self'"),
            std::string::npos);
  EXPECT_NE(page->body.find("Market area A"), std::string::npos);
  // No token and a wrong one of the right length both give 403. With the right token, an area
  // without a market gives 404, and so does the journal's own name, whether asked for directly or
  // by way of an area path.
  const struct {
    std::string path;
    int status;
  } gets[] = {{"/", 403},
              {"/?token=" + std::string(32, '0'), 403},
              {"/class.js" + t, 200},
              {"/area/A/decisions" + t, 200},
              {"/area/B/decisions" + t, 404},
              {"/area/../BIJOURNL.DB" + t, 404},
              {"/BIJOURNL.DB" + t, 404}};
  for (const auto& g : gets) {
    const auto r = client.Get(g.path);
    ASSERT_TRUE(r) << g.path;
    EXPECT_EQ(r->status, g.status) << g.path;
  }
  const auto pdf = client.Get("/area/A/debrief.pdf" + t);
  ASSERT_TRUE(pdf);
  // The signature a PDF file begins with.
  EXPECT_EQ(pdf->body.substr(0, 5), "%PDF-");
  const auto xlsx = client.Get("/area/A/workbook.xlsx" + t);
  ASSERT_TRUE(xlsx);
  // A workbook is a zip archive, and those begin with PK.
  EXPECT_EQ(xlsx->body.substr(0, 2), "PK");
  const auto post = client.Post("/" + t, "x", "text/plain");
  ASSERT_TRUE(post);
  // Refused for its method although the token is right.
  EXPECT_EQ(post->status, 405);
  const auto del = client.Delete("/" + t);
  ASSERT_TRUE(del);
  EXPECT_EQ(del->status, 405);
  // stop() has to come before join(), which otherwise waits for a run() that does not return.
  server.stop();
  runner.join();
  // The debrief and the workbook were served as well, and neither left a file in the folder.
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{kJournalFile}));
}

// Linux lists one entry for each thread of the process in this directory.
std::size_t threadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Connects by hand because an HTTP client would send a request at once. The caller owns the
// descriptor and closes it.
int connectIdle(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return fd;
}

// Without a token the server answers requests that name it by its own address and port. The folder
// has no journal, which is a page with a message and not an error.
TEST_F(ClassJournalTest, TheLoopbackServerAnswersItsOwnNamesWithBoundedWorkers) {
  ClassServerOptions options;
  options.directory = dir.path();  // no journal yet
  ClassServer server(options);
  std::string error;
  ASSERT_TRUE(server.bind(error)) << error;
  std::thread runner([&] { server.run(); });
  httplib::Client client("127.0.0.1", server.port());
  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("there is no journal BIJOURNL.DB here yet"), std::string::npos);
  const std::string port = ":" + std::to_string(server.port());
  for (const std::string& host :
       std::vector<std::string>{"rebound.example" + port, "127.0.0.1", "127.0.0.1:1"}) {
    // The name and the port must both fit: a foreign name with the right port, the right address
    // without a port and the right address with another port are each refused.
    const auto r = client.Get("/", {{"Host", host}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403) << host;
  }

  // Connections that send nothing take no thread of their own, are closed after the
  // keep-alive time, and a request still gets its answer meanwhile.
  const std::size_t threads = threadCount();
  std::vector<int> idle;
  for (int i = 0; i < 12; ++i) idle.push_back(connectIdle(server.port()));
  // Time for the server to accept the twelve connections, so that a thread started for one of them
  // would be counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(threadCount(), threads);
  httplib::Client other("127.0.0.1", server.port());
  // Long enough for this request to be answered even if it has to wait for idle connections to be
  // closed.
  other.set_read_timeout(20, 0);
  const auto waited = other.Get("/version");
  ASSERT_TRUE(waited);
  EXPECT_EQ(waited->body, "none");
  for (const int fd : idle) {
    // recv gives 0 when the other side has closed and -1 when these 20 seconds run out, so the
    // check below passes only for a close.
    timeval limit{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char c = 0;
    EXPECT_EQ(::recv(fd, &c, 1, 0), 0);  // closed by the server, not timed out here
    ::close(fd);
  }
  server.stop();
  runner.join();
}

}  // namespace
}  // namespace blax
