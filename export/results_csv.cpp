#include "export/results_csv.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace blax {

namespace {

// The store record's fields in file order, as forEachField visits them.
constexpr std::array<std::string_view, 80> kStoreFieldNames = {"recordNumber",
                                                               "areaLetter",
                                                               "submittedPeriod",
                                                               "storeNumber",
                                                               "cash",
                                                               "emergencyLoan",
                                                               "totalCashOutlay",
                                                               "fixturesEquipment",
                                                               "notesPayable",
                                                               "fixedLiabilities",
                                                               "goodsAvailable",
                                                               "inventory",
                                                               "averageInventory",
                                                               "staffDepts134",
                                                               "staffDept2",
                                                               "satisfactionDepts134",
                                                               "satisfactionDept2",
                                                               "netWorthToFixedAssets",
                                                               "totalSales",
                                                               "marketShare",
                                                               "deptMarketSharePercent",
                                                               "deptSales",
                                                               "deptSalesPercent",
                                                               "totalCostOfGoods",
                                                               "costOfGoodsPercent",
                                                               "deptCostOfGoods",
                                                               "deptCostRatio",
                                                               "grossMargin",
                                                               "grossMarginPercent",
                                                               "deptGrossMargin",
                                                               "deptGrossMarginPercent",
                                                               "staffCostDepts134",
                                                               "staffCostDepts134Percent",
                                                               "overtimeDepts134",
                                                               "overtimeDepts134Percent",
                                                               "staffCostDept2",
                                                               "staffCostDept2Percent",
                                                               "overtimeDept2",
                                                               "overtimeDept2Percent",
                                                               "advertisingCost",
                                                               "advertisingPercent",
                                                               "promotionsCost",
                                                               "promotionsPercentOfSales",
                                                               "interestPaid",
                                                               "interestPercent",
                                                               "otherExpenses",
                                                               "otherExpensesPercent",
                                                               "totalExpenses",
                                                               "totalExpensesPercent",
                                                               "fixedCosts",
                                                               "fixedCostsPercent",
                                                               "netOperatingMargin",
                                                               "netOperatingMarginPercent",
                                                               "otherIncome",
                                                               "otherIncomePercent",
                                                               "netProfit",
                                                               "netProfitPercent",
                                                               "totalInventory",
                                                               "accountsReceivable",
                                                               "totalAssets",
                                                               "accountsPayable",
                                                               "totalLiabilities",
                                                               "netWorth",
                                                               "totalMarketingLoss",
                                                               "deptMarketingLoss",
                                                               "totalStockOuts",
                                                               "deptStockOuts",
                                                               "deptStockTurns",
                                                               "hoursNeededDepts134",
                                                               "hoursNeededDept2",
                                                               "salesPerSquareFoot",
                                                               "customerCount",
                                                               "saleItemsWeighted",
                                                               "deptSaleItemsCost",
                                                               "deptMarkupGap",
                                                               "hoursOverloadDepts134",
                                                               "minimumHoursDepts134",
                                                               "minimumHoursDept2",
                                                               "capacityHoursDepts134",
                                                               "capacityHoursDept2"};

constexpr std::size_t storeFieldCount() {
  StoreDetailRecord r{};
  std::size_t n = 0;
  StoreDetailRecord::forEachField(r, [&](auto&) { ++n; });
  return n;
}
static_assert(storeFieldCount() == kStoreFieldNames.size(), "one name per store record field");

std::string number(double v) {
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

std::string cell(const Real6& v) { return number(v.toDouble()); }
std::string cell(std::uint8_t v) { return std::to_string(v); }
std::string cell(std::int16_t v) { return std::to_string(v); }
std::string cell(char v) { return std::string(1, v == '\0' ? ' ' : v); }

template <class T>
constexpr bool kIsArray = false;
template <class T, std::size_t N>
constexpr bool kIsArray<OneBased<T, N>> = true;

}  // namespace

void writeResultsHeader(std::ostream& out) {
  out << "computation,period,store";
  StoreDetailRecord probe{};
  std::size_t i = 0;
  StoreDetailRecord::forEachField(probe, [&](auto& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    const std::string_view name = kStoreFieldNames.at(i++);
    if constexpr (kIsArray<T>) {
      for (std::size_t d = 1; d <= T::size(); ++d) out << ',' << name << '[' << d << ']';
    } else {
      out << ',' << name;
    }
  });
  out << '\n';
}

void writeResultsLine(std::ostream& out, int computation, int period, int store,
                      const StoreDetailRecord& record) {
  out << computation << ',' << period << ',' << store;
  StoreDetailRecord::forEachField(record, [&](const auto& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    if constexpr (kIsArray<T>) {
      for (const auto& v : field) out << ',' << cell(v);
    } else {
      out << ',' << cell(field);
    }
  });
  out << '\n';
}

}  // namespace blax
