#pragma once
// Closing the window asks the program's own quit question. The programs read Esc as their
// request to quit wherever they read keys in text mode (a screen left with Esc sets the quit
// request and the command loop asks), and on the title picture. The histograms alone ignore
// Esc: there Enter (back from a chart to the menu) and End (out of the menu) lead back to
// the main screen first, where the Esc then asks.
//
// Each key is handed over only when the program waits for one with an empty keyboard
// buffer, so that no flush of the buffer swallows it.

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace blax::window {

class CloseRequest {
 public:
  // The window's close button (or the desktop's close command); a request already under way
  // is not started again.
  void request() {
    if (state_ == State::kNone) state_ = State::kPending;
  }
  bool underWay() const { return state_ != State::kNone; }
  // At a wait with nothing in the keyboard buffer: the key to hand over now, if any.
  std::optional<KeyStroke> keyFor(bool graphicsMode);

 private:
  enum class State { kNone, kPending, kEscInGraphics, kLeaving };
  State state_ = State::kNone;
  bool enterNext_ = true;
};

}  // namespace blax::window
