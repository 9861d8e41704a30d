#include "filebase/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "filebase/shared_folder.h"

namespace blax {
namespace {

// Writes every byte, syncs and closes; the first failure is reported with its step.
IoStatus writeAllAndClose(int fd, std::span<const std::uint8_t> bytes) {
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

// The file is written whole under a fresh name beside `path`, made where nothing stood
// and not through a link, and only then renamed onto `path`: whatever another account
// planted under the name (a link to a file elsewhere, a FIFO) is replaced, never written
// through. A new file gets the umask's permissions, read and write for the group in a
// shared folder; with `like` the permissions and group of the file it replaces.
IoStatus writeFresh(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    const FileFacts* like) {
  std::filesystem::path fresh;
  // Private until it has the old file's group and mode, so that nobody else can open it in
  // between with rights the old file did not give.
  const int fd = createFreshFile(path, like != nullptr ? 0600 : 0666, fresh);
  if (fd < 0) return IoStatus::failed(IoStep::kOpen, errno);
  if (like != nullptr) {
    // Only a member of the group (or root) may give the file to it; otherwise the group
    // stays the saver's, and the mode still says what the group may do.
    if (::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(like->group)) != 0) {
      // Not an error: the save goes on with the saver's group.
    }
    if (::fchmod(fd, static_cast<mode_t>(like->mode & 0777)) != 0) {
      const int code = errno;
      ::close(fd);
      ::unlink(fresh.c_str());
      return IoStatus::failed(IoStep::kWrite, code);
    }
  }
  IoStatus s = writeAllAndClose(fd, bytes);
  if (s.ok() && ::rename(fresh.c_str(), path.c_str()) != 0) {
    s = IoStatus::failed(IoStep::kOpen, errno);
  }
  if (!s.ok()) ::unlink(fresh.c_str());
  return s;
}

class PosixFileOps final : public FileOps {
 public:
  IoStatus readFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                    bool readWrite) override {
    out.clear();
    // Without blocking, and only a regular file: a FIFO or a device planted under the
    // name would stop the program or feed it without end.
    int fd =
        ::open(path.c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return IoStatus::failed(IoStep::kOpen, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const int code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      ::close(fd);
      return IoStatus::failed(IoStep::kOpen, code);
    }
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
    return writeFresh(path, bytes, nullptr);
  }

  IoStatus writeFileDurablyLike(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes,
                                const FileFacts& like) override {
    return writeFresh(path, bytes, like.exists ? &like : nullptr);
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

  IoStatus inspectFile(const std::filesystem::path& path, FileFacts& facts) override {
    facts = FileFacts{};
    facts.realPath = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
      if (errno == ENOENT) return {};
      return IoStatus::failed(IoStep::kOpen, errno);
    }
    if (S_ISLNK(link.st_mode)) {
      std::error_code ec;
      std::filesystem::path target = std::filesystem::canonical(path, ec);
      // A link to nothing: left as it is, so that reading it fails as for a missing file.
      if (ec) return {};
      facts.realPath = target;
    }
    struct stat st {};
    if (::stat(facts.realPath.c_str(), &st) != 0) {
      if (errno == ENOENT) return {};
      return IoStatus::failed(IoStep::kOpen, errno);
    }
    facts.exists = true;
    facts.mode = st.st_mode & 0777;
    facts.group = st.st_gid;
    // The mode bits as well as access(): root may write any file, but a file whose mode
    // forbids writing to everybody was made read-only on purpose.
    facts.writable = (st.st_mode & 0222) != 0 &&
                     ::faccessat(AT_FDCWD, facts.realPath.c_str(), W_OK, AT_EACCESS) == 0;
    return {};
  }
};

}  // namespace

std::unique_ptr<FileOps> makePosixFileOps() { return std::make_unique<PosixFileOps>(); }

std::string describeOsError(int code) {
  return "error " + std::to_string(code) + ", " + std::strerror(code);
}

}  // namespace blax
