// Wrapper of IEnumIDList: one enumeration of a folder's children.
#pragma once
#include <shobjidl.h>
#include "ZovYshBase.h"

class ZovYshShellItemIDList;

class ZovYshShellEnumIDList : public ZovYshBase {
public:
    explicit ZovYshShellEnumIDList(IEnumIDList* p) : ZovYshBase(p) {}

    // The next child (owned by the caller), or NULL at the end: with a parent, the parent's list
    // followed by the child (absolute); without one, the child's one-item list as the shell gave it.
    ZovYshShellItemIDList* Next(const ZovYshShellItemIDList* parent);
};
