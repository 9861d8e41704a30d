#include "filebase/shared_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

namespace blax {
namespace {

struct NetworkMagic {
  std::uint64_t magic;
  std::string_view name;
};

// File systems served to many machines. FUSE counts as one: a FUSE mount is most often a
// remote one (sshfs, rclone, s3fs...), and the safe modes chosen for a network work on a
// local FUSE mount too.
constexpr std::array<NetworkMagic, 13> kNetworkMagics{{
    {0x6969, "nfs"},
    {0x517B, "smb"},
    {0xFF534D42, "cifs"},
    {0xFE534D42, "smb2"},
    {0x01021997, "9p"},
    {0x65735546, "fuse"},
    {0x5346414F, "afs"},
    {0x6B414653, "afs"},
    {0x00C36400, "ceph"},
    {0x73757245, "coda"},
    {0x564C, "ncp"},
    {0x0BD00BD0, "lustre"},
    {0x47504653, "gpfs"},
}};

}  // namespace

FolderSharing folderSharing(const std::filesystem::path& folder) {
  FolderSharing sharing;
  struct stat st {};
  const char* name = folder.empty() ? "." : folder.c_str();
  if (::stat(name, &st) != 0) {
    sharing.error = errno;
    return sharing;
  }
  if (!S_ISDIR(st.st_mode)) {
    sharing.error = ENOTDIR;
    return sharing;
  }
  sharing.folderMode = st.st_mode & 07777;
  sharing.group = st.st_gid;
  sharing.shared = (st.st_mode & (S_ISGID | S_IWGRP)) != 0;
  return sharing;
}

int shareCreatedFile(int fd, const FolderSharing& sharing) {
  if (!sharing.shared) return 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  const auto group = static_cast<gid_t>(sharing.group);
  // EPERM: not a member of the folder's group; the file keeps the creator's group, and the
  // mode still lets the group the file has read and write it.
  int groupError = 0;
  if (st.st_gid != group && ::fchown(fd, static_cast<uid_t>(-1), group) != 0 && errno != EPERM) {
    groupError = errno;
  }
  // After the group (a change of group may clear the set-id bits), and also where the group
  // could not be given: the mode still lets the file's group in.
  if (::fchmod(fd, static_cast<mode_t>(sharing.fileMode(st.st_mode))) != 0) return errno;
  return groupError;
}

int shareCreatedFile(const std::filesystem::path& path, const FolderSharing& sharing) {
  if (!sharing.shared) return 0;
  // Opened without following a link, so that the change cannot land on a planted target.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  int code = 0;
  if (::fstat(fd, &st) != 0) {
    code = errno;
  } else if (!S_ISREG(st.st_mode)) {
    code = EINVAL;
  } else {
    code = shareCreatedFile(fd, sharing);
  }
  ::close(fd);
  return code;
}

int createFreshFile(const std::filesystem::path& path, unsigned mode,
                    std::filesystem::path& fresh) {
  const FolderSharing sharing = folderSharing(path.parent_path());
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device entropy;
  for (int attempt = 0; attempt < 32; ++attempt) {
    std::string suffix = ".";
    unsigned bits = entropy();
    for (int i = 0; i < 6; ++i, bits /= 36) suffix += kLetters[bits % 36];
    fresh = path;
    fresh += suffix;
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (const int code = shareCreatedFile(fd, sharing); code != 0) {
      ::close(fd);
      ::unlink(fresh.c_str());
      errno = code;
      return -1;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

FileSystemKind fileSystemKindOfMagic(std::uint64_t magic) {
  FileSystemKind kind;
  kind.magic = magic;
  for (const NetworkMagic& m : kNetworkMagics) {
    if (m.magic == magic) {
      kind.network = true;
      kind.name = m.name;
    }
  }
  return kind;
}

FileSystemKind fileSystemKind(const std::filesystem::path& path) {
  struct statfs fs {};
  if (::statfs(path.empty() ? "." : path.c_str(), &fs) != 0) {
    FileSystemKind kind;
    kind.error = errno;
    return kind;
  }
  // f_type is signed on some targets: the magic is its low 32 bits.
  return fileSystemKindOfMagic(static_cast<std::uint64_t>(fs.f_type) & 0xFFFFFFFFu);
}

std::string oddEntry(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  if (S_ISLNK(st.st_mode)) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) return "a link to nothing";
    st = target;
  }
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "a device";
}

std::string oddEntryMessage(std::string_view name, std::string_view what) {
  std::string message = " ";
  message.append(name).append(" is ").append(what).append(
      ", not a file: remove it from the folder.");
  return message;
}

std::string permissionFacts(const std::filesystem::path& path, bool withOwnerWord) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  std::string owner = std::to_string(st.st_uid);
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr) {
    owner = found->pw_name;
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 0777));
  return (withOwnerWord ? "owner " : "") + owner + ", mode " + mode;
}

std::string permissionMessage(const std::filesystem::path& path, std::string_view name,
                              std::size_t width) {
  const std::string head = " " + std::string(name) + ": permission denied";
  const std::string facts = permissionFacts(path, true);
  const std::string shortFacts = permissionFacts(path, false);
  // The longest form that fits: the way out goes shorter first, then the word "owner".
  std::vector<std::string> forms;
  if (!facts.empty()) {
    forms = {head + " (" + facts + "). " + kAskForGroupWrite,
             head + " (" + facts + "). Ask for group write.",
             head + " (" + shortFacts + "). Ask for group write.", head + " (" + facts + ").",
             head + " (" + shortFacts + ")."};
  }
  forms.push_back(head + ". Ask for group write.");
  forms.push_back(head + ".");
  for (const std::string& form : forms) {
    if (form.size() <= width) return form;
  }
  return forms.back().substr(0, width);
}

}  // namespace blax
