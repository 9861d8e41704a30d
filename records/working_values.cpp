/*
 * Turns a WorkingValues into a flat list of named numbers and back, so that a table can hold it.
 * One list of fields, forEachField, serves both ways: the way out reads each field through
 * asNumber, the way back fills it through setFrom, and so the names agree. The demand effects go
 * separately, since which of them a department has, and in what order, varies. On the way back the
 * store count must be set first, because it decides how many stores are visited. A number that
 * does not fit its field makes the whole result nullopt.
 */
#include "records/working_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <type_traits>
#include <utility>

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

namespace {

// These names are the lookup keys of the rows. Rows kept under a name are passed over once that
// name is changed here, and the effect is then missing when they are read back.
const char* effectKey(DemandEffect e) {
  switch (e) {
    case DemandEffect::kPrice:
      return "priceEffect";
    case DemandEffect::kAdvertising:
      return "advertisingEffect";
    case DemandEffect::kPromotions:
      return "promotionsEffect";
    case DemandEffect::kSaleItems:
      return "saleItemsEffect";
    case DemandEffect::kSaleItemsMix:
      return "saleItemsMixEffect";
    case DemandEffect::kSatisfaction:
      return "satisfactionEffect";
    case DemandEffect::kDept2Staff:
      return "dept2StaffEffect";
  }
  return "";
}

// Every plain field with its name, for the rows both ways; `f(store, department, name, field)`
// with the field as a reference to its member. The effects are not among them.
template <class Values, class F>
void forEachField(Values& values, F&& f) {
  f(0, 0, "marketPriceLevel", values.marketPriceLevel);
  f(0, 0, "marketDemandFactor", values.marketDemandFactor);
  // The array holds four stores, so storeCount must not be above 4 here; workingValuesFromRows
  // clamps it before it calls this.
  for (int s = 1; s <= values.storeCount; ++s) {
    auto& v = values.stores[s];
    f(s, 0, "marketShare", v.marketShare);
    f(s, 0, "satisfactionDepts134", v.satisfactionDepts134);
    f(s, 0, "staffDepts134", v.staffDepts134);
    f(s, 0, "hoursNeededDepts134", v.hoursNeededDepts134);
    f(s, 0, "capacityHoursDepts134", v.capacityHoursDepts134);
    f(s, 0, "minimumHoursDepts134", v.minimumHoursDepts134);
    f(s, 0, "staffCostDepts134", v.staffCostDepts134);
    f(s, 0, "overtimeDepts134", v.overtimeDepts134);
    f(s, 0, "hoursOverloadDepts134", v.hoursOverloadDepts134);
    f(s, 0, "satisfactionNextPeriod", v.satisfactionNextPeriod);
    f(s, 0, "staffDept2", v.staffDept2);
    f(s, 0, "hoursNeededDept2", v.hoursNeededDept2);
    f(s, 0, "capacityHoursDept2", v.capacityHoursDept2);
    f(s, 0, "minimumHoursDept2", v.minimumHoursDept2);
    f(s, 0, "staffCostDept2", v.staffCostDept2);
    f(s, 0, "overtimeDept2", v.overtimeDept2);
    f(s, 0, "notesPayable", v.notesPayable);
    f(s, 0, "netWorthToFixedAssets", v.netWorthToFixedAssets);
    f(s, 0, "interestRate", v.interestRate);
    f(s, 0, "fixedLiabilities", v.fixedLiabilities);
    f(s, 0, "fixedLiabilityRate", v.fixedLiabilityRate);
    f(s, 0, "interestBeforeEmergency", v.interestBeforeEmergency);
    f(s, 0, "emergencyLoan", v.emergencyLoan);
    f(s, 0, "emergencyCharge", v.emergencyCharge);
    f(s, 0, "interestPaid", v.interestPaid);
    f(s, 0, "totalSales", v.totalSales);
    f(s, 0, "grossMargin", v.grossMargin);
    f(s, 0, "fixedCosts", v.fixedCosts);
    f(s, 0, "advertisingCost", v.advertisingCost);
    f(s, 0, "promotionsCost", v.promotionsCost);
    f(s, 0, "otherExpenses", v.otherExpenses);
    f(s, 0, "otherIncome", v.otherIncome);
    f(s, 0, "totalExpenses", v.totalExpenses);
    f(s, 0, "netProfit", v.netProfit);
    f(s, 0, "cash", v.cash);
    f(s, 0, "netWorth", v.netWorth);
    f(s, 0, "totalStockOuts", v.totalStockOuts);
    for (int d = 1; d <= 4; ++d) {
      auto& dv = v.departments[d];
      f(s, d, "potential", dv.potential);
      f(s, d, "markupIndex", dv.markupIndex);
      f(s, d, "avgMarkup", dv.avgMarkup);
      f(s, d, "baseDemand", dv.baseDemand);
      f(s, d, "thinStockCut", dv.thinStockCut);
      f(s, d, "stockHeadroom", dv.stockHeadroom);
      f(s, d, "demandAfterThinStock", dv.demandAfterThinStock);
      f(s, d, "demand", dv.demand);
      f(s, d, "goodsAvailable", dv.goodsAvailable);
      f(s, d, "stockOuts", dv.stockOuts);
      f(s, d, "soldAtCost", dv.soldAtCost);
      f(s, d, "shrinkage", dv.shrinkage);
      f(s, d, "excessMarkdown", dv.excessMarkdown);
      f(s, d, "salesFactor", dv.salesFactor);
      f(s, d, "salesBeforeMarkdown", dv.salesBeforeMarkdown);
      f(s, d, "saleItemsMarkdown", dv.saleItemsMarkdown);
      f(s, d, "sales", dv.sales);
      f(s, d, "costOfGoods", dv.costOfGoods);
      f(s, d, "grossMargin", dv.grossMargin);
      f(s, d, "staffLoad", dv.staffLoad);
    }
  }
}

template <class T>
double asNumber(const T& field) {
  if constexpr (std::is_same_v<T, Real6>) {
    return field.toDouble();
  } else {
    return static_cast<double>(field);
  }
}

// False, and the field unchanged, when the value does not fit it.
template <class T>
bool setFrom(T& field, double value) {
  if constexpr (std::is_same_v<T, Real6>) {
    field = Real6::fromDouble(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (value != 0 && value != 1) return false;
    field = value != 0;
  } else {
    // A whole-number field takes only whole values in its own range: for the one-byte staffDept2,
    // 255 is taken, while 256, -1 and 12.5 are refused. The test must precede the cast, which is
    // undefined for a double out of range.
    if (value != std::floor(value) || value < std::numeric_limits<T>::min() ||
        value > std::numeric_limits<T>::max()) {
      return false;
    }
    field = static_cast<T>(value);
  }
  return true;
}

}  // namespace

std::vector<WorkingValueRow> workingValueRows(const WorkingValues& values) {
  std::vector<WorkingValueRow> rows;
  forEachField(values, [&](int s, int d, const char* name, const auto& field) {
    rows.push_back({s, d, name, asNumber(field)});
  });
  for (int s = 1; s <= values.storeCount; ++s) {
    for (int d = 1; d <= 4; ++d) {
      const DepartmentWorkingValues& dv = values.stores[s].departments[d];
      for (int i = 0; i < dv.effectCount && i < kDemandEffectCount; ++i) {
        const AppliedEffect& e = dv.effects[static_cast<std::size_t>(i)];
        const std::string key = effectKey(e.effect);
        rows.push_back({s, d, key, e.value.toDouble()});
        // The place counts from 1, so effects[2] gets an order of 3. This row also marks the
        // effect as applied: without it the way back leaves the effect out.
        rows.push_back({s, d, key + "Order", static_cast<double>(i + 1)});
        rows.push_back({s, d, key + "DemandAfter", e.demandAfter.toDouble()});
      }
    }
  }
  return rows;
}

std::optional<WorkingValues> workingValuesFromRows(int period, int storeCount,
                                                   const std::vector<WorkingValueRow>& rows) {
  WorkingValues values;
  values.period = period;
  // Clamped to what the array holds: -1 becomes 0 and 9 becomes 4. Rows of stores above the count
  // are never looked up.
  values.storeCount = storeCount < 0 ? 0 : storeCount > 4 ? 4 : storeCount;
  std::map<std::tuple<int, int, std::string>, double> byName;
  // The check covers every row, also one whose name or store is later passed over. It is a negated
  // less-than so that a NaN, which compares false, is refused too.
  for (const WorkingValueRow& r : rows) {
    // Far beyond any figure of a market, and within what a Real6 holds.
    if (!(std::abs(r.value) < 1e37)) return std::nullopt;
    // Of two rows with the same store, department and name, the later one counts.
    byName[{r.store, r.department, r.name}] = r.value;
  }
  auto find = [&](int s, int d, const std::string& name) -> const double* {
    const auto it = byName.find({s, d, name});
    return it == byName.end() ? nullptr : &it->second;
  };
  bool fits = true;
  forEachField(values, [&](int s, int d, const char* name, auto& field) {
    // setFrom stands before && so that it runs for each field found, even after another has
    // failed; one failure keeps fits false to the end.
    if (const double* v = find(s, d, name)) fits = setFrom(field, *v) && fits;
  });
  if (!fits) return std::nullopt;
  for (int s = 1; s <= values.storeCount; ++s) {
    for (int d = 1; d <= 4; ++d) {
      DepartmentWorkingValues& dv = values.stores[s].departments[d];
      std::vector<std::pair<double, AppliedEffect>> applied;
      for (int k = 1; k <= kDemandEffectCount; ++k) {
        const auto effect = static_cast<DemandEffect>(k);
        const std::string key = effectKey(effect);
        const double* order = find(s, d, key + "Order");
        if (order == nullptr) continue;
        AppliedEffect e;
        e.effect = effect;
        if (const double* v = find(s, d, key)) e.value = Real6::fromDouble(*v);
        if (const double* v = find(s, d, key + "DemandAfter"))
          e.demandAfter = Real6::fromDouble(*v);
        applied.emplace_back(*order, e);
      }
      // The orders serve only to rank: 2, 5 and 7 end up at places 0, 1 and 2. Effects with equal
      // orders stay in the order of the enum, as the loop above added them.
      std::stable_sort(applied.begin(), applied.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [order, e] : applied) {
        // effectCount starts at 0 and each effect was added at most once, so the writes stay
        // within the array.
        dv.effects[static_cast<std::size_t>(dv.effectCount++)] = e;
      }
    }
  }
  return values;
}

}  // namespace blax
