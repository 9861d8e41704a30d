#pragma once
// The parallel printer ports as the BIOS printer service and a raw byte channel to port 1.

#include <cstdint>
#include <span>
#include <string>

namespace blax {

// Bits of the BIOS printer status byte.
namespace printer_status {
inline constexpr std::uint8_t kTimeOut = 0x01;
inline constexpr std::uint8_t kIoError = 0x08;
inline constexpr std::uint8_t kSelected = 0x10;
inline constexpr std::uint8_t kOutOfPaper = 0x20;
inline constexpr std::uint8_t kAcknowledge = 0x40;
inline constexpr std::uint8_t kNotBusy = 0x80;
// What a ready printer answers.
inline constexpr std::uint8_t kReady = kSelected | kNotBusy;
}  // namespace printer_status

class PrinterPorts {
 public:
  virtual ~PrinterPorts() = default;
  // The BIOS status byte of port 1..3.
  virtual std::uint8_t status(int port) = 0;
  // Raw bytes to port 1; false on failure, with errno kept from the failing call.
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
  // Why port 1 cannot take a page, when that is something the user can mend (a print file
  // this account may not write): the whole message line's text; empty otherwise.
  virtual std::string trouble() { return {}; }
};

// No printer attached: every port times out, writes fail.
class NoPrinters : public PrinterPorts {
 public:
  std::uint8_t status(int) override { return printer_status::kTimeOut; }
  bool write(std::span<const std::uint8_t>) override { return false; }
};

}  // namespace blax
