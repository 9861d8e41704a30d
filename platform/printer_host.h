#pragma once
// The host's printers behind the PC's parallel ports.
//
// Ports 1 to 3 are the line printer devices /dev/lp0..2 (or /dev/usb/lp0..2): a port is
// ready when its device opens and its status (LPGETSTATUS) has the selected bit. Port 1 may
// be sent elsewhere by one setting (the BLAX_PRINTER environment variable):
//   BLAX_PRINTER=/dev/usb/lp1     a device
//   BLAX_PRINTER=/path/file.prn   a file; every page is appended
//   BLAX_PRINTER=lp:QUEUE         a queue of the system's print service: each page is
//                                 handed to `lp -d QUEUE -o raw` (run directly, no shell)
// With no setting and no device, port 1 is the print file BLAXPRN.PRN in the working
// directory, which receives every page appended and is always on-line. That file is never
// written through a link (another account of a shared folder may have planted one), and is
// created readable and writable by the folder's group where the folder is shared.
//
// A device or a FIFO is written without blocking the game: one that stops taking the page
// for a few seconds, or whose reader goes away (EPIPE: the programs ignore SIGPIPE), makes
// the write fail, and the page counts as not printed.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/printer.h"

namespace blax {

struct HostPrinterOptions {
  std::string setting;                 // the BLAX_PRINTER value; empty for none
  std::string workingDirectory = ".";  // where the print file goes
  std::string deviceRoot = "/dev";     // where lp0.. and usb/lp0.. are looked for
  std::string lpProgram = "lp";        // the print service's submit command
  // A printer device or FIFO that takes no byte for this long while a page is sent counts
  // as off-line, and so does a queue's submit command that takes no byte or does not end
  // within this long: the page is not printed.
  int stallTimeoutMs = 5000;
};

class HostPrinterPorts : public PrinterPorts {
 public:
  enum class Destination { kDevice, kFile, kQueue, kInvalid };

  explicit HostPrinterPorts(HostPrinterOptions options);

  std::uint8_t status(int port) override;
  bool write(std::span<const std::uint8_t> bytes) override;

  // Where port 1 prints, and a short description of it for messages ("BLAXPRN.PRN",
  // "/dev/lp0", "print queue office", or why the setting was refused).
  Destination destination() const { return destination_; }
  std::string describe() const;
  // The print file (BLAXPRN.PRN or the file BLAX_PRINTER names) when this account may not
  // write it, or something else than a file stands under the print file's name in the
  // working directory: " BLAXPRN.PRN: permission denied (owner student1, mode 644). ..."
  std::string trouble() override;

  // Print-service queue names are kept to letters, digits, '_', '-' and '.', not starting
  // with '-', at most 127 characters, so that the name can never become an option.
  static bool validQueueName(const std::string& name);

 private:
  std::string deviceFor(int port) const;
  bool printsToFile() const;

  HostPrinterOptions options_;
  Destination destination_ = Destination::kInvalid;
  std::string target_;  // device path, file path or queue name
  std::string description_;
};

// Writes the plain-text copy of a printed page to `path` whole or not at all (through a
// temporary file under a fresh name, made where nothing stood, renamed into place: a link
// planted under either name is replaced, not written through); false on failure, with errno
// kept. The copy is the group's too in a shared folder.
bool writePrintCopy(const std::string& path, std::string_view text);

// The printer ports with the setting taken from the BLAX_PRINTER environment variable.
std::unique_ptr<HostPrinterPorts> openHostPrinters(const std::string& workingDirectory);

}  // namespace blax
