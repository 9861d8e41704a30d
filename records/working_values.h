#pragma once
// The engine's own working values of one computation, as it formed them: for every store
// and department the base demand, each effect the demand was multiplied by (in the order
// applied, with the demand after it), what the stock did to the demand, the sale-item
// markdown; for every store its staffing, interest and emergency loan, and the lines of
// its statement. The engine fills them when asked; the explain screens show them and the
// market journal keeps them. Plain data: nothing here computes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/one_based.h"
#include "records/real6.h"

namespace blax {

// What a department's demand is multiplied by, named for the screens.
enum class DemandEffect : std::uint8_t {
  kPrice = 1,
  kAdvertising,
  kPromotions,
  kSaleItems,
  kSaleItemsMix,
  kSatisfaction,  // of the customers of departments 1, 3, 4, left by the last period
  kDept2Staff,    // department 2's own staff load
};
inline constexpr int kDemandEffectCount = 7;

struct AppliedEffect {
  DemandEffect effect = DemandEffect::kPrice;
  Real6 value;        // what the demand was multiplied by
  Real6 demandAfter;  // the demand at cost once it was

  friend bool operator==(const AppliedEffect&, const AppliedEffect&) = default;
};

struct DepartmentWorkingValues {
  Real6 potential;    // the market's demand potential of the department
  Real6 markupIndex;  // the store's
  Real6 avgMarkup;    // the market's average
  Real6 baseDemand;   // at cost, from the potential and the store's last share

  int effectCount = 0;
  std::array<AppliedEffect, kDemandEffectCount> effects{};  // effects[0..effectCount-1]

  bool thinStockCut = false;   // the department holds demand back for thin stock on hand
  Real6 stockHeadroom;         // then: goods on hand less demand, before the cut
  Real6 demandAfterThinStock;  // then the demand after the cut; else after the effects
  Real6 demand;                // the demand that met the goods (never below 0)

  Real6 goodsAvailable;  // after shrinkage
  Real6 stockOuts;       // demand the goods did not meet, at cost
  Real6 soldAtCost;
  Real6 shrinkage;       // in the marketing loss
  Real6 excessMarkdown;  // of stock above the threshold, in the marketing loss
  Real6 salesFactor;     // sales per dollar of cost: 1 + 0.011 x the markup index
  Real6 salesBeforeMarkdown;
  Real6 saleItemsMarkdown;  // as charged (deptSaleItemsCost)
  Real6 sales;
  Real6 costOfGoods;
  Real6 grossMargin;

  Real6 staffLoad;  // department 2: base demand per staff hour (0 when not formed)

  friend bool operator==(const DepartmentWorkingValues&, const DepartmentWorkingValues&) = default;
};

struct StoreWorkingValues {
  Real6 marketShare;           // last period's, which scaled the base demand
  Real6 satisfactionDepts134;  // last period's, the satisfaction effect of this one
  OneBased<DepartmentWorkingValues, 4> departments{};

  std::uint8_t staffDepts134 = 0;
  Real6 hoursNeededDepts134, capacityHoursDepts134, minimumHoursDepts134;
  Real6 staffCostDepts134, overtimeDepts134;
  Real6 hoursOverloadDepts134;   // this period's (0 when the pool kept up)
  Real6 satisfactionNextPeriod;  // of departments 1, 3, 4, from that overload
  std::uint8_t staffDept2 = 0;
  Real6 hoursNeededDept2, capacityHoursDept2, minimumHoursDept2;
  Real6 staffCostDept2, overtimeDept2;

  Real6 notesPayable;             // after this period's borrowing and repayment
  Real6 netWorthToFixedAssets;    // the last period's ratio, which chose the rate
  Real6 interestRate;             // on the notes
  Real6 fixedLiabilities;         // the long-term debt, which bears interest too
  Real6 fixedLiabilityRate;       // its rate
  Real6 interestBeforeEmergency;  // on the notes and on the long-term debt
  Real6 emergencyLoan;            // this period's (0 when the cash sufficed)
  Real6 emergencyCharge;          // its charge, part of the interest
  Real6 interestPaid;

  Real6 totalSales, grossMargin, fixedCosts, advertisingCost, promotionsCost;
  Real6 otherExpenses, otherIncome, totalExpenses, netProfit;
  Real6 cash, netWorth, totalStockOuts;

  friend bool operator==(const StoreWorkingValues&, const StoreWorkingValues&) = default;
};

struct WorkingValues {
  int period = 0;      // the period computed
  int storeCount = 0;  // stores 1..storeCount are filled
  Real6 marketPriceLevel, marketDemandFactor;
  OneBased<StoreWorkingValues, 4> stores{};

  friend bool operator==(const WorkingValues&, const WorkingValues&) = default;
};

// One working value as a named number, for keeping them in a table: store 0 holds the
// market's, department 0 the store's own. An effect is kept under its name (priceEffect,
// advertisingEffect, ...) with its place in the department's order (priceEffectOrder,
// 1..7) and the demand after it (priceEffectDemandAfter). Every number a working value
// holds is exactly a double.
struct WorkingValueRow {
  int store = 0;
  int department = 0;
  std::string name;
  double value = 0;
};

// Stores 1..storeCount, every value; `period` and `storeCount` themselves are not rows.
std::vector<WorkingValueRow> workingValueRows(const WorkingValues& values);
// Back from such rows; names it does not know are passed over, values not given stay 0.
// nullopt when a value is no number a working value can hold (a damaged table).
std::optional<WorkingValues> workingValuesFromRows(int period, int storeCount,
                                                   const std::vector<WorkingValueRow>& rows);

}  // namespace blax
