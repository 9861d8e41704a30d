// The page's contract: records that the load check lets through (every figure below 2^120,
// see records/shown_figures.h) make a well-formed page, whatever else they hold: one CR
// LF per line, the page end and reset last, and a text copy free of control bytes, however
// the names and the date read. Records the check refuses never reach a report (the area is
// refused as damaged), so they are not printed here either.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/session_view.h"
#include "records/market_state.h"
#include "records/number_format.h"
#include "records/shown_figures.h"
#include "reports/status_page.h"

namespace {

template <class Record>
Record take(const std::uint8_t*& data, std::size_t& size) {
  std::array<std::uint8_t, Record::kSize> block{};
  const std::size_t n = size < block.size() ? size : block.size();
  if (n > 0) std::memcpy(block.data(), data, n);
  data += n;
  size -= n;
  return Record::decode(block);
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace blax;
  if (size < 4) return 0;
  SessionView session;
  session.storeCount = 2 + data[0] % 3;
  session.currentPeriod = data[1];
  session.areaLetter = static_cast<char>('A' + data[2] % 7);
  const int store = 1 + data[3] % 4;
  const int hour = data[3] % 24, minute = data[2] % 60;
  data += 4;
  size -= 4;

  MarketState market;
  market.storeRecords[store] = take<StoreDetailRecord>(data, size);
  market.workingDecisions[store] = take<DecisionRecord>(data, size);
  market.historyRecords[1] = take<HistoryRecord>(data, size);
  market.systemLog = take<SystemLogRecord>(data, size);
  for (int t = 1; t <= 4; ++t) {
    const std::size_t n = size < 16 ? size : 16;
    session.managerName[t] = std::string(reinterpret_cast<const char*>(data), n);
    session.managerName[t].resize(16, ' ');
    data += n;
    size -= n;
  }
  if (!figuresShowable(market.storeRecords[store]) ||
      !figuresShowable(market.workingDecisions[store]) ||
      !figuresShowable(market.historyRecords[1])) {
    return 0;
  }

  for (PrinterFamily family : {PrinterFamily::kEpson, PrinterFamily::kHpDeskJet}) {
    const StatusPage page = buildStatusPage(family, session, market, store, hour, minute);
    const PrinterCodes& codes = printerCodes(family);
    const std::string bytes(page.bytes.begin(), page.bytes.end());
    const std::string tail = codes.pageEnd + codes.reset;
    check(bytes.size() > tail.size() &&
          bytes.compare(bytes.size() - tail.size(), tail.size(), tail) == 0);
    check(bytes.compare(0, codes.reset.size(), codes.reset) == 0);

    std::size_t lineEnds = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
      lineEnds += bytes[i] == '\r' && bytes[i + 1] == '\n';
    const std::size_t expected = 60 + static_cast<std::size_t>(session.storeCount);
    check(lineEnds == expected);

    std::size_t newlines = 0;
    for (char c : page.text) {
      if (c == '\n') {
        ++newlines;
      } else {
        check(c >= ' ' && c <= '~');
      }
    }
    check(newlines == expected);
  }

  // Every figure formats to the digits, sign and point the format promises.
  const Real6 v = market.storeRecords[store].cash;
  for (int decimals = 0; decimals <= 3; ++decimals) {
    const std::string s = formatFixed(v, 6, decimals);
    check(s.size() >= 6);
    const std::size_t point = s.find('.');
    check(decimals == 0 ? point == std::string::npos : point == s.size() - 1 - decimals);
  }
  return 0;
}
