/*
 * Shows on two pages how one store's computed result came about: the first follows each department
 * from base demand to sales, the second covers staffing, interest and the comparison with the
 * average store. showExplanation draws a page, waits for a key and draws again when the page
 * changes. The figures come straight from the WorkingValues, which are only read, or are derived
 * from them by salesAccount, reasonsAgainstAverage and footLine. Rows and columns are fixed
 * numbers, so a line added to a page must find a free row above the foot line on row 23.
 */
#include "reports/explain_screen.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/session_view.h"
#include "platform/scan_codes.h"
#include "records/number_format.h"
#include "records/working_values.h"
#include "reports/explanation.h"
#include "reports/help.h"
#include "reports/report_line.h"

namespace blax {

namespace {

constexpr std::uint8_t N = kNormalAttribute;
constexpr std::uint8_t H = kHeadingAttribute;
constexpr std::uint8_t kLegendAttribute = 0x74;
constexpr std::uint8_t kKeyAttribute = 0x4F;

// The departments page: a label of up to 20 characters, then one cell per department, a
// value in six columns and the sales it accounts for in six, a blank between cells.
constexpr int kLabelColumn = 2;
// Cells start at columns 23, 37, 51 and 65, and their sales parts at 30, 44, 58 and 72. The last
// one ends at column 77, so there is no room for wider cells.
int valueColumn(int d) { return 23 + 14 * (d - 1); }
int salesColumn(int d) { return valueColumn(d) + 7; }

std::string leftHeading(const WorkingValues& values, ExplainOrigin origin) {
  return std::string(origin == ExplainOrigin::kForecast ? "FORECAST, PERIOD " : "PERIOD ") +
         formatInteger(values.period, 2);
}

// Searches by effect because the array is in the order of application, which need not be that of
// the enum. Returns null for an effect the department does not have; otherwise the pointer is into
// `v` and lasts no longer than it does.
const AppliedEffect* appliedEffect(const DepartmentWorkingValues& v, DemandEffect e) {
  for (int i = 0; i < v.effectCount && i < kDemandEffectCount; ++i) {
    if (v.effects[static_cast<std::size_t>(i)].effect == e) {
      return &v.effects[static_cast<std::size_t>(i)];
    }
  }
  return nullptr;
}

void drawDepartmentsPage(Kit& kit, const WorkingValues& values, int store, ExplainOrigin origin) {
  const StoreWorkingValues& sv = values.stores[store];
  ReportLine(kit, kLabelColumn, 3, H).text(leftHeading(values, origin));
  ReportLine(kit, kLabelColumn, 4, H)
      .text("LAST SHARE ")
      .fixed(sv.marketShare * 100, 4, 1)
      .text(" %");
  for (int d = 1; d <= 4; ++d) {
    ReportLine(kit, valueColumn(d) + 4, 3, H).text("DEPT ").integer(d, 1);
    ReportLine(kit, valueColumn(d), 4, H).text(" VALUE  SALES");
  }

  struct EffectRow {
    int row;
    DemandEffect effect;
    const char* label;
  };
  // This table places both the labels and the figures of the effects, so the two cannot end up on
  // different rows. Its order is that of the screen, not the order in which the effects were
  // applied.
  const EffectRow effectRows[] = {
      {7, DemandEffect::kPrice, "PRICE"},
      {8, DemandEffect::kAdvertising, "ADVERTISING"},
      {9, DemandEffect::kPromotions, "PROMOTIONS"},
      {10, DemandEffect::kSaleItems, "SALE ITEMS"},
      {11, DemandEffect::kSaleItemsMix, "SALE-ITEMS MIX"},
      {12, DemandEffect::kSatisfaction, "SATISFACTION 1,3,4"},
      {13, DemandEffect::kDept2Staff, "DEPT 2 STAFF LOAD"},
  };
  const struct {
    int row;
    std::uint8_t attribute;
    const char* label;
  } labels[] = {
      {5, N, "BASE DEMAND"},
      {6, N, "MARKUP, YOURS/MARKET"},
      {14, N, "THIN STOCK, HEADROOM"},
      {15, N, "NEGATIVE DEMAND AS 0"},
      {16, H, "DEMAND"},
      {17, N, "GOODS AVAILABLE"},
      {18, N, "STOCK-OUTS"},
      {19, N, "SALE-ITEMS MARKDOWN"},
      {20, H, "SALES"},
      {21, N, "MARKDOWN OF EXCESS"},
      {22, N, "SHRINKAGE"},
  };
  for (const auto& l : labels) ReportLine(kit, kLabelColumn, l.row, l.attribute).text(l.label);
  for (const EffectRow& e : effectRows) ReportLine(kit, kLabelColumn, e.row).text(e.label);

  for (int d = 1; d <= 4; ++d) {
    const DepartmentWorkingValues& v = sv.departments[d];
    const SalesAccount a = salesAccount(v);
    auto value = [&](int row, const Real6& x, int decimals, std::uint8_t attribute = N) {
      ReportLine(kit, valueColumn(d), row, attribute).fixed(x, 6, decimals);
    };
    // Two ways to fill the sales column: this one writes a change with its sign, while `amount`
    // below writes a level, such as the base, the demand or the final sales.
    auto sales = [&](int row, const Real6& x, std::uint8_t attribute = N) {
      ReportLine(kit, salesColumn(d), row, attribute).text(signedFigure(x, 6));
    };
    auto amount = [&](int row, const Real6& x, std::uint8_t attribute = N) {
      ReportLine(kit, salesColumn(d), row, attribute).fixed(x, 6, 0);
    };

    value(5, v.baseDemand, 0);
    amount(5, a.base);
    value(6, v.markupIndex, 1);
    // On this row the right half of the cell is not a sales figure: it holds the market's average
    // markup beside the store's own index.
    ReportLine(kit, salesColumn(d), 6).fixed(v.avgMarkup, 6, 1);
    for (const EffectRow& e : effectRows) {
      // An effect that was not applied leaves its cell blank, which tells it apart from one that
      // was applied and changed nothing.
      if (const AppliedEffect* applied = appliedEffect(v, e.effect)) {
        value(e.row, applied->value, 3);
        // byEffect is indexed by the enum's value, which starts at 1, and not by the place in the
        // order of application.
        sales(e.row, a.byEffect[static_cast<std::size_t>(e.effect)]);
      }
    }
    if (v.thinStockCut) {
      value(14, v.stockHeadroom, 0);
      sales(14, a.thinStock);
    }
    // Filled only when there is something to account for; otherwise the row shows just its label.
    if (!a.noNegativeDemand.isZero()) sales(15, a.noNegativeDemand);
    value(16, v.demand, 0, H);
    amount(16, a.demand, H);
    value(17, v.goodsAvailable, 0);
    value(18, v.stockOuts, 0);
    sales(18, a.stockOuts);
    value(19, v.saleItemsMarkdown, 0);
    sales(19, a.saleItemsMarkdown);
    amount(20, a.sales, H);
    // The last two rows stand below the sales and have no entry in the sales column.
    value(21, v.excessMarkdown, 0);
    value(22, v.shrinkage, 0);
  }
}

void drawStorePage(Kit& kit, const WorkingValues& values, int store, ExplainOrigin origin) {
  const StoreWorkingValues& sv = values.stores[store];
  ReportLine(kit, kLabelColumn, 3, H).text(leftHeading(values, origin));

  ReportLine(kit, kLabelColumn, 5, H).text("STAFFING AND HOURS");
  ReportLine(kit, 22, 5, H).text("STAFF");
  ReportLine(kit, 28, 5, H).text("   NEEDED");
  ReportLine(kit, 38, 5, H).text(" CAPACITY");
  ReportLine(kit, 48, 5, H).text("  MINIMUM");
  ReportLine(kit, 58, 5, H).text(" OVERTIME $");
  struct Pool {
    int row;
    const char* label;
    int staff;
    Real6 needed, capacity, minimum, overtime;
  };
  const Pool pools[] = {
      {6, "DEPTS 1,3,4", sv.staffDepts134, sv.hoursNeededDepts134, sv.capacityHoursDepts134,
       sv.minimumHoursDepts134, sv.overtimeDepts134},
      {7, "DEPT 2", sv.staffDept2, sv.hoursNeededDept2, sv.capacityHoursDept2, sv.minimumHoursDept2,
       sv.overtimeDept2},
  };
  // Each column starts one blank after the one before: the staff take columns 22 to 26, the hours
  // 28 to 36, 38 to 46 and 48 to 56, and the overtime 58 to 68. The headings above use the same
  // starts.
  for (const Pool& p : pools) {
    ReportLine(kit, kLabelColumn, p.row).text(p.label);
    ReportLine(kit, 22, p.row).integer(p.staff, 5);
    ReportLine(kit, 28, p.row).fixed(p.needed, 9, 2);
    ReportLine(kit, 38, p.row).fixed(p.capacity, 9, 2);
    ReportLine(kit, 48, p.row).fixed(p.minimum, 9, 2);
    ReportLine(kit, 58, p.row).fixed(p.overtime, 11, 0);
  }
  ReportLine satisfaction(kit, kLabelColumn, 8);
  satisfaction.text("SATISFACTION 1,3,4 NEXT PERIOD ").fixed(sv.satisfactionNextPeriod, 5, 3);
  if (sv.hoursOverloadDepts134 > 0) {
    satisfaction.text("   OVERLOAD ").fixed(sv.hoursOverloadDepts134, 0, 2).text(" HOURS");
  } else {
    satisfaction.text("   NO OVERLOAD");
  }

  ReportLine(kit, kLabelColumn, 10, H).text("LOANS AND INTEREST");
  ReportLine(kit, kLabelColumn, 11)
      .text("NOTES PAYABLE AFTER BORROW/REPAY . ")
      .fixed(sv.notesPayable, 6, 0);
  ReportLine(kit, kLabelColumn, 12)
      .text("INTEREST RATE ON NOTES ........... ")
      .fixed(sv.interestRate * 100, 6, 2)
      .text(" %   LAST NET WORTH/FIXTURES ")
      .fixed(sv.netWorthToFixedAssets, 5, 3);
  // The interest paid is the sum of the three lines above it, each shown.
  const Real6 onNotes = sv.notesPayable * sv.interestRate;
  ReportLine(kit, kLabelColumn, 13)
      .text("INTEREST ON THE NOTES ............ ")
      .fixed(onNotes, 6, 0);
  // The working values hold the interest on notes and long-term debt only as one sum, so the
  // debt's part is what remains after the notes. With notes of 10000 at 0.08 and a sum of 2000,
  // the notes take 800 and the debt 1200.
  ReportLine(kit, kLabelColumn, 14)
      .text("INTEREST ON LONG-TERM DEBT ....... ")
      .fixed(sv.interestBeforeEmergency - onNotes, 6, 0)
      .text("   DEBT ")
      .fixed(sv.fixedLiabilities, 6, 0)
      .text(" AT ")
      .fixed(sv.fixedLiabilityRate * 100, 0, 2)
      .text(" %");
  ReportLine(kit, kLabelColumn, 15)
      .text("CHARGE ON AN EMERGENCY LOAN ...... ")
      .fixed(sv.emergencyCharge, 6, 0)
      .text("   LOAN ")
      .fixed(sv.emergencyLoan, 6, 0);
  ReportLine(kit, kLabelColumn, 16, H)
      .text("INTEREST PAID .................... ")
      .fixed(sv.interestPaid, 6, 0);

  ReportLine(kit, kLabelColumn, 17, H).text("AGAINST THE MARKET'S AVERAGE");
  ReportLine(kit, 30, 17, H).text("   STORE  AVERAGE   EFFECT ON NET PROFIT");
  // The three largest effects, then the rest in one line, so that the column adds up to the
  // net profit's.
  const std::vector<StatementReason> reasons = reasonsAgainstAverage(values, store);
  // The reasons take rows 18 to 20 and the line for the rest row 21, directly above the net profit
  // on row 22. Showing a fourth reason would push the line for the rest onto the net profit's row.
  constexpr std::size_t kShown = 3;
  int row = 18;
  for (std::size_t i = 0; i < reasons.size() && i < kShown; ++i) {
    const StatementReason& r = reasons[i];
    ReportLine line(kit, kLabelColumn, row);
    line.text(r.name);
    ReportLine(kit, 30, row)
        .fixed(r.store, 8, 0)
        .fixed(r.average, 9, 0)
        .text(r.expense ? shownDifference(r.store, r.average, 9)
                        : shownDifference(r.average, r.store, 9));
    // Appended: g++ 12 at -O3 reports a false -Wrestrict overlap for "(" + std::string (GCC bug
    // 105329).
    if (!r.detail.empty()) ReportLine(kit, 57, row).text(std::string("(").append(r.detail) + ")");
    ++row;
  }
  if (reasons.size() > kShown) {
    Real6 rest = 0;
    for (std::size_t i = kShown; i < reasons.size(); ++i) rest = rest + reasons[i].effect;
    ReportLine(kit, kLabelColumn, row)
        .text("THE OTHER ")
        .integer(static_cast<std::int64_t>(reasons.size() - kShown), 0)
        .text(" LINES");
    // Column 47 is where the effects above begin, after the 8 and 9 places of the store and the
    // average that start at column 30.
    ReportLine(kit, 47, row).text(signedFigure(rest, 9));
  }
  Real6 average = 0;
  // The average takes in all the stores, the one shown included: profits of 100, 200 and 600 give
  // 300. The test below avoids a division by zero when there are no stores.
  for (int s = 1; s <= values.storeCount; ++s) average = average + values.stores[s].netProfit;
  average = values.storeCount > 0 ? average / values.storeCount : Real6(0);
  ReportLine(kit, kLabelColumn, 22, H).text("NET PROFIT");
  ReportLine(kit, 30, 22, H)
      .fixed(sv.netProfit, 8, 0)
      .fixed(average, 9, 0)
      .text(shownDifference(average, sv.netProfit, 9));
}

void drawLegend(Kit& kit, ExplainOrigin origin, int page) {
  // Over the whole row: the forecast's or the form's legend may have been there.
  kit.write(1, 25, kLegendAttribute, std::string(79, ' '));
  // The two texts differ in wording but are spaced so that their gaps fall on the same columns.
  // The labels at 8 and 45 therefore fit both, and must be written after the text.
  kit.write(1, 25, kLegendAttribute,
            origin == ExplainOrigin::kForecast
                ? " PRESS       to RETURN to Forecast,   PRESS       to QUIT BLAX."
                : " PRESS       to RETURN to Main Menu,  PRESS       to QUIT BLAX.");
  kit.write(8, 25, kKeyAttribute, kEndLabel);
  kit.write(45, 25, kKeyAttribute, kEscLabel);
  kit.write(65, 25, kLegendAttribute, " ");
  kit.write(66, 25, kKeyAttribute, page == 1 ? " PGDN " : " PGUP ");
  kit.write(72, 25, kLegendAttribute, page == 1 ? " PAGE 2 " : " PAGE 1 ");
}

}  // namespace

ScreenExit showExplanation(Kit& kit, const SessionView& session, const WorkingValues& values,
                           int store, ExplainOrigin origin) {
  // Only stores up to storeCount are filled, so another number returns at once with nothing drawn.
  if (store < 1 || store > values.storeCount) return ScreenExit::kBack;
  int page = 1;
  for (;;) {
    beginReport(kit, session, page == 1 ? " WHY - DEPARTMENTS " : " WHY - THE STORE ");
    if (page == 1) {
      drawDepartmentsPage(kit, values, store, origin);
    } else {
      drawStorePage(kit, values, store, origin);
    }
    // Starting at column 2, 78 characters reach column 79; a longer line is cut there.
    ReportLine(kit, kLabelColumn, 23, kit.reportAttributeB)
        .text(footLine(values, store).substr(0, 78));
    drawLegend(kit, origin, page);
    int wanted = page;
    // PgDn on page 2 and PgUp on page 1 leave `wanted` equal to `page`, so the loop just reads the
    // next key. Only a real change of page ends it and has the screen drawn again.
    while (wanted == page) {
      const KeyStroke key = kit.readKey();
      if (isHelpKey(key)) {
        showHelp(kit, session,
                 reportHelp(page == 1 ? ReportHelp::kWhyDepartments : ReportHelp::kWhyStore));
        continue;
      }
      if (key.scan == scan::kEnd) return ScreenExit::kBack;
      if (key.scan == scan::kEsc) return ScreenExit::kQuit;
      if (key.scan == scan::kPgDn) wanted = 2;
      if (key.scan == scan::kPgUp) wanted = 1;
    }
    page = wanted;
  }
}

}  // namespace blax
