/*
 * Breaks a department's sales down into the amounts its demand effects, stock and markdown account
 * for, and ranks a store's profit lines by their distance from the market's average. salesAccount
 * makes the breakdown from one department's working values; reasonsAgainstAverage compares whole
 * statement lines and, for a gross margin, runs that account over the market's stores to name the
 * reason behind it. footLine puts the first line of that ranking into words. No state is kept
 * between calls, and stores and departments count from 1.
 */
#include "reports/explanation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "records/number_format.h"

namespace blax {

namespace {

std::size_t slot(DemandEffect e) { return static_cast<std::size_t>(e); }

Real6 magnitude(Real6 v) { return v < 0 ? -v : v; }

// The market's average of one amount over its stores.
Real6 averageOf(const WorkingValues& values, const std::function<Real6(int)>& amount) {
  Real6 sum = 0;
  for (int s = 1; s <= values.storeCount; ++s) sum = sum + amount(s);
  // A market without stores averages to 0 here instead of dividing by zero.
  return values.storeCount > 0 ? sum / values.storeCount : Real6(0);
}

// The department's reasons for its gross margin, each as an amount of every store: the
// sales reasons of its account, and its stock losses (shrinkage and the markdown of excess
// stock, which are costs).
struct DepartmentReason {
  std::string_view name;
  std::function<Real6(const StoreWorkingValues&)> amount;
};

// Each amount is a function of a store's values, so one reason can be read for the store and for
// the others it is averaged with. The lambdas copy d and account and so outlive this call; each
// use forms the whole account again.
std::vector<DepartmentReason> departmentReasons(int d) {
  std::vector<DepartmentReason> reasons;
  auto account = [d](const StoreWorkingValues& v) { return salesAccount(v.departments[d]); };
  reasons.push_back({"SHARE", [=](const StoreWorkingValues& v) { return account(v).base; }});
  for (int e = 1; e <= kDemandEffectCount; ++e) {
    reasons.push_back({effectName(static_cast<DemandEffect>(e)), [=](const StoreWorkingValues& v) {
                         return account(v).byEffect[static_cast<std::size_t>(e)];
                       }});
  }
  reasons.push_back(
      {"THIN STOCK", [=](const StoreWorkingValues& v) { return account(v).thinStock; }});
  reasons.push_back(
      {"NO DEMAND", [=](const StoreWorkingValues& v) { return account(v).noNegativeDemand; }});
  reasons.push_back(
      {"STOCK-OUTS", [=](const StoreWorkingValues& v) { return account(v).stockOuts; }});
  reasons.push_back(
      {"MARKDOWN", [=](const StoreWorkingValues& v) { return account(v).saleItemsMarkdown; }});
  reasons.push_back({"STOCK LOSS", [=](const StoreWorkingValues& v) {
                       // Negated, since both are costs: like the other reasons, a lower amount
                       // then means a lower margin.
                       const DepartmentWorkingValues& dv = v.departments[d];
                       return 0 - (dv.shrinkage + dv.excessMarkdown);
                     }});
  return reasons;
}

// The department's reason whose amount lies farthest from the market's average, when that
// is at least a dollar.
std::string_view farthestReason(const WorkingValues& values, int store, int d) {
  std::string_view name;
  Real6 largest = 1;
  for (const DepartmentReason& r : departmentReasons(d)) {
    // The store is part of its own average: amounts of 100 and 40 average 70, so each lies 30
    // away.
    const Real6 average = averageOf(values, [&](int s) { return r.amount(values.stores[s]); });
    const Real6 difference = magnitude(r.amount(values.stores[store]) - average);
    // Starting from 1 with >= lets a difference of exactly a dollar count and gives a tie to the
    // later reason. If none reaches it the name stays empty, and footLine leaves out the brackets.
    if (difference >= largest) {
      largest = difference;
      name = r.name;
    }
  }
  return name;
}

}  // namespace

std::string signedFigure(const Real6& v, int width) {
  std::string text = formatFixed(v, 0, 0);
  // Not insert(0, "+"): g++ 12 at -O3 reports a false -Wrestrict overlap for it (GCC bug 105329).
  if (text != "0" && text.front() != '-') text = std::string("+").append(text);
  // Text already as wide as `width` is never cut; footLine passes 0 to get the bare figure.
  if (static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

std::string shownDifference(const Real6& from, const Real6& to, int width) {
  // Rounding comes before subtracting: 10.4 and 11.6 are shown as 10 and 12, so the change is +2,
  // where rounding the true 1.2 would give +1.
  const double change = std::stod(formatFixed(to, 0, 0)) - std::stod(formatFixed(from, 0, 0));
  std::string text = formatFixed(change, 0, 0);
  if (text != "0" && text.front() != '-') text = std::string("+").append(text);
  if (static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

std::string_view effectName(DemandEffect e) {
  switch (e) {
    case DemandEffect::kPrice:
      return "PRICE";
    case DemandEffect::kAdvertising:
      return "ADVERTISING";
    case DemandEffect::kPromotions:
      return "PROMOTIONS";
    case DemandEffect::kSaleItems:
      return "SALE ITEMS";
    case DemandEffect::kSaleItemsMix:
      return "ITEMS MIX";
    case DemandEffect::kSatisfaction:
      return "SATISFACTION";
    case DemandEffect::kDept2Staff:
      return "STAFF LOAD";
  }
  return "";
}

// Walks the demand from stage to stage and credits each effect with the step it made, times the
// sales factor. With base 100 and factor 1.5 the base is 150; an effect leaving 120 adds 30, and a
// next one leaving 108 costs 18. The steps cancel out to demand times factor, so the order of the
// effects matters.
SalesAccount salesAccount(const DepartmentWorkingValues& v) {
  SalesAccount a;
  const Real6 k = v.salesFactor;
  a.base = v.baseDemand * k;
  Real6 before = v.baseDemand;
  // The second bound keeps the index within the effects whatever effectCount holds.
  for (int i = 0; i < v.effectCount && i < kDemandEffectCount; ++i) {
    const AppliedEffect& e = v.effects[static_cast<std::size_t>(i)];
    a.byEffect[slot(e.effect)] = (e.demandAfter - before) * k;
    a.applied[slot(e.effect)] = true;
    before = e.demandAfter;
  }
  // `before` is now the demand after the last effect, or the base demand if there was none.
  a.thinStock = (v.demandAfterThinStock - before) * k;
  a.noNegativeDemand = (v.demand - v.demandAfterThinStock) * k;
  a.demand = v.demand * k;
  a.stockOuts = 0 - v.stockOuts * k;
  // Both amounts are sales already, so the factor is not applied again.
  a.saleItemsMarkdown = v.sales - v.salesBeforeMarkdown;
  a.sales = v.sales;
  return a;
}

Real6 sumOfReasons(const SalesAccount& a) {
  // The account's demand and sales are totals of the other fields; adding them would count the
  // reasons twice.
  Real6 sum = a.base;
  for (int e = 1; e <= kDemandEffectCount; ++e) sum = sum + a.byEffect[static_cast<std::size_t>(e)];
  return sum + a.thinStock + a.noNegativeDemand + a.stockOuts + a.saleItemsMarkdown;
}

std::vector<StatementReason> reasonsAgainstAverage(const WorkingValues& values, int store) {
  struct Line {
    std::string_view name;
    Real6 StoreWorkingValues::*amount;  // unused for a department
    int department;
    bool expense;
  };
  const Line lines[] = {
      {"DEPT 1 GROSS MARGIN", nullptr, 1, false},
      {"DEPT 2 GROSS MARGIN", nullptr, 2, false},
      {"DEPT 3 GROSS MARGIN", nullptr, 3, false},
      {"DEPT 4 GROSS MARGIN", nullptr, 4, false},
      {"STAFF 1,3,4", &StoreWorkingValues::staffCostDepts134, 0, true},
      {"OVERTIME 1,3,4", &StoreWorkingValues::overtimeDepts134, 0, true},
      {"STAFF DEPT 2", &StoreWorkingValues::staffCostDept2, 0, true},
      {"OVERTIME DEPT 2", &StoreWorkingValues::overtimeDept2, 0, true},
      {"ADVERTISING", &StoreWorkingValues::advertisingCost, 0, true},
      {"PROMOTIONS", &StoreWorkingValues::promotionsCost, 0, true},
      {"INTEREST", &StoreWorkingValues::interestBeforeEmergency, 0, true},
      {"EMERGENCY CHARGE", &StoreWorkingValues::emergencyCharge, 0, true},
      {"OTHER EXPENSES", &StoreWorkingValues::otherExpenses, 0, true},
      {"FIXED COSTS", &StoreWorkingValues::fixedCosts, 0, true},
      {"OTHER INCOME", &StoreWorkingValues::otherIncome, 0, false},
  };
  std::vector<StatementReason> reasons;
  for (const Line& line : lines) {
    auto amount = [&](int s) {
      const StoreWorkingValues& v = values.stores[s];
      // The department is tested first because a department's line has a null member pointer,
      // which must not be applied.
      return line.department != 0 ? v.departments[line.department].grossMargin : v.*line.amount;
    };
    StatementReason r;
    r.name = line.name;
    r.store = amount(store);
    r.average = averageOf(values, amount);
    r.expense = line.expense;
    // Positive is good for the store either way: a gross margin of 300 against an average of 200
    // gives +100, overtime of 300 against 200 gives -100.
    r.effect = line.expense ? r.average - r.store : r.store - r.average;
    r.department = line.department;
    if (line.department != 0) r.detail = farthestReason(values, store, line.department);
    reasons.push_back(r);
  }
  // By whole dollars, as the screen shows them; ties keep the statement's order.
  std::stable_sort(reasons.begin(), reasons.end(), [](const auto& a, const auto& b) {
    // 120.4 and 119.6 both count as 120, so neither overtakes the other.
    return std::round(magnitude(a.effect).toDouble()) > std::round(magnitude(b.effect).toDouble());
  });
  return reasons;
}

std::string footLine(const WorkingValues& values, int store) {
  const std::vector<StatementReason> reasons = reasonsAgainstAverage(values, store);
  // The list is sorted by rounded size, so a first effect under 0.5 means that every line rounds
  // to 0.
  if (reasons.empty() || magnitude(reasons.front().effect) < Real6::fromDouble(0.5)) {
    return "NET PROFIT VS AVERAGE: NO REASON STANDS OUT, THE STORES ARE ALIKE";
  }
  const StatementReason& r = reasons.front();
  std::string line = "NET PROFIT VS AVERAGE, MAIN REASON: " + std::string(r.name) + " " +
                     signedFigure(r.effect, 0);
  if (!r.detail.empty()) line += " (" + std::string(r.detail) + ")";
  // The fixed words, the longest line name and the longest reason take 71 characters, which leaves
  // eight for the figure before the cut bites.
  return line.substr(0, 79);
}

}  // namespace blax
