// Edits to a small working market, then one or two computations: each either completes or
// stops with a FatalError (overflow, division by zero), never with undefined behaviour. When
// it completes, cash is not negative, staff counts stay within 1..254 and a second run from
// the same state gives the same market.
//
// Input: one byte for the store count and period, then 7-byte edits: a selector byte and a
// Real6 value. Selectors 0..162 replace factor F1..F163; the others replace a decision or a
// store figure of the store the selector picks.
#include <cstdint>
#include <cstdlib>

#include "engine/engine.h"
#include "records/fatal_error.h"
#include "tests/engine/fixture.h"

namespace {

using namespace blax;

void edit(MarketState& m, int storeCount, std::uint8_t selector, const std::uint8_t* bytes) {
  const Real6 v = Real6::decode(bytes);
  if (selector < 163) {
    m.factors[selector + 1] = v;
    return;
  }
  const int field = (selector - 163) / 4;  // 0..22
  const int s = 1 + (selector - 163) % storeCount;
  const int d = 1 + bytes[1] % 4;
  DecisionRecord& dec = m.submittedDecisions[s];
  StoreDetailRecord& r = m.storeRecords[s];
  const auto small = static_cast<std::int16_t>(bytes[2] | bytes[3] << 8);
  switch (field) {
    case 0:
      dec.marginPercent[d] = v;
      break;
    case 1:
      dec.goodsOrdered[d] = v;
      break;
    case 2:
      dec.saleItems[d] = bytes[2];
      break;
    case 3:
      dec.advertising = v;
      break;
    case 4:
      dec.promotionsPercent = v;
      break;
    case 5:
      dec.staffChangeDept2 = small;
      break;
    case 6:
      dec.staffChangeDepts134 = small;
      break;
    case 7:
      dec.borrow = v;
      break;
    case 8:
      dec.repayLoan = v;
      break;
    case 9:
      r.cash = v;
      break;
    case 10:
      r.inventory[d] = v;
      break;
    case 11:
      r.marketShare = v;
      break;
    case 12:
      r.satisfactionDepts134 = v;
      break;
    case 13:
      r.staffDept2 = bytes[2];
      break;
    case 14:
      r.staffDepts134 = bytes[2];
      break;
    case 15:
      r.notesPayable = v;
      break;
    case 16:
      r.fixturesEquipment = v;
      break;
    case 17:
      r.netWorthToFixedAssets = v;
      break;
    case 18:
      r.fixedLiabilities = v;
      break;
    default:
      r.emergencyLoan = v;
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int storeCount = 2 + data[0] % 3;
  const int periods = 1 + data[0] / 3 % 2;
  ++data, --size;

  MarketState m = test::makeMarket(storeCount);
  for (; size >= 7; data += 7, size -= 7) edit(m, storeCount, data[0], data + 1);

  const MarketState start = m;
  try {
    for (int period = 1; period <= periods; ++period) {
      runEngineComputation(m, storeCount, period, 6);
    }
  } catch (const FatalError&) {
    return 0;
  }
  for (int s = 1; s <= storeCount; ++s) {
    const StoreDetailRecord& r = m.storeRecords[s];
    if (r.cash < 0) std::abort();
    if (r.staffDept2 < 1 || r.staffDept2 > 254) std::abort();
    if (r.staffDepts134 < 1 || r.staffDepts134 > 254) std::abort();
  }
  // Again, keeping the working values this time: the figures must not change.
  MarketState again = start;
  WorkingValues values;
  for (int period = 1; period <= periods; ++period) {
    runEngineComputation(again, storeCount, period, 6, {}, &values);
  }
  if (!(again == m)) std::abort();
  return 0;
}
