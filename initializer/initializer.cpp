/*
 * Asks for Enter or Esc, then builds a new, empty filebase of five files and reports its progress
 * on a text screen. After Enter, run takes the filebase lock and looks for names that cannot be
 * replaced before anything is written. drawSetupScreen then prepares the file contents and
 * createFiles stages and commits them, so the two must run in that order. Quitting, a refused
 * lock, a blocked name and success all lead to the same closing screen, while a failed write
 * leaves by a FatalError.
 */
#include "initializer/initializer.h"

#include <array>
#include <cstring>
#include <string>

#include "console/kit.h"
#include "filebase/atomic_file_set.h"
#include "filebase/shared_folder.h"
#include "initializer/initial_records.h"
#include "platform/clock.h"
#include "platform/scan_codes.h"
#include "platform/text_screen.h"
#include "platform/vga.h"
#include "records/fatal_error.h"

namespace blax {
namespace {

// Screen attributes in decimal, with the background in the high four bits and the foreground in
// the low four: 112 is 0x70, black on light grey.
constexpr std::uint8_t kNormal = 7;
constexpr std::uint8_t kHeaderFrame = 1;
constexpr std::uint8_t kHighlight = 11;
constexpr std::uint8_t kKeyWord = 12;
constexpr std::uint8_t kKeyLabel = 112;
constexpr std::uint8_t kMessageLine = 79;
constexpr std::uint8_t kFinishedMono = 15;
constexpr std::uint8_t kFinishedColour = 113;

// Line-drawing characters of code page 437.
constexpr std::uint8_t kVerticalBar = 179;
constexpr std::uint8_t kHorizontalLine = 196;
constexpr std::uint8_t kUpJoint = 193;

// The Enter key drawn as a left-pointing triangle, a line and a lower-right corner.
const std::string kEnterLabel = std::string(" ") + '\x11' + '\xC4' + '\xD9' + " ";
constexpr const char* kTitle = "SETUP FILEBASE";

constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Each file gets one row, so the five labels and their check marks stand on rows 16 to 20.
constexpr int kFirstLabelRow = 16;
constexpr int kCheckMarkColumn = 36;

std::string repeat(std::uint8_t ch, int n) {
  return std::string(static_cast<std::size_t>(n), static_cast<char>(ch));
}

// Text that already fills the width is returned whole, not cut, which also keeps the unsigned
// subtraction from wrapping. The 14-character title in a width of 27 gets 13 blanks in front.
std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Holds the state of one setup run. The Pc and Filebase are kept by reference and must outlive the
// object.
class Initializer {
 public:
  Initializer(Pc& pc, Filebase& filebase)
      : pc_(pc), filebase_(filebase), kit_(pc), monochrome_(pc.screen.monochromeAdapter()) {}

  // Returns 0 for every ending that does not throw, so the result does not tell a finished setup
  // from one that was quit or refused.
  int run() {
    kit_.clearScreen();
    if (!monochrome_) kit_.setVideoMode(Vga::kColourText);
    kit_.hideCursor();

    drawStartScreen();
    if (waitForStartOrQuit()) {
      // The lock comes first: without it neither the names are checked nor any file written.
      StartupResult locked = filebase_.lock();
      if (!locked.ok()) {
        showMessage(locked.message);
      } else if (const std::string blocked = blockedName(); !blocked.empty()) {
        showMessage(blocked);
      } else {
        drawSetupScreen();
        createFiles();
      }
    }

    // The time is read afresh, so this line shows the end of the run while row 3 keeps the time
    // the setup began.
    StampTime now = timeNow();
    StartupStamp stamp = makeStartupStamp(now, SecondsPadding::kZero);
    kit_.write(2, 22, kNormal, dateText(now, stamp));
    const std::string time = clockText(stamp) + "    ";
    kit_.write(16, 22, kNormal, time);
    // The column follows from the length of the time text: eight characters and four blanks put
    // the word block at column 28.
    kit_.write(16 + static_cast<int>(time.size()), 22,
               monochrome_ ? kFinishedMono : kFinishedColour, "  Finished  ");
    showMessage(" Press ANY KEY to  E X I T");

    kit_.setTextAttribute(kNormal);
    kit_.clearScreen();
    // The cursor was hidden at the start and gets the usual text shape back, which lies on
    // different scan lines for monochrome and colour adapters.
    if (monochrome_) {
      pc_.screen.setCursorShape(11, 12);
    } else {
      pc_.screen.setCursorShape(6, 7);
    }
    return 0;
  }

 private:
  StampTime timeNow() const {
    DateTime t = pc_.clock.now();
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
  }

  static std::string dateText(const StampTime& now, const StartupStamp& stamp) {
    char year[16];
    std::snprintf(year, sizeof year, "%04d", now.year);
    const char* month = now.month >= 1 && now.month <= 12 ? kMonthNames[now.month - 1] : "???";
    return std::string(year) + "/" + month + "/" + stamp.dd + " ";
  }

  static std::string clockText(const StartupStamp& stamp) {
    return stamp.hh + ":" + stamp.mi + ":" + stamp.ss;
  }

  void drawStartScreen() {
    kit_.write(16, 6, kNormal, "This program initializes the BLAX INC. filebase.");
    kit_.write(16, 12, kNormal, "Press ... ");
    kit_.write(33, 12, kKeyLabel, kEnterLabel);
    kit_.write(41, 12, kNormal, "to ");
    kit_.write(44, 12, kKeyWord, "START");
    kit_.write(33, 14, kKeyLabel, kEscLabel);
    kit_.write(41, 14, kNormal, "to ");
    kit_.write(44, 14, kKeyWord, "QUIT");
  }

  // True for Enter (start), false for Escape (quit); every other key is ignored.
  bool waitForStartOrQuit() {
    for (;;) {
      const std::uint8_t key = kit_.readKey().scan;
      if (key == scan::kEnter) return true;
      if (key == scan::kEsc) return false;
    }
  }

  void drawHeader() {
    const std::string blanks(79, ' ');
    kit_.setTextAttribute(kNormal);
    kit_.clearScreen();
    const std::string bar(1, static_cast<char>(kVerticalBar));
    const std::string title = rightAligned(kTitle, 27);
    if (monochrome_) {
      kit_.write(1, 1, kHeaderFrame, blanks);
      kit_.write(2, 1, kHeaderFrame,
                 "BLAX INC." + bar + std::string(14, ' ') + " " + bar + std::string(12, ' ') + bar +
                     std::string(12, ' ') + bar + title);
    } else {
      kit_.write(1, 1, kNormal, blanks);
      // The bars fall on columns 11, 27, 40 and 52, and the joints in the row below use the same
      // spacing; a change to one row needs the same change in the other.
      kit_.write(2, 1, kHeaderFrame,
                 std::string(9, ' ') + bar + std::string(15, ' ') + bar + std::string(12, ' ') +
                     bar + std::string(11, ' ') + bar);
      const std::string joint(1, static_cast<char>(kUpJoint));
      kit_.write(2, 2, kHeaderFrame,
                 repeat(kHorizontalLine, 9) + joint + repeat(kHorizontalLine, 15) + joint +
                     repeat(kHorizontalLine, 12) + joint + repeat(kHorizontalLine, 11) + joint +
                     repeat(kHorizontalLine, 27));
      // The name and title go on after the frame, whose blanks would otherwise wipe the name.
      kit_.write(2, 1, kHighlight, "BLAX INC.");
      kit_.write(53, 1, kHighlight, title);
    }
    kit_.write(1, 24, kNormal, blanks);
  }

  // Takes the time once and uses it both for the screen and for the file contents, so the log's
  // date agrees with the one shown. It also fills files_, which createFiles needs.
  void drawSetupScreen() {
    drawHeader();
    setupTime_ = timeNow();
    setupStamp_ = makeStartupStamp(setupTime_, SecondsPadding::kZero);
    kit_.write(2, 3, kNormal, dateText(setupTime_, setupStamp_));
    kit_.write(16, 3, kNormal, clockText(setupStamp_) + " ");
    kit_.write(16, 12, kNormal, "Stand by ...");
    kit_.write(16, 14, kNormal, "BLAX INC. Filebase Initialization in Progress");
    files_ = initialFilebase(setupStamp_);
    for (std::size_t i = 0; i < files_.size(); ++i) {
      kit_.write(16, kFirstLabelRow + static_cast<int>(i), kHighlight, files_[i].label);
    }
  }

  // A directory under a file's name cannot be replaced by the file: said before anything
  // is written. (Anything else planted there is replaced.)
  std::string blockedName() const {
    for (const char* name :
         {kSystemLogFile, kActivitySummaryFile, kStoreDetailFile, kHistoryFile, kDecisionFile}) {
      if (oddEntry(filebase_.directory() / name) == "a directory") {
        return fitMessageLine(oddEntryMessage(name, "a directory"));
      }
    }
    return {};
  }

  // Every file is written whole under a temporary name first; the five replace the old
  // filebase together, so a half-made filebase is never taken for a complete one.
  void createFiles() {
    AtomicFileSet set(filebase_.fileOps(), filebase_.directory());
    std::string unfinished;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      IoStatus s = set.stage(files_[i].name, files_[i].bytes);
      // Throws before anything has been committed, so the old files are still in place.
      if (!s.ok()) fail(files_[i].name, s);
      // The commit runs before the last check mark is drawn. The first four marks therefore mean
      // that a file is staged, and the fifth that the whole set has been put in place.
      if (i + 1 == files_.size()) {
        s = set.commit();
        // Past its commit point the new filebase is there: what a later step left undone,
        // the next start of either program finishes.
        if (!s.ok() && !set.landed()) fail(set.failedFile(), s);
        if (!s.ok()) {
          unfinished = fitMessageLine(" Filebase made; finished at next start (" +
                                      set.failedFile() + ": " + describeOsError(s.code) + ")");
        }
      }
      kit_.writeChar(kCheckMarkColumn, kFirstLabelRow + static_cast<int>(i), kKeyWord,
                     cp437::kCheckMark);
      kit_.setTextAttribute(kNormal);
    }
    // Shown after the loop, so all five check marks are already on the screen when the message
    // waits for a key.
    if (!unfinished.empty()) showMessage(unfinished);
  }

  [[noreturn]] static void fail(const std::string& file, const IoStatus& s) {
    throw FatalError(
        s.code, "I/O error on " + file + " while creating the filebase: " + std::strerror(s.code));
  }

  // The initializer's own message line: the key that ends it is left unread.
  void showMessage(const std::string& text) {
    const std::uint8_t saved = kit_.textAttribute();
    const std::string shown = text.substr(0, 80);
    kit_.write(1, 25, kMessageLine, shown + std::string(80 - shown.size(), ' '));
    // The stars take columns 77 to 79, so a long message loses its characters there.
    kit_.write(77, 25, kMessageLine, "***");
    // Keys typed earlier are dropped first; otherwise one of them would end the message before it
    // could be read.
    kit_.flushKeyboard();
    kit_.waitForKey();
    kit_.write(1, 25, kMessageLine, std::string(80, ' '));
    kit_.setTextAttribute(saved);
  }

  Pc& pc_;
  Filebase& filebase_;
  Kit kit_;
  bool monochrome_;
  // The time, stamp and files stay unset until drawSetupScreen runs, and are not used on the paths
  // that skip it.
  StampTime setupTime_;
  StartupStamp setupStamp_;
  std::array<InitialFile, 5> files_;
};

}  // namespace

int runInitializer(Pc& pc, Filebase& filebase) { return Initializer(pc, filebase).run(); }

}  // namespace blax
