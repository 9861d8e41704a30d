#pragma once
// The run state of one session of the game: which market is played, which store is
// selected, the period, and the flags the screens hand back to the command loop.

#include <cstdint>
#include <string>

#include "records/one_based.h"

namespace blax {

struct SessionState {
  char areaLetter = 'A';
  std::int16_t storeCount = 0;
  std::uint8_t currentStore = 0;  // 0 = no store selected
  std::uint8_t currentPeriod = 0;
  std::uint8_t gameLength = 0;
  bool gameFinished = false;
  bool continuingMarket = false;
  OneBased<bool, 4> decisionsSubmitted{};
  OneBased<std::string, 4> managerName{};  // each padded with blanks to 16 characters
  bool monochrome = false;
  bool pictureShown = false;
  std::int16_t savedTextMode = 3;
  bool clockStarted = false;

  int areaIndex() const { return areaLetter - 'A'; }
};

}  // namespace blax
