#pragma once
// How the workbook heads and formats each field: the wording of the reports ("Total sales",
// "Dept 2 markup gap") and the form of the figure (whole dollars, a percent with one
// decimal, a count).

#include <string>
#include <string_view>

namespace blax {

enum class CellForm {
  kMoney,     // whole dollars, thousands separated: 32,699
  kPercent,   // a figure that is already in percent, one decimal: 45.2
  kFraction,  // a fraction shown as a percent, one decimal: 0.508 as 50.8%
  kCount,     // a whole number: 34
  kHours,     // hours, thousands separated, whole
  kRatio,     // two decimals: 1.37
  kText,      // a character
};

struct FieldLabel {
  std::string heading;
  CellForm form;
};

// The heading and form of a store record field, by its name ("deptMarkupGap[2]"); of a
// decision field, by its name in the decisions file ("goodsOrdered[4]").
FieldLabel storeFieldLabel(std::string_view name);
FieldLabel decisionFieldLabel(std::string_view name);

}  // namespace blax
