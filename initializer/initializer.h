#pragma once
// The filebase initializer: a start screen asking for confirmation, the setup screen with one
// check mark per file created, a finishing line and a key prompt.

#include "filebase/filebase.h"
#include "platform/pc.h"

namespace blax {

// Runs the whole program over the filebase's working directory and returns its exit code.
// A file that cannot be written throws FatalError; the files already in place stay whole.
int runInitializer(Pc& pc, Filebase& filebase);

}  // namespace blax
