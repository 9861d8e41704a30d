#pragma once
// The launcher on this machine: real processes, the clock, the terminal, the environment.

#include <optional>
#include <ostream>

#include "launcher/launcher.h"

namespace blax::launcher {

class ProcessSystem final : public LaunchSystem {
 public:
  // Failures to start a program are said on `messages`.
  explicit ProcessSystem(std::ostream& messages) : messages_(messages) {}
  int runAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
                 bool quiet) override;
  int replaceBy(const std::filesystem::path& program,
                const std::vector<std::string>& args) override;
  bool enter(const std::filesystem::path& directory) override;
  std::tm localNow() override;
  std::chrono::steady_clock::time_point steadyNow() override;
  void pause(std::chrono::milliseconds time) override;
  bool interactive() override;
  void waitForEnter() override;

 private:
  std::ostream& messages_;
};

// This process's environment and the account's home directory.
Environment environmentOfThisProcess();

// The installation of the running blax (found through /proc/self/exe); nullopt, said, when
// it cannot be found or is incomplete.
std::optional<Installation> installationOfThisProgram(std::ostream& messages);

}  // namespace blax::launcher
