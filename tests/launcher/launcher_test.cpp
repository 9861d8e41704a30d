// The launcher's decisions, played on a fake system: which directory, what is copied into
// it, which program runs next with which arguments, what is said and which exit status.

#include "launcher/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "filebase/filebase.h"
#include "filebase/startup_stamp.h"
#include "initializer/initial_records.h"

namespace fs = std::filesystem;
using blax::launcher::Environment;
using blax::launcher::Installation;
using blax::launcher::Request;

namespace {

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// plainly instead of throwing.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes missing parent folders and replaces an existing file. The stream is a temporary, closed at
// the end of the statement, so the bytes are in the file before the next step looks for them.
void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// In runs the program is the bare file name, but in replacedBy it is the whole path, so the two
// are compared with different expectations. The defaulted equality lets a test compare a complete
// list of runs, order included.
struct Call {
  std::string program;  // the file name
  std::vector<std::string> args;
  bool quiet = false;
  bool operator==(const Call&) const = default;
};

// Runs nothing: records what would run, answers with the exit codes a test sets, and keeps
// a clock that moves only when the launcher pauses.
class FakeSystem : public blax::launcher::LaunchSystem {
 public:
  std::map<std::string, int> codes;                      // by program name; 0 when not set
  std::map<std::string, std::function<void()>> effects;  // what a program leaves behind
  std::vector<Call> runs;
  std::optional<Call> replacedBy;
  std::optional<fs::path> entered;
  std::time_t clock = 0;  // seconds, advanced by the pauses
  // The single source of passing time: localNow and steadyNow both derive from it, while clock
  // itself stays where startAt put it. Tests read it to see how long the launcher would have
  // waited.
  int pausedMs = 0;
  bool terminal = false;
  int enters = 0;

  // 2027-01-04 14:20:ss in UTC.
  void startAt(int second) {
    std::tm t{};
    // A tm counts years from 1900 and months from 0, so 127 is 2027 and 0 is January.
    t.tm_year = 127, t.tm_mon = 0, t.tm_mday = 4, t.tm_hour = 14, t.tm_min = 20, t.tm_sec = second;
    // timegm takes the fields as UTC and localNow turns them back with gmtime_r, so the machine's
    // time zone does not shift the fake's local time.
    clock = ::timegm(&t);
  }

  int runAndWait(const fs::path& program, const std::vector<std::string>& args,
                 bool quiet) override {
    const std::string name = program.filename().string();
    runs.push_back({name, args, quiet});
    // The effect comes before the exit code is answered, so files a program leaves are there when
    // the launcher goes on. The lookup with count avoids adding an empty function to the map and
    // then calling it.
    if (effects.count(name)) effects[name]();
    return codes.count(name) ? codes[name] : 0;
  }
  int replaceBy(const fs::path& program, const std::vector<std::string>& args) override {
    // Keeps the whole path, so tests can tell that the program comes from the installation's
    // folder. Unlike a real replacement of the process this returns, and the tests that get here
    // expect launch to answer 0.
    replacedBy = Call{program.string(), args, false};
    return 0;
  }
  bool enter(const fs::path& directory) override {
    entered = directory;
    return true;
  }
  std::tm localNow() override {
    // Whole seconds only: after a start at second 5, a pause of 4999 ms still reads as second 9,
    // and 5000 ms as second 10.
    const std::time_t now = clock + pausedMs / 1000;
    std::tm t{};
    ::gmtime_r(&now, &t);
    return t;
  }
  std::chrono::steady_clock::time_point steadyNow() override {
    // Counts from the clock's epoch and moves by the pauses alone, so a wait measured against it
    // ends without real time going by.
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(pausedMs));
  }
  void pause(std::chrono::milliseconds time) override {
    pausedMs += static_cast<int>(time.count());
  }
  bool interactive() override { return terminal; }
  void waitForEnter() override { ++enters; }
};

// An installation in a fresh folder: the programs, the shipped table and picture.
class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's in this very string, which is why root is taken
    // from it only after the call.
    std::string pattern = (fs::temp_directory_path() / "blax-launcher-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    installation.programs = root / "inst" / "bin";
    // Normalized so that the path has no dot-dot steps left and matches, character for character,
    // the paths expected in the messages.
    installation.data = (installation.programs / BLAX_DATA_FROM_PROGRAMS).lexically_normal();
    // blaxexport is left out on purpose: the export test first checks what is said without it and
    // then adds it. The owner's permissions include execution, so the files can pass for programs.
    for (const char* program : {"BLAX31", "blaxinit", "blax"}) {
      write(installation.programs / program, "#!/bin/sh\n");
      fs::permissions(installation.programs / program, fs::perms::owner_all);
    }
    write(installation.data / blax::kFactorFile, "shipped factors");
    write(installation.data / "blax31x.PCX", "picture");
    // A window front end installed beside the programs.
    write(installation.programs / "blax-window.so", "module");
    // The folder is named but not created, so a first start has to make both it and the game
    // directory in it.
    environment.xdgDataHome = (root / "data").string();
    directory = root / "data" / "blax";
    // blaxinit makes a filebase: its system log is enough to count.
    fake.effects["blaxinit"] = [this] { write(directory / blax::kSystemLogFile, "log"); };
    // From second 10 on, one second's wait is enough for the game's stamp to sort after
    // blaxinit's. Tests about the longer wait set second 5 themselves.
    fake.startAt(30);
  }
  void TearDown() override { fs::remove_all(root); }

  // What is said gathers in one stream over several launches, so a test that launches again and
  // compares the whole text has to empty it in between.
  int launch(const Request& request) {
    return blax::launcher::launch(request, installation, environment, fake, said);
  }

  fs::path root, directory;
  Installation installation;
  Environment environment;
  FakeSystem fake;
  std::ostringstream said;
};

TEST(LauncherDirectory, FromTheDataHomeOrTheHome) {
  // The data home wins when it is an absolute path; empty or relative, it gives way to the home,
  // and that in turn to the account's home under the same rule. A relative path is passed over
  // because it would depend on where blax was started. With no absolute path left there is no
  // default.
  const struct {
    Environment environment;
    std::optional<fs::path> directory;
  } cases[] = {
      {{"/x/data", "/home/ann", "", ""}, "/x/data/blax"},
      {{"relative", "/home/ann", "", ""}, "/home/ann/.local/share/blax"},
      {{"", "/home/ann", "/home/other", ""}, "/home/ann/.local/share/blax"},
      {{"", "", "/home/account", ""}, "/home/account/.local/share/blax"},
      {{"", "nohome", "/home/account", ""}, "/home/account/.local/share/blax"},
      {{"", "", "", ""}, std::nullopt},
      {{"", "", "relative", ""}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment.xdgDataHome + "|" + c.environment.home + "|" +
                 c.environment.accountHome);
    EXPECT_EQ(blax::launcher::defaultDirectory(c.environment), c.directory);
  }
}

TEST(LauncherClock, TheGameStartsOnceItsStampSortsAfterBlaxinits) {
  const auto at = [](int minute, int second) {
    std::tm t{};
    // Days of the year count from 0, so 3 is January 4.
    t.tm_year = 127, t.tm_yday = 3, t.tm_hour = 14, t.tm_min = minute, t.tm_sec = second;
    return t;
  };
  // Stamps compare as text, blaxinit's seconds padded with a zero and the game's with a space. A
  // space sorts before a digit, so after "03" the game's " 9" still sorts earlier and "10" is the
  // first that sorts later. From second 10 on the next second will do, as 12 then 13 shows, while
  // an equal stamp is not enough. A later minute settles it whatever the seconds are.
  const struct {
    std::tm initialized, now;
    bool mayStart;
  } cases[] = {
      {at(20, 3), at(20, 3), false},  {at(20, 3), at(20, 9), false},
      {at(20, 3), at(20, 10), true},  {at(20, 12), at(20, 12), false},
      {at(20, 12), at(20, 13), true}, {at(20, 59), at(21, 0), true},
      {at(20, 5), at(21, 5), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.initialized.tm_sec) + " then " + std::to_string(c.now.tm_min) +
                 ":" + std::to_string(c.now.tm_sec));
    EXPECT_EQ(blax::launcher::gameMayStart(c.initialized, c.now), c.mayStart);
  }
}

TEST_F(LauncherTest, FindsTheInstallationBesideItselfOrSaysWhatIsMissing) {
  // The path given is that of the launcher itself; its folder is where the other programs are
  // looked for.
  const auto found = blax::launcher::installationBeside(installation.programs / "blax", said);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->programs, installation.programs);
  EXPECT_EQ(found->data, installation.data);
  EXPECT_EQ(said.str(), "");

  // One program less is enough to refuse the installation, and the message names the one that is
  // missing. The stream was still empty, so the whole text can be compared.
  fs::remove(installation.programs / "blaxinit");
  EXPECT_FALSE(blax::launcher::installationBeside(installation.programs / "blax", said));
  EXPECT_EQ(said.str(), "blax: blaxinit is not installed beside blax in " +
                            installation.programs.string() + "\n");
}

TEST_F(LauncherTest, FirstStartCopiesTheShippedFilesRunsBlaxinitAndWaitsForTheGame) {
  fake.startAt(5);  // blaxinit's stamp at second 5: the game may start from second 10
  // The request holds whether this is an export, the directory if one was given, and the options
  // to pass on.
  EXPECT_EQ(launch({false, std::nullopt, {"--mono"}}), 0);

  EXPECT_EQ(read(directory / blax::kFactorFile), "shipped factors");
  EXPECT_EQ(read(directory / "blax31x.PCX"), "picture");
  // The data home, made by blax, is private; nothing is left of the copies or the probe.
  EXPECT_EQ(fs::status(root / "data").permissions() & fs::perms::all, fs::perms::owner_all);
  // Three entries: the factor table, the picture and the log that the fake blaxinit left. A
  // leftover temporary copy or write probe would make a fourth.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), {}), 3);

  // The game judges its options first, quietly; blaxinit gets only the front end's.
  const std::vector<Call> runs = {{"BLAX31", {"--mono", "--help"}, true}, {"blaxinit", {}, false}};
  // The options go to BLAX31 with --help added, which has it judge them without starting play. The
  // game proper is not in this list, because it takes the launcher's place instead of being waited
  // for.
  EXPECT_EQ(fake.runs, runs);
  EXPECT_EQ(fake.entered, directory);
  ASSERT_TRUE(fake.replacedBy);
  EXPECT_EQ(fake.replacedBy->program, (installation.programs / "BLAX31").string());
  EXPECT_EQ(fake.replacedBy->args, std::vector<std::string>{"--mono"});
  // From second 5 to second 10 is 5000 ms. The range up to 5100 leaves room for a launcher that
  // pauses in small steps and may overshoot slightly.
  EXPECT_GE(fake.pausedMs, 5000);
  EXPECT_LE(fake.pausedMs, 5100);
  EXPECT_EQ(said.str(), "blax: the new filebase is ready; the game starts in a few seconds ...\n");
}

TEST_F(LauncherTest, LaterStartKeepsTheDirectorysFilesAndRunsOnlyTheGame) {
  write(directory / blax::kFactorFile, "tuned factors");
  write(directory / "blax31x.PCX", "own picture");
  // The system log is what marks the directory as holding a filebase, so blaxinit has no work
  // here.
  write(directory / blax::kSystemLogFile, "log");
  // The directory's table is the newer: nothing to mention.
  fs::last_write_time(
      directory / blax::kFactorFile,
      fs::last_write_time(installation.data / blax::kFactorFile) + std::chrono::hours(1));
  EXPECT_EQ(launch({false, std::nullopt, {}}), 0);
  EXPECT_EQ(read(directory / blax::kFactorFile), "tuned factors");
  EXPECT_EQ(read(directory / "blax31x.PCX"), "own picture");
  // Not even the options are checked by a separate run: with a filebase present the game can judge
  // them itself.
  EXPECT_TRUE(fake.runs.empty());
  EXPECT_TRUE(fake.replacedBy);
  EXPECT_EQ(fake.pausedMs, 0);
  EXPECT_EQ(said.str(), "");
}

TEST_F(LauncherTest, ANewerInstalledFactorTableIsMentionedAndWaitedForOnATerminal) {
  write(directory / blax::kFactorFile, "tuned factors");
  write(directory / blax::kSystemLogFile, "log");
  fs::last_write_time(
      directory / blax::kFactorFile,
      fs::last_write_time(installation.data / blax::kFactorFile) - std::chrono::hours(1));
  // With a terminal the notice must stay readable until the player has seen it, since the game
  // takes over the screen next.
  fake.terminal = true;
  EXPECT_EQ(launch({false, std::nullopt, {}}), 0);
  // The older table is kept although a newer one is installed: the directory's copy may have been
  // tuned, so replacing it is left to the player.
  EXPECT_EQ(read(directory / blax::kFactorFile), "tuned factors");
  EXPECT_EQ(said.str(), "blax: a newer factor table is installed:\n        " +
                            (installation.data / blax::kFactorFile).string() +
                            "\n      The game directory keeps its own:\n        " +
                            (directory / blax::kFactorFile).string() +
                            "\n      To play with the new one, delete the directory's copy; "
                            "blax copies\n      the installed one on the next start.\n"
                            "Press Enter to start the game.");
  EXPECT_EQ(fake.enters, 1);
  EXPECT_TRUE(fake.replacedBy);
}

TEST_F(LauncherTest, AWindowsFirstFilebaseIsMadeWithoutBlaxinit) {
  // The window is chosen through the environment here, with no option on the command line.
  environment.frontEnd = "window";
  fake.startAt(5);
  EXPECT_EQ(launch({false, std::nullopt, {}}), 0);
  // blaxinit's filebase, stamped at the start (second 5, written "05" as blaxinit does).
  const auto stamp = blax::makeStartupStamp({2027, 1, 4, 14, 20, 5}, blax::SecondsPadding::kZero);
  // The files must match byte for byte what initialFilebase makes for the stamp of second 5, so
  // the launcher has to use the moment before its wait, not the one after it.
  for (const auto& file : blax::initialFilebase(stamp)) {
    EXPECT_EQ(read(directory / file.name), std::string(file.bytes.begin(), file.bytes.end()))
        << file.name;
  }
  // Neither blaxinit nor a check of options runs: the launcher writes the filebase itself, and no
  // options were given.
  EXPECT_TRUE(fake.runs.empty());
  // The game's stamp (" 5" in that minute) must sort after it: second 10.
  EXPECT_EQ(fake.pausedMs, 5000);
  ASSERT_TRUE(fake.replacedBy);
  EXPECT_EQ(fake.replacedBy->args, std::vector<std::string>{});
}

// Each way a start can stop before the game, with what is said and the exit status.
TEST_F(LauncherTest, AStartThatStopsSaysWhyWithItsExitStatus) {
  // A program's own exit status is handed on unchanged, such as 2, 3 or 130, the shell's usual
  // number for an interrupt (128 + 2). The code -1 stands for a program that could not be started
  // and becomes 1. A refused option stops the start before the directory is made; trouble at
  // blaxinit comes after that.
  const struct {
    const char* name;
    std::vector<std::string> forGame;
    int gameCheck, blaxinit;
    bool blaxinitMakesFilebase;
    int status;
    const char* said;
    bool directoryMade;
  } cases[] = {
      {"options refused", {"--bad"}, 2, 0, true, 2, "", false},
      {"game not started", {"--bad"}, -1, 0, true, 1, "", false},
      {"killed option check", {"-x"}, 130, 0, true, 130, "", false},
      {"blaxinit failed", {}, 0, 3, true, 3, "", true},
      {"blaxinit not started", {}, 0, -1, false, 1, "", true},
      {"Esc at blaxinit",
       {},
       0,
       0,
       false,
       1,
       "blax: no filebase was made in DIR, so the game was not started\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes every round a first start again; a filebase left by an earlier case would keep
    // blaxinit from being run.
    fs::remove_all(root / "data");
    said.str("");
    fake.replacedBy.reset();
    fake.codes = {{"BLAX31", c.gameCheck}, {"blaxinit", c.blaxinit}};
    // The effect is not put back, so the cases that need a filebase must stand before the first
    // that does not. A new case added at the end would run without one.
    if (!c.blaxinitMakesFilebase) fake.effects.erase("blaxinit");
    EXPECT_EQ(launch({false, std::nullopt, c.forGame}), c.status);
    std::string expected = c.said;
    // The directory's name is known only once the test runs, so the table holds DIR in its place.
    if (const auto at = expected.find("DIR"); at != std::string::npos) {
      expected.replace(at, 3, directory.string());
    }
    EXPECT_EQ(said.str(), expected);
    EXPECT_EQ(fs::exists(directory), c.directoryMade);
    EXPECT_FALSE(fake.replacedBy);
  }
}

TEST_F(LauncherTest, TheGamesOwnHelpAndVersionNeedNoDirectory) {
  // These options ask for a text and no play, so they go straight to the game with nothing
  // prepared first.
  for (const char* option : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(option);
    fake.replacedBy.reset();
    EXPECT_EQ(launch({false, std::nullopt, {option}}), 0);
    ASSERT_TRUE(fake.replacedBy);
    EXPECT_EQ(fake.replacedBy->args, std::vector<std::string>{option});
  }
  // Checks the parent folder, so that not even the data home may have been created along the way.
  EXPECT_FALSE(fs::exists(root / "data"));
  EXPECT_FALSE(fake.entered);
}

TEST_F(LauncherTest, ADirectoryThatCannotBeUsedIsRefusedBeforeAnythingIsMade) {
  // A plain file stands where the directory should be, so the path exists but cannot serve.
  write(root / "shared", "a file");
  EXPECT_EQ(launch({false, root / "shared", {}}), 1);
  EXPECT_EQ(said.str(), "blax: cannot use " + (root / "shared").string() +
                            " as the game directory: it is not a directory\n");

  said.str("");
  // A missing shipped table has to be noticed before the new directory is made, or a half-prepared
  // one would stay behind; the check after the message is for that.
  fs::remove(installation.data / blax::kFactorFile);
  EXPECT_EQ(launch({false, root / "class", {}}), 1);
  EXPECT_EQ(said.str(), std::string("blax: the factor table BIFACTRS.DAT is not installed in ") +
                            installation.data.string() + "\n");
  EXPECT_FALSE(fs::exists(root / "class"));

  said.str("");
  // With each path empty there is no default directory and none is given, so the message has to
  // point to --dir.
  environment = {};
  EXPECT_EQ(launch({false, std::nullopt, {}}), 1);
  EXPECT_EQ(said.str(),
            "blax: cannot tell the home directory; give the game directory with --dir DIR\n");
  EXPECT_FALSE(fake.replacedBy);
}

TEST_F(LauncherTest, AGivenDirectoryIsMadeAsUsualAndAnOddGameFileStopsTheStart) {
  const fs::path shared = root / "class" / "blax";
  write(shared / blax::kFactorFile, "class factors");
  // A folder under the history file's name: the name exists, yet the game could not read or write
  // it as a file.
  fs::create_directory(shared / blax::kHistoryFile);
  EXPECT_EQ(launch({false, shared, {}}), 1);
  // The exact wording is left open; it is enough that the offending file is named and that the
  // line begins with the program's name.
  EXPECT_NE(said.str().find(blax::kHistoryFile), std::string::npos) << said.str();
  EXPECT_EQ(said.str().rfind("blax: ", 0), 0u) << said.str();
  EXPECT_TRUE(fake.runs.empty());
  EXPECT_FALSE(fake.replacedBy);
  // With a directory given, the default one must not be made as well, although the environment
  // still points to it.
  EXPECT_FALSE(fs::exists(root / "data"));
}

#if BLAX_WINDOW_BUILT
// The window can be asked for by option or by environment, and the advice has to fit the way it
// was asked: leaving out --window would not help someone whose environment names the window.
TEST_F(LauncherTest, AMissingWindowFrontEndIsSaidWithTheWayToTheTerminal) {
  fs::remove(installation.programs / "blax-window.so");
  EXPECT_EQ(launch({false, std::nullopt, {"--window"}}), 1);
  EXPECT_EQ(said.str(),
            "blax: the window front end is not installed: install the package blax-window,\n"
            "blax: or start blax without --window to play in the terminal.\n");
  said.str("");
  environment.frontEnd = "window";
  EXPECT_EQ(launch({false, std::nullopt, {}}), 1);
  EXPECT_EQ(said.str(),
            "blax: the window front end is not installed: install the package blax-window,\n"
            "blax: or start blax with BLAX_FRONTEND=terminal to play in the terminal.\n");
  // The missing module is found before the directory is prepared, so both failed starts leave
  // nothing behind.
  EXPECT_FALSE(fs::exists(directory));
  EXPECT_FALSE(fake.replacedBy);
}
#endif

TEST_F(LauncherTest, ExportRunsBlaxexportOnTheDirectorysJournalUnlessOneIsNamed) {
  // blaxexport comes in a package of its own, so its absence is answered with the package to
  // install.
  EXPECT_EQ(launch({true, std::nullopt, {"--csv", "out"}}), 1);
  EXPECT_EQ(said.str(), "blax: blaxexport is not installed: install the package blax-export.\n");

  write(installation.programs / "blaxexport", "#!/bin/sh\n");
  fs::permissions(installation.programs / "blaxexport", fs::perms::owner_all);
  const std::string journal = (directory / "BIJOURNL.DB").string();
  // The directory's journal goes in front of the given options unless they name one themselves, as
  // two words or joined with an equals sign. In the last case --journal follows the double dash
  // that ends the options, so it is a plain argument and the directory's journal is still added.
  const struct {
    std::vector<std::string> given, passed;
  } cases[] = {
      {{"--csv", "out"}, {"--journal", journal, "--csv", "out"}},
      {{"--journal", "j.db", "--list"}, {"--journal", "j.db", "--list"}},
      {{"--journal=j.db", "--list"}, {"--journal=j.db", "--list"}},
      {{"--", "--journal"}, {"--journal", journal, "--", "--journal"}},
  };
  for (const auto& c : cases) {
    fake.replacedBy.reset();
    EXPECT_EQ(launch({true, std::nullopt, c.given}), 0);
    ASSERT_TRUE(fake.replacedBy);
    EXPECT_EQ(fake.replacedBy->program, (installation.programs / "blaxexport").string());
    EXPECT_EQ(fake.replacedBy->args, c.passed);
  }
  // Nothing is prepared for an export.
  EXPECT_FALSE(fs::exists(directory));
  // The export takes the launcher's place directly, with no check of options and no blaxinit
  // before it.
  EXPECT_TRUE(fake.runs.empty());
}

}  // namespace
