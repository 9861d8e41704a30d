#pragma once
// Figures that a damaged or foreign filebase can hold but the game cannot show. A Real6 has
// no NaN and no infinity, yet it reaches 1.7e38, and the reports do arithmetic on what they
// show: the sum of the eight controllable expense percentages, a figure plus a factor, the
// market share times 100. Every figure of the records the reports read is therefore kept
// below 2^120 (about 1.3e36): such sums and products stay below the Real6 limit of 2^127.
// The filebase refuses an area whose records hold a larger figure as damaged when it is
// loaded (filebase/damaged_figures.h), so that no report meets it.

#include <cmath>
#include <type_traits>

#include "records/one_based.h"
#include "records/real6.h"

namespace blax {

inline constexpr double kLargestShownFigure = 0x1p120;

inline bool figureShowable(const Real6& v) { return std::fabs(v.toDouble()) < kLargestShownFigure; }

// Every Real6 of the record is showable.
template <class Record>
bool figuresShowable(const Record& record) {
  bool ok = true;
  Record::forEachField(record, [&ok]<class F>(const F& field) {
    if constexpr (std::is_same_v<F, Real6>) {
      ok = ok && figureShowable(field);
    } else if constexpr (std::is_same_v<F, OneBased<Real6, 4>>) {
      for (const Real6& v : field) ok = ok && figureShowable(v);
    }
  });
  return ok;
}

}  // namespace blax
