#pragma once
// How a folder is shared, and what file system it is on. A class folder is shared with a
// group: every file a program creates there must be readable and writable by that group
// whatever the creator's umask, or the next account is locked out. A folder on a file
// server needs locks and a journal mode that the server carries to every machine.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace blax {

// A folder is shared with its group when it is setgid or group-writable; a file created
// there then gets read and write for its owner and that group (others as the umask gives),
// and the folder's group. In a private folder the umask stands.
struct FolderSharing {
  int error = 0;  // errno of looking at the folder; 0 = looked at, the rest holds
  bool shared = false;
  std::uint32_t group = 0;  // the folder's group
  std::uint32_t folderMode = 0;

  // The mode a file created with `given` (what open's mode and the umask gave it) must
  // have: `given` itself in a private folder.
  std::uint32_t fileMode(std::uint32_t given) const {
    return shared ? ((given & 07777) | 0660) : (given & 07777);
  }
};

// The sharing of `folder` (lstat of the folder itself: the program creates its files in it).
FolderSharing folderSharing(const std::filesystem::path& folder);

// Gives the open file `fd`, just created in a folder of `sharing`, the folder's group and
// the mode that lets the group read and write it. Nothing in a private folder. The group is
// changed only where this program may (a member of it, or root); the mode is set anyway.
// Returns errno of the first step that failed, 0 on success.
int shareCreatedFile(int fd, const FolderSharing& sharing);
// The same for a file created by someone else's code (a library), by its path. Does not
// follow a symbolic link.
int shareCreatedFile(const std::filesystem::path& path, const FolderSharing& sharing);

// Creates a new file beside `path` under a fresh name (`path` + ".XXXXXX"): never an entry
// that was already there and never through a link (O_CREAT|O_EXCL|O_NOFOLLOW), with `mode`
// through the umask, then shared as its folder asks. The descriptor (write-only, close on
// exec) and the name in `fresh`; -1 with errno on failure.
int createFreshFile(const std::filesystem::path& path, unsigned mode, std::filesystem::path& fresh);

// What statfs says of the file system that holds `path`.
struct FileSystemKind {
  int error = 0;         // errno of statfs; network is false then
  bool network = false;  // a file server's: locks and shared memory do not span machines
  std::uint64_t magic = 0;
  std::string_view name = "local";  // "nfs", "cifs", "smb2", "9p", "fuse"...; "local" else
};

FileSystemKind fileSystemKind(const std::filesystem::path& path);
// The classification of a statfs f_type alone.
FileSystemKind fileSystemKindOfMagic(std::uint64_t magic);

// What stands at `path` where a game file should be, when it cannot be one: "a directory",
// "a FIFO", "a device", "a socket" or "a link to nothing"; empty for a regular file, a link
// to one, or nothing at all.
std::string oddEntry(const std::filesystem::path& path);
// " BILOCK.LCK is a FIFO, not a file: remove it from the folder." (`what` from oddEntry)
std::string oddEntryMessage(std::string_view name, std::string_view what);

// The way out of a file this account may not open in a shared folder.
inline constexpr const char* kAskForGroupWrite = "Ask for the folder to be made group-writable.";

// "owner student1, mode 644" of the file at `path` (the owner's number where the name is
// unknown; "student1, mode 644" without the word); empty when it cannot be looked at.
std::string permissionFacts(const std::filesystem::path& path, bool withOwnerWord = true);

// Why this account may not open `path` (named `name` in the message), and the way out, in at
// most `width` characters:
//   " BISYSLOG.DAT: permission denied (owner student1, mode 644). Ask for the folder to be
//   made group-writable."
// shortened as the width asks (the way out to " Ask for group write.", then the word
// "owner"; the file's name, its owner and its mode stay as long as they can).
std::string permissionMessage(const std::filesystem::path& path, std::string_view name,
                              std::size_t width);

}  // namespace blax
