#include "filebase/new_market.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace blax {

namespace {

// Fixed values of the opening position, the same in every market.
constexpr std::uint8_t kOpeningStaffDepts134 = 32;
constexpr std::uint8_t kOpeningStaffDept2 = 5;
constexpr OneBased<std::uint8_t, 4> kDefaultSaleItems = [] {
  OneBased<std::uint8_t, 4> n;
  n[1] = 1;
  n[2] = 1;
  n[3] = 2;
  n[4] = 1;
  return n;
}();

char upperArea(char letter) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

StoreDetailRecord openingStore(const FactorTable& f, char area, int areaIndex, int s,
                               int storeCount) {
  StoreDetailRecord r{};
  r.recordNumber = static_cast<std::uint8_t>(areaIndex * 4 + s);
  r.areaLetter = area;
  r.submittedPeriod = 0;
  r.storeNumber = static_cast<std::uint8_t>(s);
  r.cash = f[137];
  r.fixturesEquipment = f[138];
  r.notesPayable = f[139];
  r.fixedLiabilities = f[140];
  for (int d = 1; d <= 4; ++d) {
    r.inventory[d] = f[140 + d];
    r.deptSales[d] = f[144 + d];
  }
  r.staffDepts134 = kOpeningStaffDepts134;
  r.staffDept2 = kOpeningStaffDept2;
  r.satisfactionDepts134 = Real6(1);
  r.satisfactionDept2 = Real6();
  r.totalSales = ((f[145] + f[146]) + f[147]) + f[148];
  r.marketShare = Real6(1) / Real6(storeCount);
  r.advertisingCost = f[149];
  return r;
}

DecisionRecord defaultDecisions(const FactorTable& f, int s) {
  DecisionRecord r{};
  r.recordNumber = 0;
  r.areaLetter = ' ';
  r.reserved2 = 0;
  r.storeNumber = static_cast<std::uint8_t>(s);
  for (int d = 1; d <= 4; ++d) {
    r.marginPercent[d] = f[149 + d];
    r.goodsOrdered[d] = f[153 + d];
  }
  r.saleItems = kDefaultSaleItems;
  r.advertising = f[158];
  r.promotionsPercent = f[159];
  return r;
}

// At most nine characters for a value within the margins ("2.939e-39"), so that the
// message keeps the file's name on its line.
std::string shortNumber(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", v);
  return buffer;
}

}  // namespace

void setUpNewMarket(MarketState& market, char areaLetter, int storeCount) {
  const char area = upperArea(areaLetter);
  const int areaIndex = area - 'A';
  const FactorTable& f = market.factors;

  for (int s = 1; s <= storeCount; ++s) {
    market.storeRecords[s] = openingStore(f, area, areaIndex, s, storeCount);
  }
  for (int s = 1; s <= storeCount; ++s) {
    market.submittedDecisions[s] = defaultDecisions(f, s);
  }
  for (int s = 1; s <= storeCount; ++s) {
    market.workingDecisions[s] = market.submittedDecisions[s];
  }
  for (int k = 1; k <= 6; ++k) {
    HistoryRecord& h = market.historyRecords[k];
    h.recordNumber = static_cast<std::uint8_t>(areaIndex * 6 + k);
    h.areaLetter = area;
    h.periodNumber = 0;
    h.marketTotalSales = Real6();
    for (int d = 1; d <= 4; ++d) {
      h.potential[d] = f[159 + d];
      h.avgMarkup[d] = Real6();
    }
    // marketPriceLevel and marketDemandFactor keep what the file held.
    for (int s = 1; s <= 4; ++s) {
      h.storeNetProfit[s] = Real6();
      h.storeSales[s] = Real6();
      h.storeNetWorth[s] = Real6();
      h.storeGrossMargin[s] = Real6();
      h.storeShareOfSales[s] = Real6();
    }
  }
  market.currentMarket = market.historyRecords[1];
}

std::optional<std::string> checkFactors(const FactorTable& factors) {
  // The markup index divides by Fk - margin (k = 2..5 for departments 1..4). Any Fk from 0 to
  // the highest enterable margin makes that divisor 0 for some margin or flips its sign
  // between margins, so the index would fail or run backwards.
  const Real6 highestMargin = Real6::fromDouble(99.9);
  for (int k = 2; k <= 5; ++k) {
    const Real6 v = factors[k];
    if (v >= Real6() && v <= highestMargin) {
      return " Factor F" + std::to_string(k) + " = " + shortNumber(v.toDouble()) +
             " lies within the margins 0-99.9";
    }
  }
  // Divisors of the engine that no decision can change: a zero here fails every period.
  for (int k : {52, 64, 75, 90, 102}) {
    if (factors[k].isZero()) {
      return " Factor F" + std::to_string(k) + " is 0, but the simulation divides by it";
    }
  }
  return std::nullopt;
}

}  // namespace blax
