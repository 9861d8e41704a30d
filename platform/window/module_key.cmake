# Writes the window module's key, which a program and the module it loads must share before
# one calls the other. It changes with the version, the compiler and every header whose
# classes pass between them, so that a module left over from another build is refused
# rather than called with objects it would read differently.
#
# Run as: cmake -DOUTPUT=<header> -DPREFIX=<version and compiler> -DHEADERS=<a,b,...>
#   -P module_key.cmake

string(REPLACE "," ";" headers "${HEADERS}")
set(contents "")
foreach(header IN LISTS headers)
  file(SHA256 ${header} digest)
  string(APPEND contents "${digest}\n")
endforeach()
string(SHA256 digest "${contents}")
string(SUBSTRING ${digest} 0 16 digest)
file(CONFIGURE OUTPUT ${OUTPUT} @ONLY CONTENT [=[#pragma once
// Made at build time by platform/window/module_key.cmake.

namespace blax::window {
inline constexpr char kModuleKey[] = "@PREFIX@ @digest@";
}  // namespace blax::window
]=])
