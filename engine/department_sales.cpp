/*
 * Turns one store's decisions into demand, stock and sales for its four departments. Each
 * department starts from a base demand, multiplies it by its response effects, floors it at zero
 * and hands it through deptCostOfGoods to the stock step, which replaces it with the cost of
 * goods. Department 1 must run first, because it leaves the advertising, promotions and
 * sale-items-mix effects in the work area for the other three. The results go into the store
 * record, where opening inventory is overwritten by closing inventory, so a second run on the same
 * record would start from different stock. When capture is on, working values are copied out along
 * the way without changing the results.
 */
#include "engine/department_sales.h"

#include <initializer_list>

#include "engine/staff_count.h"
#include "records/no_io.h"

namespace blax {
namespace {

// The factors of a department's stock step: shrinkage rate, excess-stock threshold,
// markdown rate, divisor of the shrinkage add-back.
struct StockFactors {
  // Filled by position from four consecutive factors in each department's call, so the order of
  // the members matters.
  Real6 S, T, R, V;
};

Real6 flooredAtZero(Real6 x) { return x > 0 ? x : Real6(0); }

// Where department d's working values go, when they are kept.
DepartmentWorkingValues* captured(EngineWork& w, int store, int d) {
  // Null when nothing is captured, so each use of the result needs its own test. Stores and
  // departments are indexed by their numbers, from 1.
  return w.capture != nullptr ? &w.capture->stores[store].departments[d] : nullptr;
}

// The demand times each effect in turn, left to right as the department's formula is
// written, keeping the demand after each.
Real6 applyEffects(Real6 D, std::initializer_list<AppliedEffect> effects,
                   DepartmentWorkingValues* v) {
  for (const AppliedEffect& e : effects) {
    D = D * e.value;
    // Entries are appended after those already there, so the count must start from zero for each
    // run; runEngineComputation clears the whole capture for that. The effects in the callers'
    // lists leave their third member blank, since the running demand is only known here.
    if (v != nullptr)
      v->effects[static_cast<std::size_t>(v->effectCount++)] = {e.effect, e.value, D};
  }
  return D;
}

// Base demand and the market's figures it came from.
void captureDemandStart(const MarketState& m, const EngineWork& w, int store, int d, Real6 D,
                        DepartmentWorkingValues* v) {
  if (v == nullptr) return;
  v->potential = m.currentMarket.potential[d];
  v->markupIndex = w.markupIndex[d][store];
  v->avgMarkup = m.currentMarket.avgMarkup[d];
  v->baseDemand = D;
}

// The demand after the effects (and, in department 3, the thin-stock cut), before the floor.
void captureDemandEnd(Real6 D, Real6 floored, DepartmentWorkingValues* v) {
  if (v == nullptr) return;
  v->demandAfterThinStock = D;
  v->demand = floored;
}

// The mean of two estimates: a fifth of the potential, and that same fifth scaled by the store's
// share relative to an equal split. With potential 1000, share 0.25 and 4 stores, both are 200 and
// so is the result; a share of 0.5 gives (200 + 400) / 2 = 300.
Real6 baseDemand(const MarketState& m, const StoreDetailRecord& r, int d, int storeCount) {
  const Real6 p = m.currentMarket.potential[d];
  return (p * 0.2_r6 + r.marketShare * storeCount * 0.2_r6 * p) / 2;
}

// Meets the demand D (deptCostOfGoods[d]) from the goods available. Department 3 takes its
// shrinkage on the demand and has set goodsAvailable itself beforehand.
void stockStep(StoreDetailRecord& r, const DecisionRecord& dec, int d, Real6 markupIndex,
               const StockFactors& k, bool shrinkOnDemand, DepartmentWorkingValues* v) {
  Real6 D = r.deptCostOfGoods[d];
  Real6& A = r.goodsAvailable[d];
  Real6& I = r.inventory[d];
  Real6& M = r.deptMarketingLoss[d];

  if (!shrinkOnDemand) A = dec.goodsOrdered[d] + I;
  M = shrinkOnDemand ? D * k.S : A * k.S;
  A = A - M;
  Real6 shrinkage = M;
  Real6 markdown = 0;
  // Demand takes all that is left: with 80 available and a demand of 100, 20 are stock-outs, the
  // inventory closes at 0 and only 80 count as sold. An exact match comes here too, with
  // stock-outs of 0.
  if (A <= D) {
    r.deptStockOuts[d] = D - A;
    I = 0;
    D = A;
  } else {
    r.deptStockOuts[d] = 0;
    I = A - D;
    // Only the stock above the threshold is marked down. Take 1000 goods, S 0.02, T 400, R 0.5, V
    // 0.98 and a demand of 500, with shrinkage on the goods: 980 remain, 480 are left over, the
    // markdown is 40 and the stock closes at 440. Dividing 980 by V brings back the 1000, so
    // shrinkage is 20 again and the loss M is 60.
    if (I > k.T) {
      markdown = (I - k.T) * k.R;
      I = I - markdown;
      shrinkage = (shrinkOnDemand ? D : A) / k.V * k.S;
      M = markdown + shrinkage;
    }
  }
  // The markup index acts as a percentage with a tenth added: an index of 40 gives 1.44, so goods
  // costing 100 sell for 144.
  const Real6 salesFactor = markupIndex * 0.011_r6 + 1;
  r.deptSales[d] = D * salesFactor;
  // The loss is added only after the sales are formed, so it raises the cost of goods without
  // bringing in revenue.
  r.deptCostOfGoods[d] = D + M;
  if (v != nullptr) {
    v->goodsAvailable = A;
    v->stockOuts = r.deptStockOuts[d];
    v->soldAtCost = D;
    v->shrinkage = shrinkage;
    v->excessMarkdown = markdown;
    v->salesFactor = salesFactor;
    v->salesBeforeMarkdown = r.deptSales[d];
  }
}

// G = avgMarkup[d] - markupIndex[d][s], kept as its size in deptMarkupGap[d]. Returns the
// signed gap.
Real6 markupGap(const MarketState& m, StoreDetailRecord& r, const EngineWork& w, int d, int store) {
  // Positive when the store's markup is below the market average, negative when it is above. The
  // record keeps only the size, so callers must use the returned value to tell the two apart.
  const Real6 g = m.currentMarket.avgMarkup[d] - w.markupIndex[d][store];
  r.deptMarkupGap[d] = abs(g);
  return g;
}

// Departments 2 and 3: F at equal markup; q on the gap's size for a cheaper store, 2 - q
// for a dearer one. The three cases exclude each other.
Real6 quadraticPriceEffect(Real6 g, Real6 atEqual, Real6 c0, Real6 c1, Real6 c2) {
  // Equal markup has its own factor, so the effect may jump there instead of running smoothly into
  // c0.
  if (g == 0) return atEqual;
  if (g < 0) {
    g = -g;
    const Real6 q = g * c1 + c0 + g * c2 * g;
    return 1 - (q - 1);
  }
  return g * c1 + c0 + g * c2 * g;
}

// Besides its own demand, this works out the advertising, promotions and sale-items-mix effects
// that departments 2 to 4 read from w. As w is shared by all stores, skipping this step would
// leave them with another store's effects.
void department1(MarketState& m, int s, EngineWork& w) {
  const FactorTable& F = m.factors;
  StoreDetailRecord& r = m.storeRecords[s];
  const DecisionRecord& dec = m.submittedDecisions[s];

  DepartmentWorkingValues* v = captured(w, s, 1);
  const Real6 g = markupGap(m, r, w, 1, s);
  Real6 D = baseDemand(m, r, 1, w.storeCount);
  captureDemandStart(m, w, s, 1, D, v);

  // F19 when the store's markup is at or above the market's, F20 when below.
  if (g <= 0) {
    w.priceEffect[1] = abs(g) * F[19] + F[18];
  } else {
    w.priceEffect[1] = g * F[20] + F[18];
  }

  const Real6 a = dec.advertising;
  // Two curves and a flat top. Spending of exactly F21 already uses the second curve and exactly
  // F25 still does; beyond that the effect stays at F29, so more advertising adds cost but no
  // demand.
  if (a < F[21]) {
    w.advertisingEffect = a * F[23] + F[22] + a * F[24] * a;
  } else if (a <= F[25]) {
    w.advertisingEffect = a * F[27] + F[26] + a * F[28] * a;
  } else {
    w.advertisingEffect = F[29];
  }

  w.saleItemsEffect[1] = Real6(dec.saleItems[1]) * F[31] + F[30];

  r.saleItemsWeighted = Real6(dec.saleItems[1]) + Real6(dec.saleItems[2]) * F[32] +
                        Real6(dec.saleItems[3]) + Real6(dec.saleItems[4]) * F[33];
  // The two upper bands count from their own lower limit, so F38 and F40 are the levels from which
  // those lines start: W = F34 + 2 gives F38 + 2 * F39.
  const Real6 W = r.saleItemsWeighted;
  if (W <= F[34]) {
    w.saleItemsMixEffect = W * F[36] + F[35];
  } else if (W <= F[37]) {
    w.saleItemsMixEffect = (W - F[34]) * F[39] + F[38];
  } else {
    w.saleItemsMixEffect = (W - F[37]) * F[41] + F[40];
  }

  const Real6 p = dec.promotionsPercent;
  if (p < F[42]) {
    w.promotionsEffect = F[43];
  } else {
    // The curve is worked out first and then replaced by the fixed F48 when the percentage is
    // above F47; exactly F47 keeps the curve's value.
    w.promotionsEffect = p * F[45] + F[44] + p * p * F[46];
    if (p > F[47]) w.promotionsEffect = F[48];
  }

  D = applyEffects(D,
                   {{DemandEffect::kPromotions, w.promotionsEffect, {}},
                    {DemandEffect::kSaleItems, w.saleItemsEffect[1], {}},
                    {DemandEffect::kSatisfaction, r.satisfactionDepts134, {}},
                    {DemandEffect::kSaleItemsMix, w.saleItemsMixEffect, {}},
                    {DemandEffect::kAdvertising, w.advertisingEffect, {}},
                    {DemandEffect::kPrice, w.priceEffect[1], {}}},
                   v);
  r.deptCostOfGoods[1] = flooredAtZero(D);
  captureDemandEnd(D, r.deptCostOfGoods[1], v);
  stockStep(r, dec, 1, w.markupIndex[1][s], {F[49], F[50], F[51], F[52]}, false, v);
}

// Unlike the others, this department rates its own staff within the period: the staff change is
// applied first, then the satisfaction is set from the load and used at once as an effect.
void department2(MarketState& m, int s, EngineWork& w) {
  const FactorTable& F = m.factors;
  StoreDetailRecord& r = m.storeRecords[s];
  const DecisionRecord& dec = m.submittedDecisions[s];

  DepartmentWorkingValues* v = captured(w, s, 2);
  const Real6 g = markupGap(m, r, w, 2, s);
  Real6 D = baseDemand(m, r, 2, w.storeCount);
  captureDemandStart(m, w, s, 2, D, v);

  w.priceEffect[2] = quadraticPriceEffect(g, F[53], F[54], F[55], F[56]);

  const Real6 n = dec.saleItems[2];
  if (n < F[57]) {
    w.saleItemsEffect[2] = F[58];
  } else if (n < F[59]) {
    w.saleItemsEffect[2] = F[60];
  } else if (n == F[59]) {
    w.saleItemsEffect[2] = F[61];
  } else {
    w.saleItemsEffect[2] = F[62];
  }

  r.staffDept2 = changedStaffCount(r.staffDept2, dec.staffChangeDept2);

  // The load uses the base demand, before any effect. Without demand a fixed satisfaction applies
  // and dept2StaffLoad keeps its earlier value, which is why the capture below tests D again.
  if (!(D > 0)) {
    r.satisfactionDept2 = F[63];
  } else {
    w.dept2StaffLoad = D / (Real6(r.staffDept2) * F[64]);
    const Real6 load = w.dept2StaffLoad;
    if (load <= F[65]) {
      r.satisfactionDept2 = F[66];
    } else if (load <= F[67]) {
      r.satisfactionDept2 = F[69] * load + F[68] + F[70] * load * load;
    } else {
      r.satisfactionDept2 = F[71];
    }
  }

  if (v != nullptr && D > 0) v->staffLoad = w.dept2StaffLoad;
  D = applyEffects(D,
                   {{DemandEffect::kDept2Staff, r.satisfactionDept2, {}},
                    {DemandEffect::kPromotions, w.promotionsEffect, {}},
                    {DemandEffect::kAdvertising, w.advertisingEffect, {}},
                    {DemandEffect::kPrice, w.priceEffect[2], {}},
                    {DemandEffect::kSaleItems, w.saleItemsEffect[2], {}},
                    {DemandEffect::kSatisfaction, r.satisfactionDepts134, {}},
                    {DemandEffect::kSaleItemsMix, w.saleItemsMixEffect, {}}},
                   v);
  r.deptCostOfGoods[2] = flooredAtZero(D);
  captureDemandEnd(D, r.deptCostOfGoods[2], v);
  stockStep(r, dec, 2, w.markupIndex[2][s], {F[72], F[73], F[74], F[75]}, false, v);
}

void department3(MarketState& m, int s, EngineWork& w) {
  const FactorTable& F = m.factors;
  StoreDetailRecord& r = m.storeRecords[s];
  const DecisionRecord& dec = m.submittedDecisions[s];

  DepartmentWorkingValues* v = captured(w, s, 3);
  const Real6 g = markupGap(m, r, w, 3, s);
  Real6 D = baseDemand(m, r, 3, w.storeCount);
  captureDemandStart(m, w, s, 3, D, v);

  w.priceEffect[3] = quadraticPriceEffect(g, F[76], F[77], F[78], F[79]);

  const Real6 n = dec.saleItems[3];
  if (n <= F[80]) {
    w.saleItemsEffect[3] = n * F[82] + F[81];
  } else {
    // Past F80 the line starts afresh from F83, counting only the items above the limit.
    w.saleItemsEffect[3] = (n - F[80]) * F[84] + F[83];
  }

  D = applyEffects(D,
                   {{DemandEffect::kPromotions, w.promotionsEffect, {}},
                    {DemandEffect::kSaleItemsMix, w.saleItemsMixEffect, {}},
                    {DemandEffect::kSatisfaction, r.satisfactionDepts134, {}},
                    {DemandEffect::kSaleItems, w.saleItemsEffect[3], {}},
                    {DemandEffect::kAdvertising, w.advertisingEffect, {}},
                    {DemandEffect::kPrice, w.priceEffect[3], {}}},
                   v);

  // Thin stock on hand cuts the demand.
  r.goodsAvailable[3] = dec.goodsOrdered[3] + r.inventory[3];
  // Goods available must be set before this, and D must already carry all its effects. With F85 at
  // 50 and F86 at 0.5, a headroom of 20 cuts the demand by 15, and a shortage of 10 cuts it by 30.
  w.dept3StockHeadroom = r.goodsAvailable[3] - D;
  if (w.dept3StockHeadroom < F[85]) D = D - (F[85] - w.dept3StockHeadroom) * F[86];
  if (v != nullptr) {
    v->thinStockCut = true;
    v->stockHeadroom = w.dept3StockHeadroom;
  }

  r.deptCostOfGoods[3] = flooredAtZero(D);
  captureDemandEnd(D, r.deptCostOfGoods[3], v);
  stockStep(r, dec, 3, w.markupIndex[3][s], {F[87], F[88], F[89], F[90]}, true, v);
}

// Takes its shared effects from department 1 and adds two of its own: a price line and a table of
// fixed steps for the sale items.
void department4(MarketState& m, int s, EngineWork& w) {
  const FactorTable& F = m.factors;
  StoreDetailRecord& r = m.storeRecords[s];
  const DecisionRecord& dec = m.submittedDecisions[s];

  DepartmentWorkingValues* v = captured(w, s, 4);
  const Real6 g = markupGap(m, r, w, 4, s);
  Real6 D = baseDemand(m, r, 4, w.storeCount);
  captureDemandStart(m, w, s, 4, D, v);

  // One straight line in the signed gap, written on the gap's size for a dearer store.
  if (g <= 0) {
    w.priceEffect[4] = F[91] - abs(g) * F[92];
  } else {
    w.priceEffect[4] = g * F[92] + F[91];
  }

  // The equality case is tested before the count below F96.
  const Real6 n = dec.saleItems[4];
  if (n < F[93]) {
    w.saleItemsEffect[4] = F[94];
  } else if (n == F[96]) {
    w.saleItemsEffect[4] = F[95];
  } else if (n < F[96]) {
    w.saleItemsEffect[4] = F[97];
  } else {
    w.saleItemsEffect[4] = F[98];
  }

  D = applyEffects(D,
                   {{DemandEffect::kPrice, w.priceEffect[4], {}},
                    {DemandEffect::kAdvertising, w.advertisingEffect, {}},
                    {DemandEffect::kSaleItems, w.saleItemsEffect[4], {}},
                    {DemandEffect::kSatisfaction, r.satisfactionDepts134, {}},
                    {DemandEffect::kPromotions, w.promotionsEffect, {}},
                    {DemandEffect::kSaleItemsMix, w.saleItemsMixEffect, {}}},
                   v);
  r.deptCostOfGoods[4] = flooredAtZero(D);
  captureDemandEnd(D, r.deptCostOfGoods[4], v);
  stockStep(r, dec, 4, w.markupIndex[4][s], {F[99], F[100], F[101], F[102]}, false, v);
}

}  // namespace

void computeDepartmentSales(MarketState& m, int store, EngineWork& w) {
  // Copied before the departments run, because the staffing step later in computeStoreResults
  // leaves the next period's satisfaction in the same field.
  if (w.capture != nullptr) {
    StoreWorkingValues& v = w.capture->stores[store];
    v.marketShare = m.storeRecords[store].marketShare;
    v.satisfactionDepts134 = m.storeRecords[store].satisfactionDepts134;
  }
  // Kept for the cash and expense sums, which read the record and not the decision.
  m.storeRecords[store].advertisingCost = m.submittedDecisions[store].advertising;
  department1(m, store, w);
  department2(m, store, w);
  department3(m, store, w);
  department4(m, store, w);
}

}  // namespace blax
