// Random keystrokes into the decision form: it must never crash, never write anything but
// the selected store's working decisions, and always leave by End or Esc or wait for keys.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "console/kit.h"
#include "platform/headless.h"
#include "platform/scan_codes.h"
#include "records/market_state.h"
#include "reports/decision_form.h"

namespace {

blax::KeyStroke keyFor(std::uint8_t b) {
  using namespace blax;
  // A few bytes stand for the keys that steer the form; the rest type their character.
  switch (b) {
    case 0xF0:
      return {scan::kEnter, 13};
    case 0xF1:
      return {scan::kUp, 0};
    case 0xF2:
      return {scan::kDown, 0};
    case 0xF3:
      return {scan::kEnd, 0};
    case 0xF4:
      return {scan::kBackspace, 8};
    case 0xF5:
      return {scan::kDel, 0};
    case 0xF6:
      return {scan::kEsc, 27};
    default:
      return keyForChar(b);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace blax;
  if (size < 3) return 0;
  HeadlessPc hp;
  hp.keyboard().setShiftState(data[0] & 0x60);  // Num Lock and Caps Lock on or off
  SessionView session;
  session.storeCount = 2;
  session.currentStore = 1;
  session.decisionsSubmitted[1] = (data[1] & 1) != 0;
  auto market = std::make_unique<MarketState>();
  market->storeRecords[1].staffDept2 = data[2];
  market->storeRecords[1].staffDepts134 = static_cast<std::uint8_t>(data[2] * 7);
  const MarketState before = *market;
  for (std::size_t i = 3; i < size; ++i) hp.addKey(keyFor(data[i]));

  Kit kit(hp.pc());
  try {
    runDecisionForm(kit, session, *market);
  } catch (const ScriptExhausted&) {
  }
  MarketState expected = *market;
  expected.workingDecisions[1] = before.workingDecisions[1];
  if (!(expected == before)) std::abort();
  if (session.decisionsSubmitted[1] && !(market->workingDecisions[1] == before.workingDecisions[1]))
    std::abort();
  return 0;
}
