// The shell's version: the highest of comctl32, shell32 and shlwapi, as major << 16 | minor.
#pragma once
#include "ZovZTypes.h"

// Cached once known; 0 (none readable) is computed again on the next call.
INT32U ZovYshGetShellVersion();
