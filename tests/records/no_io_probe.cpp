// Compiled by the poison tests: with BLAX_PROBE_<name> defined it makes one forbidden call,
// which must fail to compile; with none defined it must compile.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>

#include "records/real6.h"

// Last, as in the library sources.
#include "records/no_io.h"

int probe() {
  int used = blax::Real6(1).truncToInt();
#ifdef BLAX_PROBE_printf
  std::printf("%d", used);
#endif
#ifdef BLAX_PROBE_cout
  std::cout << used;
#endif
#ifdef BLAX_PROBE_fopen
  used += std::fopen("x", "r") != nullptr;
#endif
#ifdef BLAX_PROBE_ofstream
  std::ofstream out("x");
#endif
#ifdef BLAX_PROBE_getenv
  used += std::getenv("HOME") != nullptr;
#endif
#ifdef BLAX_PROBE_time
  used += static_cast<int>(std::time(nullptr));
#endif
  return used;
}
