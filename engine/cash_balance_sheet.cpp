#include "engine/cash_balance_sheet.h"

#include <cstdint>

#include "records/no_io.h"

namespace blax {
namespace {

// customerCount is 16 bits wide; a larger count stops at its limit.
std::int16_t customersFor(Real6 count) {
  if (count >= 32767) return 32767;
  if (count <= -32768) return -32768;
  return static_cast<std::int16_t>(count.truncToInt());
}

}  // namespace

void computeCashAndBalanceSheet(MarketState& m, int store, EngineWork& w) {
  const FactorTable& F = m.factors;
  StoreDetailRecord& r = m.storeRecords[store];
  const DecisionRecord& dec = m.submittedDecisions[store];

  r.notesPayable = r.notesPayable + dec.borrow - dec.repayLoan;

  // The ratio the previous period left chooses the rate.
  const Real6 rate = r.netWorthToFixedAssets > F[130] ? F[131] : F[133];
  r.interestPaid = r.notesPayable * rate + r.fixedLiabilities * F[132];
  StoreWorkingValues* v = w.capture != nullptr ? &w.capture->stores[store] : nullptr;
  if (v != nullptr) {
    v->notesPayable = r.notesPayable;
    v->netWorthToFixedAssets = r.netWorthToFixedAssets;
    v->interestRate = rate;
    v->fixedLiabilities = r.fixedLiabilities;
    v->fixedLiabilityRate = F[132];
    v->interestBeforeEmergency = r.interestPaid;
  }

  w.staffAndFixedCash =
      r.staffCostDepts134 + F[110] + r.overtimeDepts134 + r.staffCostDept2 + r.overtimeDept2;
  // F111 is depreciation of the fixtures, not a payment.
  r.totalCashOutlay = r.advertisingCost + w.staffAndFixedCash + r.promotionsCost + r.interestPaid +
                      r.otherExpenses + dec.goodsOrdered[1] + dec.goodsOrdered[2] +
                      dec.goodsOrdered[3] + dec.goodsOrdered[4] + 0.01_r6;
  r.cash = r.cash + r.totalSales + dec.borrow - dec.repayLoan + r.otherIncome;

  if (r.cash < r.totalCashOutlay) {
    // The shortfall is lent at once, with its charge, and bears interest from next period.
    r.emergencyLoan = r.totalCashOutlay - r.cash;
    const Real6 charge = r.emergencyLoan * F[134];
    r.interestPaid = r.interestPaid + charge;
    r.cash = 0;
    r.notesPayable = r.notesPayable + charge + r.emergencyLoan;
    if (v != nullptr) {
      v->emergencyLoan = r.emergencyLoan;
      v->emergencyCharge = charge;
    }
  } else {
    r.cash = r.cash - r.totalCashOutlay;
  }

  r.totalExpenses = r.fixedCosts + r.staffCostDepts134 + r.overtimeDepts134 + r.staffCostDept2 +
                    r.overtimeDept2 + r.advertisingCost + r.promotionsCost + r.interestPaid +
                    r.otherExpenses + 0.01_r6;
  r.netOperatingMargin = r.grossMargin - r.totalExpenses;
  r.netProfit = r.netOperatingMargin + r.otherIncome;

  // Receivables and payables share one factor.
  r.accountsReceivable = r.totalCostOfGoods * F[135];
  r.accountsPayable = r.totalCostOfGoods * F[135];
  r.fixturesEquipment = r.fixturesEquipment - F[111];

  r.totalAssets = r.cash + r.totalInventory + r.fixturesEquipment + r.accountsReceivable;
  r.totalLiabilities = r.accountsPayable + r.notesPayable + r.fixedLiabilities;
  r.netWorth = r.totalAssets - r.totalLiabilities + 0.01_r6;

  for (int d = 1; d <= 4; ++d) {
    r.averageInventory[d] = (r.goodsAvailable[d] + r.inventory[d]) * 0.5_r6;
    if (r.averageInventory[d] > 0) {
      r.deptStockTurns[d] = r.deptCostOfGoods[d] / r.averageInventory[d] * 52;
    } else {
      r.deptStockTurns[d] = 0;
    }
  }

  // Fixtures written down to nothing leave no ratio to form; 0 then counts as a weak ratio
  // when the next period's interest rate is chosen.
  if (r.fixturesEquipment > 0) {
    r.netWorthToFixedAssets = r.netWorth / r.fixturesEquipment;
  } else {
    r.netWorthToFixedAssets = 0;
  }

  if (r.totalSales > 0) {
    r.salesPerSquareFoot = r.totalSales * 0.0001_r6;
    r.customerCount = customersFor(r.totalSales * F[136]);
  } else {
    r.salesPerSquareFoot = 0;
    r.customerCount = 0;
  }
}

}  // namespace blax
