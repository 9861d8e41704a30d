#pragma once
// blaxsim's output: one CSV line per computation and store, one column per field of the
// store record (arrays as name[1] .. name[4]).

#include <ostream>

#include "records/records.h"

namespace blax {

void writeResultsHeader(std::ostream& out);

// `computation` is 0 for the new market's opening computation, then 1, 2, ... for the period
// ends; `period` is the period number the history record carries.
void writeResultsLine(std::ostream& out, int computation, int period, int store,
                      const StoreDetailRecord& record);

}  // namespace blax
