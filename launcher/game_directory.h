#pragma once
// The game's working directory as the launcher prepares it: made when missing, the shipped
// files copied in, the files the game will open checked, and a first filebase made.

#include <filesystem>
#include <ostream>
#include <string>

#include "launcher/launcher.h"

namespace blax::launcher {

// "blax: <message>" on a line of its own.
void say(std::ostream& messages, const std::string& message);

// Anything at the name counts, a dangling symbolic link too: it is not ours to replace.
bool present(const std::filesystem::path& path);

// Makes the directory when missing and proves that files can be made in it. The default
// directory's data home is made private (isDefault).
bool prepareDirectory(const std::filesystem::path& directory, bool isDefault,
                      std::ostream& messages);

// Checked before anything is made: a directory with its own table needs none installed.
bool factorTableAvailable(const Installation& installation, const std::filesystem::path& directory,
                          std::ostream& messages);

// The shipped factor table and title picture, copied where missing; a newer shipped table
// beside the directory's own is mentioned (and waited for with Enter on a terminal).
bool copyData(const Installation& installation, const std::filesystem::path& directory,
              LaunchSystem& system, std::ostream& messages);

// The files the game will open, checked before it starts: false, said with the reason and
// the way out, for one this account may not open or something else than a file.
bool gameFilesUsable(const std::filesystem::path& directory, std::ostream& messages);

// A first start finds no file of the filebase at all.
bool noFilebase(const std::filesystem::path& directory);

// The empty filebase blaxinit makes, stamped `now`, made without its screen.
bool makeFilebase(const std::filesystem::path& directory, const std::tm& now,
                  std::ostream& messages);

}  // namespace blax::launcher
