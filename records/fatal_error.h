#pragma once
// A failure the program cannot recover from (arithmetic overflow, division by zero, an
// integer conversion out of range, a file that cannot be read or written). It travels up to
// main(), which restores the terminal and then prints the run-time error report.

#include <stdexcept>
#include <string>

namespace blax {

class FatalError : public std::runtime_error {
 public:
  // code: the run-time error number shown in the report (for I/O errors the operating
  // system's error code).
  FatalError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// Run-time error numbers for the arithmetic failures.
inline constexpr int kDivisionByZero = 200;
inline constexpr int kRangeCheck = 201;
inline constexpr int kFloatingOverflow = 205;
inline constexpr int kInvalidFloatingOperation = 207;  // a NaN reached a Real6

// The text printed after the terminal has been restored, e.g.
// "Run-time error 200: division by zero".
inline std::string runtimeErrorReport(const FatalError& e) {
  return "Run-time error " + std::to_string(e.code()) + ": " + e.what();
}

}  // namespace blax
