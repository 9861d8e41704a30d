#pragma once
// Writing a report line the way the layouts read: from a starting position, items follow
// each other to the right, each in its own attribute. A number wider than its field pushes
// the rest of the line on (and, past column 80, on into the next row, as the console does);
// items written later at their own positions may overwrite it.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/kit.h"
#include "records/number_format.h"
#include "records/real6.h"
#include "reports/help.h"

namespace blax {

inline constexpr std::uint8_t kNormalAttribute = 0x07;
inline constexpr std::uint8_t kHeadingAttribute = 0x0E;

class ReportLine {
 public:
  ReportLine(Kit& kit, int x, int y, std::uint8_t attribute = kNormalAttribute)
      : kit_(kit), x_(x), y_(y), attribute_(attribute) {}

  ReportLine& attr(std::uint8_t attribute) {
    attribute_ = attribute;
    return *this;
  }
  ReportLine& text(std::string_view s) {
    if (!s.empty()) {
      const int cell = (y_ - 1) * 80 + (x_ - 1);
      kit_.write(cell % 80 + 1, cell / 80 + 1, attribute_, s);
    }
    x_ += static_cast<int>(s.size());
    return *this;
  }
  ReportLine& blanks(int n) { return text(std::string(static_cast<std::size_t>(n), ' ')); }
  ReportLine& fixed(const Real6& v, int width, int decimals) {
    return text(formatFixed(v, width, decimals));
  }
  ReportLine& integer(std::int64_t n, int width) { return text(formatInteger(n, width)); }

  int column() const { return x_; }

 private:
  Kit& kit_;
  int x_;
  int y_;
  std::uint8_t attribute_;
};

// The frame every report shares: the title in the common header above the body, and the
// return legend, which waits for End or Esc, below it.
inline void beginReport(Kit& kit, const SessionView& session, std::string_view title) {
  kit.reportTitle = std::string(title);
  kit.drawReportHeader(session);
  kit.setTextAttribute(kNormalAttribute);
}
inline ScreenExit endReport(Kit& kit) { return kit.showReturnLegend(); }
// The same for a report with a help page: the help key shows it over the report.
inline ScreenExit endReport(Kit& kit, const SessionView& session, ReportHelp help) {
  return kit.showReturnLegend([&] { showHelp(kit, session, reportHelp(help)); });
}

// The store label of the comparison reports: " t " in reportAttributeA.
inline void storeLabel(ReportLine& line, const Kit& kit, int store, std::uint8_t after) {
  line.attr(kit.reportAttributeA).text(" ").integer(store, 1).text(" ").attr(after);
}

}  // namespace blax
