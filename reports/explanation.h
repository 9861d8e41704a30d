#pragma once
// Reading the engine's working values of a computation: the sales each reason accounts for
// in a department, and the lines of a store's statement against the market's average. Only
// sums, differences and products of the captured values; the engine's formulas are not
// formed a second time.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "records/real6.h"
#include "records/working_values.h"

namespace blax {

// A department's sales, reason by reason, at the department's price (sales per dollar of
// cost). Everything from `base` to `saleItemsMarkdown` adds up to `sales`, within rounding.
struct SalesAccount {
  Real6 base;  // the base demand
  // Indexed by DemandEffect (1..7): the sales the effect added (negative: cost) against a
  // neutral 1.0, where the engine applied it. Effects the department does not have stay 0.
  std::array<Real6, kDemandEffectCount + 1> byEffect{};
  std::array<bool, kDemandEffectCount + 1> applied{};
  Real6 thinStock;          // department 3's cut for thin stock on hand
  Real6 noNegativeDemand;   // what taking a negative demand as 0 added
  Real6 demand;             // the demand at the department's price
  Real6 stockOuts;          // the sales the stock-outs lost (0 or negative)
  Real6 saleItemsMarkdown;  // the change the sale-item markdown made to the sales
  Real6 sales;              // the department's sales
};

SalesAccount salesAccount(const DepartmentWorkingValues& v);

// The sum of the account's reasons, which is the department's sales within rounding.
Real6 sumOfReasons(const SalesAccount& a);

// The short name of an effect, as the explain screens write it.
std::string_view effectName(DemandEffect e);

// One line of a store's statement as it adds to the net profit (expenses as negative
// amounts), for the store and as the market's average of its stores.
struct StatementReason {
  std::string_view name;
  Real6 store;              // the store's amount (an expense as a positive amount)
  Real6 average;            // the market's average of the same amount
  Real6 effect;             // what the line adds to the store's net profit against the average
  bool expense = false;     // an expense: a store amount above the average lowers the profit
  int department = 0;       // 1..4 for a department's gross margin
  std::string_view detail;  // for a gross margin: its sales reason farthest from average
};

// Every line of the statement for `store`, largest effect (by size) first. The effects add
// up to the store's net profit less the market's average, within rounding.
std::vector<StatementReason> reasonsAgainstAverage(const WorkingValues& values, int store);

// An amount rounded to whole dollars with its sign (+ before a positive one, none before
// 0), right-aligned in `width` characters or wider when it needs more.
std::string signedFigure(const Real6& v, int width);

// `to` less `from` as the two are shown, each rounded to whole dollars first, written as
// signedFigure writes it: beside the two figures, it is their difference to the dollar.
std::string shownDifference(const Real6& from, const Real6& to, int width);

// The foot line: the largest reason, in at most 79 characters.
std::string footLine(const WorkingValues& values, int store);

}  // namespace blax
