// Small helpers for wide paths handed to Windows.
#pragma once
#include "CString.h"

// The absolute form of path through GetFullPathNameW. The first room may be too small for a long
// path: the system then fills nothing and reports the room it needs, so the call is made again with
// that room. False when the call fails or the path is longer than Windows handles.
bool ZovYGetFullPathW(const wchar_t* path, CStringW& full);

// Whether a component of the path (between '\' or '/') is made of dots only (".", "..", "...").
// Under Wine GetFullPathNameW leaves "..." in place, so such a path is never trusted for a deletion.
bool ZovYHasDotComponent(const CStringW& path);
