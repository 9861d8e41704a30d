/*
 * Steps a close request through its states, one key per call: in graphics Esc, then Enter and End
 * by turns until text mode is back, where Esc ends it.
 */
#include "platform/window/close_request.h"

#include "platform/scan_codes.h"

namespace blax::window {

std::optional<KeyStroke> CloseRequest::keyFor(bool graphicsMode) {
  switch (state_) {
    case State::kNone:
      return std::nullopt;
    case State::kEscInGraphics:
      if (!graphicsMode) {  // the title took the Esc and went on to its exit screen
        state_ = State::kNone;
        return std::nullopt;
      }
      state_ = State::kLeaving;
      enterNext_ = true;
      [[fallthrough]];
    case State::kLeaving:
      if (graphicsMode) {
        const KeyStroke k = enterNext_ ? KeyStroke{scan::kEnter, 13} : KeyStroke{scan::kEnd, 0};
        enterNext_ = !enterNext_;
        return k;
      }
      [[fallthrough]];
    case State::kPending:
      // An Esc given in graphics may go unheeded, so the next call looks at the mode again.
      state_ = graphicsMode ? State::kEscInGraphics : State::kNone;
      return KeyStroke{scan::kEsc, 27};
  }
  return std::nullopt;
}

}  // namespace blax::window
