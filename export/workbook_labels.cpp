/*
 * Turns the name of a record field into the column heading and figure form that the workbook uses.
 * Two constant tables, one for store records and one for decisions, pair each base name with its
 * wording and CellForm. Both public functions go through labelOf, which splits off a department
 * index, finds the base name and puts the index into the heading. A name without an entry still
 * gets a label, so a caller has no failure to handle.
 */
#include "export/workbook_labels.h"

#include <array>
#include <utility>

namespace blax {

namespace {

// The views point at string literals, which last as long as the program, so an entry owns nothing.
struct Entry {
  // The field's name without its bracketed index, so that one entry serves all the elements of an
  // array.
  std::string_view base;
  std::string_view heading;  // '#' stands for the department's number
  CellForm form;
};

using F = CellForm;
// The size has to match the list: one entry too many does not compile, but one too few leaves a
// blank entry at the end without an error. The form has to suit the scale of the stored figure:
// 0.508 shows as 50.8% under kFraction but as 0.5 under kPercent. Base names are unique, so the
// order of the entries does not affect the lookup.
constexpr std::array<Entry, 80> kStoreLabels = {{
    {"recordNumber", "Record number", F::kCount},
    {"areaLetter", "Market area", F::kText},
    {"submittedPeriod", "Decisions submitted for period", F::kCount},
    {"storeNumber", "Store number", F::kCount},
    {"cash", "Cash", F::kMoney},
    {"emergencyLoan", "Emergency loan", F::kMoney},
    {"totalCashOutlay", "Total cash outlay", F::kMoney},
    {"fixturesEquipment", "Fixtures and equipment", F::kMoney},
    {"notesPayable", "Notes payable", F::kMoney},
    {"fixedLiabilities", "Fixed liabilities", F::kMoney},
    {"goodsAvailable", "Dept # goods available", F::kMoney},
    {"inventory", "Dept # inventory", F::kMoney},
    {"averageInventory", "Dept # average inventory", F::kMoney},
    {"staffDepts134", "Staff for depts 1,3,4", F::kCount},
    {"staffDept2", "Staff for dept 2", F::kCount},
    {"satisfactionDepts134", "Satisfaction index depts 1,3,4", F::kRatio},
    {"satisfactionDept2", "Satisfaction index dept 2", F::kRatio},
    {"netWorthToFixedAssets", "Net worth to fixed assets ratio", F::kRatio},
    {"totalSales", "Total sales", F::kMoney},
    {"marketShare", "Market share", F::kFraction},
    {"deptMarketSharePercent", "Dept # market share (%)", F::kPercent},
    {"deptSales", "Dept # sales", F::kMoney},
    {"deptSalesPercent", "Dept # sales (% of total)", F::kPercent},
    {"totalCostOfGoods", "Cost of goods", F::kMoney},
    {"costOfGoodsPercent", "Cost of goods (% of sales)", F::kPercent},
    {"deptCostOfGoods", "Dept # cost of goods", F::kMoney},
    {"deptCostRatio", "Dept # cost of goods to total sales", F::kFraction},
    {"grossMargin", "Gross margin", F::kMoney},
    {"grossMarginPercent", "Gross margin (% of sales)", F::kPercent},
    {"deptGrossMargin", "Dept # gross margin", F::kMoney},
    {"deptGrossMarginPercent", "Dept # gross margin (% of its sales)", F::kPercent},
    {"staffCostDepts134", "Staff cost depts 1,3,4", F::kMoney},
    {"staffCostDepts134Percent", "Staff cost depts 1,3,4 (% of sales)", F::kPercent},
    {"overtimeDepts134", "Overtime depts 1,3,4", F::kMoney},
    {"overtimeDepts134Percent", "Overtime depts 1,3,4 (% of sales)", F::kPercent},
    {"staffCostDept2", "Staff cost dept 2", F::kMoney},
    {"staffCostDept2Percent", "Staff cost dept 2 (% of sales)", F::kPercent},
    {"overtimeDept2", "Overtime dept 2", F::kMoney},
    {"overtimeDept2Percent", "Overtime dept 2 (% of sales)", F::kPercent},
    {"advertisingCost", "Advertising", F::kMoney},
    {"advertisingPercent", "Advertising (% of sales)", F::kPercent},
    {"promotionsCost", "Promotions", F::kMoney},
    {"promotionsPercentOfSales", "Promotions (% of sales)", F::kPercent},
    {"interestPaid", "Interest charges", F::kMoney},
    {"interestPercent", "Interest charges (% of sales)", F::kPercent},
    {"otherExpenses", "Other variable costs", F::kMoney},
    {"otherExpensesPercent", "Other variable costs (% of sales)", F::kPercent},
    {"totalExpenses", "Total expenses", F::kMoney},
    {"totalExpensesPercent", "Total expenses (% of sales)", F::kPercent},
    {"fixedCosts", "Fixed costs", F::kMoney},
    {"fixedCostsPercent", "Fixed costs (% of sales)", F::kPercent},
    {"netOperatingMargin", "Net operating margin", F::kMoney},
    {"netOperatingMarginPercent", "Net operating margin (% of sales)", F::kPercent},
    {"otherIncome", "Other income", F::kMoney},
    {"otherIncomePercent", "Other income (% of sales)", F::kPercent},
    {"netProfit", "Net profit", F::kMoney},
    {"netProfitPercent", "Net profit (% of sales)", F::kPercent},
    {"totalInventory", "Inventory", F::kMoney},
    {"accountsReceivable", "Accounts receivable", F::kMoney},
    {"totalAssets", "Total assets", F::kMoney},
    {"accountsPayable", "Accounts payable", F::kMoney},
    {"totalLiabilities", "Total liabilities", F::kMoney},
    {"netWorth", "Net worth", F::kMoney},
    {"totalMarketingLoss", "Marketing loss", F::kMoney},
    {"deptMarketingLoss", "Dept # marketing loss", F::kMoney},
    {"totalStockOuts", "Stock-outs", F::kMoney},
    {"deptStockOuts", "Dept # stock-outs", F::kMoney},
    {"deptStockTurns", "Dept # est. annual stock turns", F::kRatio},
    {"hoursNeededDepts134", "Hours needed depts 1,3,4", F::kHours},
    {"hoursNeededDept2", "Hours needed dept 2", F::kHours},
    {"salesPerSquareFoot", "Sales per square foot", F::kRatio},
    {"customerCount", "Number of customers", F::kCount},
    {"saleItemsWeighted", "Sale items, weighted", F::kRatio},
    {"deptSaleItemsCost", "Dept # sale items cost", F::kMoney},
    {"deptMarkupGap", "Dept # markup gap", F::kRatio},
    {"hoursOverloadDepts134", "Hours overload depts 1,3,4", F::kHours},
    {"minimumHoursDepts134", "Minimum hours depts 1,3,4", F::kHours},
    {"minimumHoursDept2", "Minimum hours dept 2", F::kHours},
    {"capacityHoursDepts134", "Capacity hours depts 1,3,4", F::kHours},
    {"capacityHoursDept2", "Capacity hours dept 2", F::kHours},
}};

// The base names here are those of the decisions file's columns, and the same rules for size and
// form apply.
constexpr std::array<Entry, 9> kDecisionLabels = {{
    {"marginPercent", "Dept # margin (%)", F::kPercent},
    {"goodsOrdered", "Dept # goods ordered", F::kMoney},
    {"saleItems", "Dept # sale items", F::kCount},
    {"advertising", "Advertising", F::kMoney},
    {"promotionsPercent", "Promotions (% of sales)", F::kPercent},
    {"staffChangeDept2", "Staff change dept 2", F::kCount},
    {"staffChangeDepts134", "Staff change depts 1,3,4", F::kCount},
    {"borrow", "Borrow", F::kMoney},
    {"repayLoan", "Repay loan", F::kMoney},
}};

// A template, so that tables of different lengths share one lookup. "deptMarkupGap[2]" splits into
// the base "deptMarkupGap" and the department "2", finds "Dept # markup gap" and returns "Dept 2
// markup gap" with kRatio.
template <std::size_t N>
FieldLabel labelOf(const std::array<Entry, N>& table, std::string_view name) {
  // Without a bracket this is npos, and substr(0, npos) below then takes the whole name.
  const auto bracket = name.find('[');
  const std::string_view base = name.substr(0, bracket);
  // One character is taken after the bracket, which is enough for departments 1 to 4; an index of
  // two digits would lose its second.
  const std::string department =
      bracket == std::string_view::npos ? "" : std::string(name.substr(bracket + 1, 1));
  for (const Entry& e : table) {
    // Whole base names are compared, so "deptSales" cannot pick up the entry of
    // "deptSalesPercent".
    if (e.base != base) continue;
    std::string heading(e.heading);
    // Only the first '#' is replaced, so a heading can name the department once. A heading without
    // one ignores the index.
    if (const auto at = heading.find('#'); at != std::string::npos) {
      heading.replace(at, 1, department);
    }
    return {heading, e.form};
  }
  // A field without an entry is headed by its full name, index included, and shown with two
  // decimals, so a newly added field gets its column before anyone words a label for it.
  return {std::string(name), CellForm::kRatio};
}

}  // namespace

// The tables are not searched in turn: "borrow" asked for here finds nothing and comes back as
// "borrow" with two decimals, while decisionFieldLabel gives "Borrow" in whole dollars.
FieldLabel storeFieldLabel(std::string_view name) { return labelOf(kStoreLabels, name); }
// "goodsOrdered[4]" comes back as "Dept 4 goods ordered" with kMoney.
FieldLabel decisionFieldLabel(std::string_view name) { return labelOf(kDecisionLabels, name); }

}  // namespace blax
