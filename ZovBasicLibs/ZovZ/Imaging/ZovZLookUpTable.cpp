#include "ZovZLookUpTable.h"

void ZovZLookUpTable::Free() {
    delete[] data;
    data = nullptr;
    size = 0;
    entries = 0;
}

void ZovZLookUpTableHolder::Free() {
    if (block == nullptr)
        return;
    // The block's members are destroyed in reverse order of declaration: the single table, then
    // the second three, the first three and the four, each group from its last table.
    block->single.Free();
    delete block;
    block = nullptr;
}
