#pragma once
// How a folder is shared, and what file system it is on. A class folder is shared with a
// group: every file a program creates there must be readable and writable by that group
// whatever the creator's umask, or the next account is locked out. A folder on a file
// server needs locks and a journal mode that the server carries to every machine.

#include <cstdint>
#include <filesystem>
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

}  // namespace blax
