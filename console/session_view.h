#pragma once
// What the screens below the game read of the session they are drawn for: the report
// header's area, store and period, the stores of the market with their managers, and which
// of them have committed. The game hands one to each screen it opens; a screen cannot
// change the session through it.

#include <string>

#include "records/one_based.h"

namespace blax {

struct SessionView {
  char areaLetter = 'A';
  int storeCount = 0;
  int currentStore = 0;  // 0 = no store selected
  int currentPeriod = 0;
  OneBased<bool, 4> decisionsSubmitted{};
  OneBased<std::string, 4> managerName{};  // each padded with blanks to 16 characters
};

}  // namespace blax
