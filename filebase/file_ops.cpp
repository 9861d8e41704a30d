#include "filebase/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace blax {
namespace {

class PosixFileOps final : public FileOps {
 public:
  IoStatus readFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                    bool readWrite) override {
    out.clear();
    int fd = ::open(path.c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return IoStatus::failed(IoStep::kOpen, errno);
    std::uint8_t buffer[8192];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        int code = errno;
        ::close(fd);
        return IoStatus::failed(IoStep::kRead, code);
      }
      if (n == 0) break;
      out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return {};
  }

  IoStatus writeFileDurably(const std::filesystem::path& path,
                            std::span<const std::uint8_t> bytes) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return IoStatus::failed(IoStep::kOpen, errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        int code = errno;
        ::close(fd);
        return IoStatus::failed(IoStep::kWrite, code);
      }
      done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
      int code = errno;
      ::close(fd);
      return IoStatus::failed(IoStep::kSync, code);
    }
    if (::close(fd) != 0) return IoStatus::failed(IoStep::kClose, errno);
    return {};
  }

  IoStatus renameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return IoStatus::failed(IoStep::kRename, errno);
    return {};
  }

  IoStatus removeFile(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0) return IoStatus::failed(IoStep::kRemove, errno);
    return {};
  }

  IoStatus syncDirectory(const std::filesystem::path& dir) override {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return IoStatus::failed(IoStep::kOpen, errno);
    if (::fsync(fd) != 0) {
      int code = errno;
      ::close(fd);
      return IoStatus::failed(IoStep::kSync, code);
    }
    ::close(fd);
    return {};
  }
};

}  // namespace

std::unique_ptr<FileOps> makePosixFileOps() { return std::make_unique<PosixFileOps>(); }

std::string describeOsError(int code) {
  return std::string(std::strerror(code)) + " (error " + std::to_string(code) + ")";
}

}  // namespace blax
