#include "platform/printer_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace blax {
namespace {

namespace fs = std::filesystem;

// Keeps each test apart from the machine's own printers and from other tests: relative print files
// and the device search both end up under dir_, which is made in SetUp and removed with all its
// contents in TearDown.
class PrinterHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/blax-printer-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Left empty, so that no line printer is found unless a test puts one there.
    fs::create_directory(dir_ / "dev");
  }
  void TearDown() override { fs::remove_all(dir_); }

  HostPrinterOptions options(const std::string& setting = "") const {
    HostPrinterOptions o;
    o.setting = setting;
    o.workingDirectory = dir_.string();
    o.deviceRoot = (dir_ / "dev").string();
    return o;
  }
  // A file that does not exist reads as an empty string, so a page that never arrived shows up as
  // a plain mismatch.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
  static bool selected(std::uint8_t status) { return (status & printer_status::kSelected) != 0; }

  fs::path dir_;
};

TEST_F(PrinterHost, WithoutDeviceOrSettingPort1IsAnAppendedPrintFile) {
  HostPrinterPorts ports(options());
  EXPECT_EQ(ports.destination(), HostPrinterPorts::Destination::kFile);
  EXPECT_EQ(ports.describe(), "BLAXPRN.PRN");
  EXPECT_TRUE(selected(ports.status(1)));
  EXPECT_FALSE(selected(ports.status(2)));
  EXPECT_FALSE(selected(ports.status(3)));
  // Ports run from 1 to 3; the numbers just outside must answer as not selected.
  EXPECT_FALSE(selected(ports.status(0)));
  EXPECT_FALSE(selected(ports.status(4)));

  ASSERT_TRUE(ports.write(bytes("page one\x0c\x1b@")));
  ASSERT_TRUE(ports.write(bytes("page two\x0c\x1b@")));
  // The second page must follow the first: a write that started the file anew would leave only
  // "page two".
  EXPECT_EQ(read(dir_ / "BLAXPRN.PRN"), std::string("page one\x0c\x1b@page two\x0c\x1b@"));
}

TEST_F(PrinterHost, APresentLinePrinterDeviceTakesPort1AndTheOthers) {
  // A stand-in device without a printer status counts as on-line once it opens.
  std::ofstream(dir_ / "dev" / "lp0").put('\0');
  fs::create_directory(dir_ / "dev" / "usb");
  // Device numbers start at 0 and ports at 1, so usb/lp2 is port 3. No lp1 exists in either place,
  // which leaves port 2 unselected.
  std::ofstream(dir_ / "dev" / "usb" / "lp2").put('\0');
  HostPrinterPorts ports(options());
  EXPECT_TRUE(selected(ports.status(1)));
  EXPECT_FALSE(selected(ports.status(2)));
  EXPECT_TRUE(selected(ports.status(3)));
  EXPECT_EQ(ports.describe(), (dir_ / "dev" / "lp0").string());
  ASSERT_TRUE(ports.write(bytes("raw")));
  // The device file held one zero byte before. Only "raw" is left, so a device is written from its
  // start, where a print file is appended to.
  EXPECT_EQ(read(dir_ / "dev" / "lp0"), "raw");
  EXPECT_FALSE(fs::exists(dir_ / "BLAXPRN.PRN"));
}

TEST_F(PrinterHost, ADeviceThatCannotBeOpenedIsNotReady) {
  // A directory in the device's place cannot be opened for writing, not even by root.
  fs::create_directory(dir_ / "dev" / "lp0");
  HostPrinterPorts ports(options());
  EXPECT_FALSE(selected(ports.status(1)));
  EXPECT_FALSE(ports.write(bytes("x")));
  // A device that is present but fails to open must not make the page slip into the print file
  // instead.
  EXPECT_FALSE(fs::exists(dir_ / "BLAXPRN.PRN"));
}

TEST_F(PrinterHost, AFailingDeviceReportsTheFailure) {
  HostPrinterPorts ports(options("/dev/full"));
  // /dev/full opens normally and fails each write with ENOSPC, so the trouble can show only in
  // write(), not in the status.
  EXPECT_TRUE(selected(ports.status(1)));
  errno = 0;
  EXPECT_FALSE(ports.write(bytes("page")));
  EXPECT_EQ(errno, ENOSPC);
}

TEST_F(PrinterHost, SettingNamesAFile) {
  const fs::path file = dir_ / "out" / "report.prn";
  fs::create_directory(dir_ / "out");
  HostPrinterPorts ports(options(file.string()));
  EXPECT_EQ(ports.destination(), HostPrinterPorts::Destination::kFile);
  EXPECT_TRUE(selected(ports.status(1)));
  ASSERT_TRUE(ports.write(bytes("A")));
  ASSERT_TRUE(ports.write(bytes("B")));
  EXPECT_EQ(read(file), "AB");
}

TEST_F(PrinterHost, SettingNamesAFileInAMissingFolder) {
  // The folder is not created on demand; the failed open's ENOENT reaches the caller.
  HostPrinterPorts ports(options((dir_ / "nowhere" / "x.prn").string()));
  EXPECT_FALSE(selected(ports.status(1)));
  errno = 0;
  EXPECT_FALSE(ports.write(bytes("A")));
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(PrinterHost, SettingNamesADevice) {
  HostPrinterPorts ports(options("/dev/null"));
  EXPECT_EQ(ports.destination(), HostPrinterPorts::Destination::kDevice);
  EXPECT_TRUE(selected(ports.status(1)));
  EXPECT_TRUE(ports.write(bytes("discarded")));
}

// A FIFO as the printer: a reader that goes away or stops reading must not kill or freeze
// the game; the page then counts as not printed. The reader's pipe holds one page of 4096
// bytes, far less than the page written.
class PrinterFifo : public PrinterHost {
 protected:
  void SetUp() override {
    PrinterHost::SetUp();
    // As the programs' main() does.
    previous_ = std::signal(SIGPIPE, SIG_IGN);
    fifo_ = dir_ / "printer.fifo";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    page_.resize(20000);
    for (std::size_t i = 0; i < page_.size(); ++i)
      page_[i] = static_cast<std::uint8_t>('A' + i % 26);
  }
  void TearDown() override {
    if (reader_ >= 0) ::close(reader_);
    std::signal(SIGPIPE, previous_);
    PrinterHost::TearDown();
  }
  void openReader() {
    reader_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader_, 0);
    ASSERT_EQ(::fcntl(reader_, F_SETPIPE_SZ, 4096), 4096);
  }
  // Reads until `count` bytes have come (or the writer has gone), waiting for them.
  std::string readSome(std::size_t count) {
    std::string got;
    while (got.size() < count) {
      pollfd p{reader_, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) break;
      char buffer[512];
      const ssize_t n = ::read(reader_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  // Reads `count` bytes of a page being sent, however late its writer opens the FIFO: an
  // end of file before them is a writer that has not come yet (the status check opens and
  // closes the FIFO before the page's writer opens it), not the page's end.
  std::string readFromThePage(std::size_t count) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      char buffer[512];
      const ssize_t n = ::read(reader_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n > 0) {
        got.append(buffer, static_cast<std::size_t>(n));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    return got;
  }
  HostPrinterPorts ports(int stallMs) {
    HostPrinterOptions o = options(fifo_.string());
    o.stallTimeoutMs = stallMs;
    return HostPrinterPorts(o);
  }

  fs::path fifo_;
  std::vector<std::uint8_t> page_;
  int reader_ = -1;

 private:
  void (*previous_)(int) = SIG_DFL;
};

TEST_F(PrinterFifo, WithoutAReaderItIsNotReadyAndNothingWaits) {
  HostPrinterPorts p = ports(5000);
  EXPECT_EQ(p.destination(), HostPrinterPorts::Destination::kDevice);
  EXPECT_FALSE(selected(p.status(1)));
  errno = 0;
  EXPECT_FALSE(p.write(page_));
  // A non-blocking open for writing gives ENXIO on a FIFO that nobody reads; a blocking one would
  // wait for a reader.
  EXPECT_EQ(errno, ENXIO);
}

TEST_F(PrinterFifo, AReaderThatClosesMidPageFailsThePageAndTheProgramLivesOn) {
  openReader();
  HostPrinterPorts p = ports(5000);
  EXPECT_TRUE(selected(p.status(1)));
  // The reader goes away only once the page's writer has the FIFO open and has sent part
  // of the page, so that the write fails mid-page (EPIPE) whatever the machine's load.
  std::thread reader([&] {
    EXPECT_EQ(readFromThePage(100).size(), 100u);
    ::close(reader_);
    reader_ = -1;
  });
  errno = 0;
  const bool printed = p.write(page_);
  const int error = errno;
  reader.join();
  EXPECT_FALSE(printed);
  // Gone before the open (ENXIO) or during the page (EPIPE) is the same to the user: the
  // page is not printed and the game asks to check the printer.
  EXPECT_TRUE(error == EPIPE || error == ENXIO) << error;
}

TEST_F(PrinterFifo, AReaderThatNeverReadsTimesOut) {
  openReader();
  HostPrinterPorts p = ports(300);
  errno = 0;
  EXPECT_FALSE(p.write(page_));
  EXPECT_EQ(errno, ETIMEDOUT);
  // What the pipe took before it was full is the start of the page.
  EXPECT_EQ(readSome(4096), std::string(page_.begin(), page_.begin() + 4096));
}

TEST_F(PrinterFifo, ASlowReaderThatKeepsReadingGetsTheWholePage) {
  // Slower in all than the stall time, but never stalled that long.
  openReader();
  HostPrinterPorts p = ports(3000);
  std::string got;
  std::thread reader([&] {
    while (got.size() < page_.size()) {
      // Pieces of at most 2500 bytes take the 20000-byte page in eight rounds, with a pause after
      // each.
      const std::string piece = readSome(std::min<std::size_t>(2500, page_.size() - got.size()));
      // An empty piece means that no data came in time or the writer has gone. Leaving the loop
      // turns that into a failed comparison instead of an endless loop.
      if (piece.empty()) break;
      got += piece;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  EXPECT_TRUE(p.write(page_));
  reader.join();
  EXPECT_EQ(got, std::string(page_.begin(), page_.end()));
}

TEST(PrinterQueueName, OnlyPlainNamesAreAccepted) {
  for (const char* good : {"office", "HP_LaserJet-2", "floor.3", "a"}) {
    EXPECT_TRUE(HostPrinterPorts::validQueueName(good)) << good;
  }
  // A leading '-' would be taken for an option by the submit command; the others hold spaces,
  // shell characters, a slash or a line break, or are empty.
  for (const char* bad :
       {"", "-o", "--help", "a b", "a;rm", "$(x)", "a/b", "q`x`", "a\nb", "x|y", "q'"}) {
    EXPECT_FALSE(HostPrinterPorts::validQueueName(bad)) << bad;
  }
  // The longest accepted name has 127 characters.
  EXPECT_FALSE(HostPrinterPorts::validQueueName(std::string(128, 'q')));
  EXPECT_TRUE(HostPrinterPorts::validQueueName(std::string(127, 'q')));
}

TEST_F(PrinterHost, AnUnusableQueueSettingIsNeverRun) {
  HostPrinterPorts ports(options("lp:office;touch pwned"));
  // A bad queue name is an error of its own: it neither counts as a file name nor falls back to
  // the print file.
  EXPECT_EQ(ports.destination(), HostPrinterPorts::Destination::kInvalid);
  EXPECT_FALSE(selected(ports.status(1)));
  EXPECT_FALSE(ports.write(bytes("x")));
  EXPECT_FALSE(fs::exists(dir_ / "BLAXPRN.PRN"));
}

// A stand-in for the print service's submit command that records its arguments and input.
class PrinterQueue : public PrinterHost {
 protected:
  fs::path fakeLp(int exitCode) {
    const fs::path script = dir_ / "fake-lp";
    // The temporary stream closes at the end of this statement. The script must be closed before
    // it is run, since a file still open for writing cannot be executed.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "printf '%s\\n' \"$@\" > '" << (dir_ / "args").string() << "'\n"
                          << "cat > '" << (dir_ / "input").string() << "'\n"
                          << "echo 'request id is office-1 (1 file(s))'\n"
                          << "exit " << exitCode << "\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }
};

TEST_F(PrinterQueue, APageGoesToTheQueueAsRawBytesWithArgumentsNotAShell) {
  HostPrinterOptions o = options("lp:office");
  o.lpProgram = fakeLp(0).string();
  HostPrinterPorts ports(o);
  EXPECT_EQ(ports.destination(), HostPrinterPorts::Destination::kQueue);
  EXPECT_EQ(ports.describe(), "print queue office");
  EXPECT_TRUE(selected(ports.status(1)));
  // The length is passed because the page contains a zero byte, where a plain C string would end.
  // The 16 covers the 15 characters written out and the literal's closing zero.
  const std::string page("\x1b@BLAX\r\n\x0c\x1b@\0end", 16);
  ASSERT_TRUE(ports.write(bytes(page)));
  // One argument per line shows that the name arrives as a single argument of its own; "-o raw"
  // asks for the bytes to be passed on unfiltered.
  EXPECT_EQ(read(dir_ / "args"), "-d\noffice\n-o\nraw\n");
  EXPECT_EQ(read(dir_ / "input"), page);
}

TEST_F(PrinterQueue, ARefusedJobIsAFailure) {
  HostPrinterOptions o = options("lp:office");
  o.lpProgram = fakeLp(1).string();
  HostPrinterPorts ports(o);
  // The script reads the whole page before it exits with 1, so the exit code alone must decide the
  // result.
  EXPECT_FALSE(ports.write(bytes("x")));
}

// A hung print service must not freeze the game: a submit command that never reads, or
// reads the page and never ends, is given up after the stall time.
TEST_F(PrinterQueue, ASubmitCommandThatHangsIsGivenUp) {
  // With exec, sleep takes over the shell's own process, so that ending the command ends the sleep
  // too.
  for (const char* body : {"exec sleep 30\n", "cat > /dev/null; exec sleep 30\n"}) {
    const fs::path script = dir_ / "hung-lp";
    std::ofstream(script) << "#!/bin/sh\n" << body;
    fs::permissions(script, fs::perms::owner_all);
    HostPrinterOptions o = options("lp:office");
    o.lpProgram = script.string();
    o.stallTimeoutMs = 300;
    HostPrinterPorts ports(o);
    const auto start = std::chrono::steady_clock::now();
    // Larger than a socket's buffer, so that a reader that never reads stalls the writer.
    EXPECT_FALSE(ports.write(bytes(std::string(4 << 20, 'x')))) << body;
    EXPECT_EQ(errno, ETIMEDOUT) << body;
    // Well above the 300 ms stall time but below the 30 s sleep, so waiting for the command to
    // finish by itself would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << body;
  }
}

TEST_F(PrinterQueue, NoSubmitCommandMeansNotReady) {
  HostPrinterOptions o = options("lp:office");
  o.lpProgram = (dir_ / "missing-lp").string();
  HostPrinterPorts ports(o);
  EXPECT_FALSE(selected(ports.status(1)));
  EXPECT_FALSE(ports.write(bytes("x")));
}

TEST_F(PrinterHost, PrintCopyIsWrittenWhole) {
  const fs::path copy = dir_ / "REPORT-A-S1-P03.TXT";
  ASSERT_TRUE(writePrintCopy(copy.string(), "line 1\nline 2\n"));
  EXPECT_EQ(read(copy), "line 1\nline 2\n");
  ASSERT_TRUE(writePrintCopy(copy.string(), "new\n"));
  // Unlike the print file, a copy is replaced by the next one of the same name.
  EXPECT_EQ(read(copy), "new\n");
  EXPECT_FALSE(fs::exists(copy.string() + ".tmp"));
  EXPECT_FALSE(writePrintCopy((dir_ / "missing" / "x.TXT").string(), "x"));
}

}  // namespace
}  // namespace blax
