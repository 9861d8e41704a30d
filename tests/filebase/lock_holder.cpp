// Takes the filebase lock of the folder given, says "locked" (or the message that refused
// it) on standard output, and holds the lock until its standard input ends.

#include <unistd.h>

#include <cstdio>

#include "filebase/filebase.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  blax::Filebase fb(argv[1]);
  const blax::StartupResult r = fb.lock();
  std::printf("%s\n", r.ok() ? "locked" : r.message.c_str());
  std::fflush(stdout);
  char c = 0;
  while (::read(0, &c, 1) > 0) {
  }
  return r.ok() ? 0 : 1;
}
