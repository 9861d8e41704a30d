#include "platform/printer_host.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "filebase/shared_folder.h"

extern char** environ;

namespace blax {

namespace {

constexpr const char* kPrintFileName = "BLAXPRN.PRN";
constexpr const char* kQueuePrefix = "lp:";
// The message line's characters before its "***".
constexpr std::size_t kPrinterMessageWidth = 76;

std::string fitMessage(std::string text) {
  if (text.size() > kPrinterMessageWidth) {
    text.resize(kPrinterMessageWidth - 3);
    text += "...";
  }
  return text;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Keeps errno of the first failing call.
bool writeAll(int fd, std::span<const std::uint8_t> bytes, bool toSocket) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = toSocket ? ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                               : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

using Clock = std::chrono::steady_clock;

// Writes to a descriptor opened without blocking: while the other side takes nothing, waits
// for room, and gives up (ETIMEDOUT) once it has taken nothing for stallMs, so that a
// printer or a reader that has stopped cannot freeze the game. A reader that went away
// gives EPIPE (SIGPIPE is ignored). Keeps errno of the failure.
bool writeWithin(int fd, std::span<const std::uint8_t> bytes, int stallMs) {
  std::size_t done = 0;
  auto lastProgress = Clock::now();
  bool waitedInVain = false;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      lastProgress = Clock::now();
      waitedInVain = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      if (n == 0) errno = EIO;
      return false;
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastProgress);
    const auto left = stallMs - waited.count();
    if (left <= 0) {
      errno = ETIMEDOUT;
      return false;
    }
    // A line printer device has no poll of its own and always looks writable: after one
    // wait that brought no room, pause instead of spinning.
    if (waitedInVain) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
    waitedInVain = ready > 0;
  }
  return true;
}

bool closeKeepingErrno(int fd, bool ok) {
  const int saved = errno;
  const bool closed = ::close(fd) == 0;
  if (!ok) errno = saved;
  return ok && closed;
}

// The BIOS status byte from a parallel port's status register.
std::uint8_t biosStatus(int reg) {
  std::uint8_t s = static_cast<std::uint8_t>(reg & (LP_PBUSY | LP_POUTPA | LP_PSELECD));
  if ((reg & LP_PERRORP) == 0) s |= printer_status::kIoError;
  return s;
}

std::uint8_t deviceStatus(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return printer_status::kTimeOut | printer_status::kIoError;
  int reg = 0;
  std::uint8_t result;
  if (::ioctl(fd, LPGETSTATUS, &reg) == 0) {
    result = biosStatus(reg);
  } else {
    // A device without a printer status (a serial line, a pseudo device) counts as ready
    // once it opens.
    result = printer_status::kReady;
  }
  ::close(fd);
  return result;
}

// Opened without blocking as well: a FIFO with no reader fails at once (ENXIO) instead of
// waiting for one.
bool writeDevice(const std::string& path, std::span<const std::uint8_t> bytes, int stallMs) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  return closeKeepingErrno(fd, writeWithin(fd, bytes, stallMs));
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string baseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Appends the page; a page that cannot be written whole is taken back out, so the file
// keeps only complete pages. The working directory's print file (inFolder) is never opened
// through a link nor when it is not a regular file (ELOOP, EINVAL), and is shared as its
// folder asks when this program creates it.
bool appendFile(const std::string& path, std::span<const std::uint8_t> bytes, bool inFolder) {
  const int noFollow = inFolder ? O_NOFOLLOW : 0;
  bool created = false;
  int fd = -1;
  if (inFolder) {
    fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    created = fd >= 0;
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) {
    fd = ::open(path.c_str(),
                O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noFollow |
                    (inFolder ? 0 : O_CREAT),
                0644);
  }
  if (fd < 0) return false;
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  if (inFolder && (!sized || !S_ISREG(st.st_mode))) {
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  if (created && shareCreatedFile(fd, folderSharing(folderOf(path))) != 0) {
    // The page still prints; only the group's access is missing.
  }
  bool ok = writeAll(fd, bytes, false);
  if (!ok && sized) {
    const int saved = errno;
    if (::ftruncate(fd, st.st_size) != 0) {
      // The error of the write is the one to report.
    }
    errno = saved;
  }
  return closeKeepingErrno(fd, ok);
}

// What keeps the print file from taking a page; empty when nothing does. inFolder: the
// working directory's print file, which may be nothing but a regular file.
std::string fileTrouble(const std::string& path, bool inFolder) {
  const std::string name = baseName(path);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (inFolder && S_ISLNK(st.st_mode)) return fitMessage(oddEntryMessage(name, "a link"));
    if (const std::string odd = oddEntry(path);
        !odd.empty() && (inFolder || odd == "a link to nothing")) {
      return fitMessage(oddEntryMessage(name, odd));
    }
    if (::access(path.c_str(), W_OK) != 0 && errno == EACCES) {
      return permissionMessage(path, name, kPrinterMessageWidth);
    }
    return {};
  }
  const std::string folder = folderOf(path);
  if (::access(folder.c_str(), W_OK | X_OK) != 0 && errno == EACCES) {
    return permissionMessage(folder, "The folder of " + name, kPrinterMessageWidth);
  }
  return {};
}

bool fileWritable(const std::string& path, bool inFolder) {
  return fileTrouble(path, inFolder).empty() &&
         (exists(path) ? ::access(path.c_str(), W_OK) == 0
                       : ::access(folderOf(path).c_str(), W_OK | X_OK) == 0);
}

bool programFound(const std::string& program) {
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry is the current directory. Built in one step: assigning "." later
    // trips g++ 12's false -Wrestrict at -O3 (GCC bug 105329).
    const std::string dir = end > start ? dirs.substr(start, end - start) : std::string(".");
    if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Hands the page to the print service's submit command, run directly with its arguments;
// its own output is discarded so that it cannot disturb the screen.
bool submitToQueue(const std::string& program, const std::string& queue,
                   std::span<const std::uint8_t> bytes, int stallMs) {
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);

  std::vector<std::string> args = {program, "-d", queue, "-o", "raw"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(sv[1]);
  if (spawned != 0) {
    ::close(sv[0]);
    errno = spawned;
    return false;
  }

  // A submit command that stops reading, or never ends (a hung print service), must not
  // freeze the game: the page is given up like one for a printer that stopped taking bytes.
  const int flags = ::fcntl(sv[0], F_GETFL);
  bool ok = flags >= 0 && ::fcntl(sv[0], F_SETFL, flags | O_NONBLOCK) == 0 &&
            writeWithin(sv[0], bytes, stallMs);
  int failure = errno;
  ::close(sv[0]);

  int status = 0;
  pid_t waited = 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(stallMs);
  for (;;) {
    waited = ::waitpid(pid, &status, WNOHANG);
    if (waited != 0 && !(waited < 0 && errno == EINTR)) break;
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (ok) failure = ETIMEDOUT;
      ok = false;
      waited = pid;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ok) {
    errno = failure;
    return false;
  }
  if (waited < 0) return false;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    errno = EIO;
    return false;
  }
  return true;
}

}  // namespace

bool HostPrinterPorts::validQueueName(const std::string& name) {
  if (name.empty() || name.size() > 127 || name[0] == '-') return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

HostPrinterPorts::HostPrinterPorts(HostPrinterOptions options) : options_(std::move(options)) {
  const std::string& setting = options_.setting;
  if (setting.empty()) {
    destination_ = Destination::kFile;  // or the device, when one is there (see deviceFor)
    target_ = options_.workingDirectory + "/" + kPrintFileName;
    description_ = kPrintFileName;
  } else if (setting.rfind(kQueuePrefix, 0) == 0) {
    const std::string queue = setting.substr(3);
    if (validQueueName(queue)) {
      destination_ = Destination::kQueue;
      target_ = queue;
      description_ = "print queue " + queue;
    } else {
      destination_ = Destination::kInvalid;
      description_ = "BLAX_PRINTER names an unusable print queue";
    }
  } else {
    struct stat st {};
    const bool present = ::stat(setting.c_str(), &st) == 0;
    destination_ = present && !S_ISREG(st.st_mode) ? Destination::kDevice : Destination::kFile;
    target_ = setting;
    description_ = setting;
  }
}

std::string HostPrinterPorts::deviceFor(int port) const {
  const std::string n = std::to_string(port - 1);
  for (const std::string& path :
       {options_.deviceRoot + "/lp" + n, options_.deviceRoot + "/usb/lp" + n}) {
    if (exists(path)) return path;
  }
  return {};
}

std::string HostPrinterPorts::describe() const {
  if (options_.setting.empty()) {
    const std::string device = deviceFor(1);
    if (!device.empty()) return device;
  }
  return description_;
}

std::uint8_t HostPrinterPorts::status(int port) {
  if (port < 1 || port > 3) return printer_status::kTimeOut;
  if (port == 1 && !options_.setting.empty()) {
    switch (destination_) {
      case Destination::kDevice:
        return deviceStatus(target_);
      case Destination::kFile:
        return fileWritable(target_, false) ? printer_status::kReady : printer_status::kIoError;
      case Destination::kQueue:
        return programFound(options_.lpProgram) ? printer_status::kReady : printer_status::kTimeOut;
      case Destination::kInvalid:
        return printer_status::kTimeOut;
    }
  }
  const std::string device = deviceFor(port);
  if (!device.empty()) return deviceStatus(device);
  if (port == 1) {
    return fileWritable(target_, true) ? printer_status::kReady : printer_status::kIoError;
  }
  return printer_status::kTimeOut;
}

bool HostPrinterPorts::write(std::span<const std::uint8_t> bytes) {
  if (options_.setting.empty()) {
    const std::string device = deviceFor(1);
    if (!device.empty()) return writeDevice(device, bytes, options_.stallTimeoutMs);
    return appendFile(target_, bytes, true);
  }
  switch (destination_) {
    case Destination::kDevice:
      return writeDevice(target_, bytes, options_.stallTimeoutMs);
    case Destination::kFile:
      return appendFile(target_, bytes, false);
    case Destination::kQueue:
      return submitToQueue(options_.lpProgram, target_, bytes, options_.stallTimeoutMs);
    case Destination::kInvalid:
      break;
  }
  errno = EINVAL;
  return false;
}

bool HostPrinterPorts::printsToFile() const {
  if (options_.setting.empty()) return deviceFor(1).empty();
  return destination_ == Destination::kFile;
}

std::string HostPrinterPorts::trouble() {
  if (!printsToFile()) return {};
  return fileTrouble(target_, options_.setting.empty());
}

bool writePrintCopy(const std::string& path, std::string_view text) {
  std::filesystem::path temporary;
  const int fd = createFreshFile(path + ".tmp", 0666, temporary);
  if (fd < 0) return false;
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  if (!closeKeepingErrno(fd, writeAll(fd, {data, text.size()}, false)) ||
      ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    return false;
  }
  return true;
}

std::unique_ptr<HostPrinterPorts> openHostPrinters(const std::string& workingDirectory) {
  HostPrinterOptions options;
  const char* setting = std::getenv("BLAX_PRINTER");
  if (setting != nullptr) options.setting = setting;
  options.workingDirectory = workingDirectory;
  return std::make_unique<HostPrinterPorts>(std::move(options));
}

}  // namespace blax
