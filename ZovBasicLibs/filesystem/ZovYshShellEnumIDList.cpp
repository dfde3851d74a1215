#include "ZovYshShellEnumIDList.h"
#include "ZovYshShellItemIDList.h"

ZovYshShellItemIDList* ZovYshShellEnumIDList::Next(const ZovYshShellItemIDList* parent) {
    if (m_interface == nullptr)
        return nullptr;
    PITEMID_CHILD child = nullptr;
    ULONG fetched = 0;
    if (static_cast<IEnumIDList*>(m_interface)->Next(1, &child, &fetched) != S_OK || child == nullptr)
        return nullptr;
    ZovYshShellItemIDList childList(child);  // owns the shell's item from here on
    if (parent == nullptr)
        return new ZovYshShellItemIDList(childList);
    ZovYshShellItemIDList joined(*parent);
    joined.Append(childList);
    return new ZovYshShellItemIDList(joined);
}
