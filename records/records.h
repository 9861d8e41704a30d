#pragma once
// The packed little-endian records of the filebase and the factor table. Every record holds
// its fields by value; decode() reads a block of exactly kSize bytes (any bytes decode) and
// encode() writes one back, so decode followed by encode returns the same bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "records/field_layout.h"
#include "records/one_based.h"
#include "records/pstring.h"
#include "records/real6.h"

namespace blax {

// One store of one market area: balance sheet, the operating statement of the last
// evaluated period, and the working values the engine carries from period to period. Money is
// in dollars; ...Percent fields hold percentages (12.5 means 12.5 %). totalSales,
// totalCostOfGoods, grossMargin, totalCashOutlay, totalExpenses and netWorth carry an added
// 0.01 as part of their stored value.
struct StoreDetailRecord {
  static constexpr std::size_t kSize = 716;
  std::uint8_t recordNumber = 0;  // areaIndex * 4 + storeNumber
  char areaLetter = '\0';
  std::uint8_t submittedPeriod = 0;  // period of the last committed decisions; 0 in a new market
  std::uint8_t storeNumber = 0;      // 1..4 within the area
  Real6 cash;
  Real6 emergencyLoan;  // from the last period in which cash fell short
  Real6 totalCashOutlay;
  Real6 fixturesEquipment;
  Real6 notesPayable;
  Real6 fixedLiabilities;
  OneBased<Real6, 4> goodsAvailable;    // at cost
  OneBased<Real6, 4> inventory;         // closing, at cost: the next period's opening inventory
  OneBased<Real6, 4> averageInventory;  // of the period, for the stock turns
  std::uint8_t staffDepts134 = 0;       // one pool shared by departments 1, 3 and 4
  std::uint8_t staffDept2 = 0;
  Real6 satisfactionDepts134;  // 1.0 = all demand served
  Real6 satisfactionDept2;
  Real6 netWorthToFixedAssets;
  Real6 totalSales;
  Real6 marketShare;  // a fraction 0..1, unlike the ...Percent fields
  OneBased<Real6, 4> deptMarketSharePercent;
  OneBased<Real6, 4> deptSales;
  OneBased<Real6, 4> deptSalesPercent;
  Real6 totalCostOfGoods;
  Real6 costOfGoodsPercent;
  OneBased<Real6, 4> deptCostOfGoods;
  OneBased<Real6, 4> deptCostRatio;  // cost of goods / totalSales, a fraction
  Real6 grossMargin;
  Real6 grossMarginPercent;
  OneBased<Real6, 4> deptGrossMargin;
  OneBased<Real6, 4> deptGrossMarginPercent;  // of the department's own sales
  Real6 staffCostDepts134;
  Real6 staffCostDepts134Percent;
  Real6 overtimeDepts134;
  Real6 overtimeDepts134Percent;
  Real6 staffCostDept2;
  Real6 staffCostDept2Percent;
  Real6 overtimeDept2;
  Real6 overtimeDept2Percent;
  Real6 advertisingCost;
  Real6 advertisingPercent;
  Real6 promotionsCost;
  Real6 promotionsPercentOfSales;
  Real6 interestPaid;  // including any emergency-loan charge
  Real6 interestPercent;
  Real6 otherExpenses;
  Real6 otherExpensesPercent;
  Real6 totalExpenses;  // fixed costs included
  Real6 totalExpensesPercent;
  Real6 fixedCosts;  // not controllable
  Real6 fixedCostsPercent;
  Real6 netOperatingMargin;
  Real6 netOperatingMarginPercent;
  Real6 otherIncome;
  Real6 otherIncomePercent;
  Real6 netProfit;
  Real6 netProfitPercent;
  Real6 totalInventory;
  Real6 accountsReceivable;
  Real6 totalAssets;
  Real6 accountsPayable;
  Real6 totalLiabilities;
  Real6 netWorth;
  Real6 totalMarketingLoss;
  OneBased<Real6, 4> deptMarketingLoss;  // shrinkage and markdown of excess stock, at cost
  Real6 totalStockOuts;
  OneBased<Real6, 4> deptStockOuts;   // demand at cost that goods available could not serve
  OneBased<Real6, 4> deptStockTurns;  // estimated, annual
  Real6 hoursNeededDepts134;
  Real6 hoursNeededDept2;
  Real6 salesPerSquareFoot;
  std::int16_t customerCount = 0;  // whole number, 0 without sales
  Real6 saleItemsWeighted;
  OneBased<Real6, 4> deptSaleItemsCost;
  OneBased<Real6, 4> deptMarkupGap;  // |market average markup index - the store's own|
  Real6 hoursOverloadDepts134;       // from the last period the shared pool was overloaded
  Real6 minimumHoursDepts134;
  Real6 minimumHoursDept2;
  Real6 capacityHoursDepts134;
  Real6 capacityHoursDept2;

  static StoreDetailRecord decode(std::span<const std::uint8_t, kSize> bytes);
  std::array<std::uint8_t, kSize> encode() const;
  friend bool operator==(const StoreDetailRecord&, const StoreDetailRecord&) = default;

  // The fields in file order; decoding, encoding and the layout check all walk this list.
  template <class Self, class Visitor>
  static constexpr void forEachField(Self& r, Visitor&& v) {
    v(r.recordNumber);
    v(r.areaLetter);
    v(r.submittedPeriod);
    v(r.storeNumber);
    v(r.cash);
    v(r.emergencyLoan);
    v(r.totalCashOutlay);
    v(r.fixturesEquipment);
    v(r.notesPayable);
    v(r.fixedLiabilities);
    v(r.goodsAvailable);
    v(r.inventory);
    v(r.averageInventory);
    v(r.staffDepts134);
    v(r.staffDept2);
    v(r.satisfactionDepts134);
    v(r.satisfactionDept2);
    v(r.netWorthToFixedAssets);
    v(r.totalSales);
    v(r.marketShare);
    v(r.deptMarketSharePercent);
    v(r.deptSales);
    v(r.deptSalesPercent);
    v(r.totalCostOfGoods);
    v(r.costOfGoodsPercent);
    v(r.deptCostOfGoods);
    v(r.deptCostRatio);
    v(r.grossMargin);
    v(r.grossMarginPercent);
    v(r.deptGrossMargin);
    v(r.deptGrossMarginPercent);
    v(r.staffCostDepts134);
    v(r.staffCostDepts134Percent);
    v(r.overtimeDepts134);
    v(r.overtimeDepts134Percent);
    v(r.staffCostDept2);
    v(r.staffCostDept2Percent);
    v(r.overtimeDept2);
    v(r.overtimeDept2Percent);
    v(r.advertisingCost);
    v(r.advertisingPercent);
    v(r.promotionsCost);
    v(r.promotionsPercentOfSales);
    v(r.interestPaid);
    v(r.interestPercent);
    v(r.otherExpenses);
    v(r.otherExpensesPercent);
    v(r.totalExpenses);
    v(r.totalExpensesPercent);
    v(r.fixedCosts);
    v(r.fixedCostsPercent);
    v(r.netOperatingMargin);
    v(r.netOperatingMarginPercent);
    v(r.otherIncome);
    v(r.otherIncomePercent);
    v(r.netProfit);
    v(r.netProfitPercent);
    v(r.totalInventory);
    v(r.accountsReceivable);
    v(r.totalAssets);
    v(r.accountsPayable);
    v(r.totalLiabilities);
    v(r.netWorth);
    v(r.totalMarketingLoss);
    v(r.deptMarketingLoss);
    v(r.totalStockOuts);
    v(r.deptStockOuts);
    v(r.deptStockTurns);
    v(r.hoursNeededDepts134);
    v(r.hoursNeededDept2);
    v(r.salesPerSquareFoot);
    v(r.customerCount);
    v(r.saleItemsWeighted);
    v(r.deptSaleItemsCost);
    v(r.deptMarkupGap);
    v(r.hoursOverloadDepts134);
    v(r.minimumHoursDepts134);
    v(r.minimumHoursDept2);
    v(r.capacityHoursDepts134);
    v(r.capacityHoursDept2);
  }
};
static_assert(recordLayoutSize<StoreDetailRecord>() == StoreDetailRecord::kSize);

// One store's decisions for a period.
struct DecisionRecord {
  static constexpr std::size_t kSize = 84;
  std::uint8_t recordNumber = 0;  // position in the file, or 0; nothing reads it
  char areaLetter = '\0';         // area letter or blank; nothing reads it
  std::uint8_t reserved2 = 0;     // always 0
  std::uint8_t storeNumber = 0;
  OneBased<Real6, 4> marginPercent;
  OneBased<Real6, 4> goodsOrdered;
  OneBased<std::uint8_t, 4> saleItems;  // 0..9
  Real6 advertising;
  Real6 promotionsPercent;
  std::int16_t staffChangeDept2 = 0;     // signed change of staffDept2
  std::int16_t staffChangeDepts134 = 0;  // signed change of staffDepts134
  Real6 borrow;
  Real6 repayLoan;

  static DecisionRecord decode(std::span<const std::uint8_t, kSize> bytes);
  std::array<std::uint8_t, kSize> encode() const;
  friend bool operator==(const DecisionRecord&, const DecisionRecord&) = default;

  // The fields in file order; decoding, encoding and the layout check all walk this list.
  template <class Self, class Visitor>
  static constexpr void forEachField(Self& r, Visitor&& v) {
    v(r.recordNumber);
    v(r.areaLetter);
    v(r.reserved2);
    v(r.storeNumber);
    v(r.marginPercent);
    v(r.goodsOrdered);
    v(r.saleItems);
    v(r.advertising);
    v(r.promotionsPercent);
    v(r.staffChangeDept2);
    v(r.staffChangeDepts134);
    v(r.borrow);
    v(r.repayLoan);
  }
};
static_assert(recordLayoutSize<DecisionRecord>() == DecisionRecord::kSize);

// The market of one area in one period: market totals and the key results of its four
// store slots (slots above the market's number of stores carry no meaning).
struct HistoryRecord {
  static constexpr std::size_t kSize = 189;
  std::uint8_t recordNumber = 0;  // areaIndex * 6 + history slot
  char areaLetter = '\0';
  std::uint8_t periodNumber = 0;  // period when completed; 0 while never filled
  Real6 marketTotalSales;
  OneBased<Real6, 4>
      potential;  // demand potential while computing; the department's market sales once done
  OneBased<Real6, 4> avgMarkup;  // average markup index of the market's stores
  Real6 marketPriceLevel;
  Real6 marketDemandFactor;
  OneBased<Real6, 4> storeNetProfit;
  OneBased<Real6, 4> storeSales;
  OneBased<Real6, 4> storeNetWorth;
  OneBased<Real6, 4> storeGrossMargin;
  OneBased<Real6, 4> storeShareOfSales;  // percent

  static HistoryRecord decode(std::span<const std::uint8_t, kSize> bytes);
  std::array<std::uint8_t, kSize> encode() const;
  friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;

  // The fields in file order; decoding, encoding and the layout check all walk this list.
  template <class Self, class Visitor>
  static constexpr void forEachField(Self& r, Visitor&& v) {
    v(r.recordNumber);
    v(r.areaLetter);
    v(r.periodNumber);
    v(r.marketTotalSales);
    v(r.potential);
    v(r.avgMarkup);
    v(r.marketPriceLevel);
    v(r.marketDemandFactor);
    v(r.storeNetProfit);
    v(r.storeSales);
    v(r.storeNetWorth);
    v(r.storeGrossMargin);
    v(r.storeShareOfSales);
  }
};
static_assert(recordLayoutSize<HistoryRecord>() == HistoryRecord::kSize);

// One store slot of one area as listed in the saved-games summary. The fields about the area
// as a whole are written alike into every active slot of the area.
struct ActivitySummaryRecord {
  static constexpr std::size_t kSize = 59;
  char areaLetter = '\0';
  std::uint8_t periodsFinished = 0;  // last period evaluated
  std::uint8_t periodsInGame = 0;    // 0 = area never used
  std::uint8_t numberOfStores = 0;   // 2..4
  std::uint8_t storeNumber = 0;      // written by the initializer only
  PString<6> startDate;              // YYMMDD
  PString<4> startTime;              // HHMM
  Real6 netWorth;                    // after the last period end
  PString<16> managerName;           // padded with blanks to 16 characters
  PString<4> reserved40;             // unused
  char gameFinished = '\0';          // 'Y' or 'N'
  char winner = '\0';                // 'Y' for the winner of a finished game, else 'N'
  PString<6> lastPlayedDate;         // YYMMDD of the run that last started or evaluated it
  PString<4> lastPlayedTime;         // HHMM

  static ActivitySummaryRecord decode(std::span<const std::uint8_t, kSize> bytes);
  std::array<std::uint8_t, kSize> encode() const;
  friend bool operator==(const ActivitySummaryRecord&, const ActivitySummaryRecord&) = default;

  // The fields in file order; decoding, encoding and the layout check all walk this list.
  template <class Self, class Visitor>
  static constexpr void forEachField(Self& r, Visitor&& v) {
    v(r.areaLetter);
    v(r.periodsFinished);
    v(r.periodsInGame);
    v(r.numberOfStores);
    v(r.storeNumber);
    v(r.startDate);
    v(r.startTime);
    v(r.netWorth);
    v(r.managerName);
    v(r.reserved40);
    v(r.gameFinished);
    v(r.winner);
    v(r.lastPlayedDate);
    v(r.lastPlayedTime);
  }
};
static_assert(recordLayoutSize<ActivitySummaryRecord>() == ActivitySummaryRecord::kSize);

// Date and time of the last run and the bookkeeping of saved games.
struct SystemLogRecord {
  static constexpr std::size_t kSize = 23;
  PString<6> logDate;          // YYMMDD of the latest run
  PString<6> logTime;          // HHMMSS
  char lastAreaLetter = '\0';  // not read by the program
  PString<3> reserved15;       // unused
  PString<3> lastGameKey;      // area letter + period in two characters; "A00" = nothing saved yet

  static SystemLogRecord decode(std::span<const std::uint8_t, kSize> bytes);
  std::array<std::uint8_t, kSize> encode() const;
  friend bool operator==(const SystemLogRecord&, const SystemLogRecord&) = default;

  // The fields in file order; decoding, encoding and the layout check all walk this list.
  template <class Self, class Visitor>
  static constexpr void forEachField(Self& r, Visitor&& v) {
    v(r.logDate);
    v(r.logTime);
    v(r.lastAreaLetter);
    v(r.reserved15);
    v(r.lastGameKey);
  }
};
static_assert(recordLayoutSize<SystemLogRecord>() == SystemLogRecord::kSize);

// The 163 simulation factors F1..F163; the program reads them and never writes them.
struct FactorTable {
  static constexpr std::size_t kCount = 163;
  static constexpr std::size_t kSize = kCount * 6;

  OneBased<Real6, kCount> values;

  Real6 operator[](int n) const { return values[static_cast<std::size_t>(n)]; }
  Real6& operator[](int n) { return values[static_cast<std::size_t>(n)]; }

  static FactorTable decode(std::span<const std::uint8_t, kSize> bytes);
  std::array<std::uint8_t, kSize> encode() const;
  friend bool operator==(const FactorTable&, const FactorTable&) = default;

  template <class Self, class Visitor>
  static constexpr void forEachField(Self& r, Visitor&& v) {
    v(r.values);
  }
};
static_assert(recordLayoutSize<FactorTable>() == FactorTable::kSize);

}  // namespace blax
