#pragma once
// What another account of a shared folder can put under a name the programs use: a link to
// nothing, a link to a file outside the folder, a FIFO, a directory or a device.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

namespace blax::testing {

enum class Planted { kDeadLink, kOutsideLink, kFifo, kDirectory, kDevice };

constexpr Planted kPlantedKinds[] = {Planted::kDeadLink, Planted::kOutsideLink, Planted::kFifo,
                                     Planted::kDirectory, Planted::kDevice};

inline const char* describe(Planted p) {
  switch (p) {
    case Planted::kDeadLink:
      return "a link to nothing";
    case Planted::kOutsideLink:
      return "a link to a file outside";
    case Planted::kFifo:
      return "a FIFO";
    case Planted::kDirectory:
      return "a directory";
    case Planted::kDevice:
      return "a device";
  }
  return "?";
}

// Puts `kind` at `at` (which must not exist); false when the system refuses (mknod needs
// root). The device is the null device: reads end at once, so only a type check refuses it.
inline bool plant(Planted kind, const std::filesystem::path& at,
                  const std::filesystem::path& outsideFile) {
  switch (kind) {
    case Planted::kDeadLink:
      return ::symlink("/nonexistent-blax-folder/nowhere", at.c_str()) == 0;
    case Planted::kOutsideLink:
      return ::symlink(outsideFile.c_str(), at.c_str()) == 0;
    case Planted::kFifo:
      return ::mkfifo(at.c_str(), 0666) == 0;
    case Planted::kDirectory:
      return ::mkdir(at.c_str(), 0777) == 0;
    case Planted::kDevice:
      return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  }
  return false;
}

}  // namespace blax::testing
