#pragma once
// A factor file read by its path, outside a filebase: for the tools that run the engine on
// a table of their own (blaxsim).

#include <optional>
#include <string>

#include "records/records.h"

namespace blax {

// The table, or nullopt with `error` saying why ("PATH: cannot be opened", too short, or the
// refusal of checkFactors after "PATH:").
std::optional<FactorTable> readFactorFile(const std::string& path, std::string& error);

}  // namespace blax
