// A lookup table's owned data, and the process-wide holder of the library's block of tables.
#pragma once
#include "ZovZTypes.h"

class ZovZLookUpTable {
public:
    ZovZLookUpTable() : data(nullptr), size(0), entries(0) {}
    virtual ~ZovZLookUpTable() { Free(); }
    ZovZLookUpTable(const ZovZLookUpTable&) = delete;
    ZovZLookUpTable& operator=(const ZovZLookUpTable&) = delete;

    // Frees the data and clears both values.
    void Free();

    INT8U* data;  // owned (new[])
    INT64S size;
    INT32S entries;
};

// The block of tables that the holder owns: four, three, three, a value and one more.
struct ZovZLookUpTableBlock {
    ZovZLookUpTable groupOfFour[4];
    ZovZLookUpTable firstThree[3];
    ZovZLookUpTable secondThree[3];
    INT64S value;
    ZovZLookUpTable single;
};

class ZovZLookUpTableHolder {
public:
    ZovZLookUpTableHolder() : block(nullptr) {}
    ~ZovZLookUpTableHolder() { Free(); }
    ZovZLookUpTableHolder(const ZovZLookUpTableHolder&) = delete;
    ZovZLookUpTableHolder& operator=(const ZovZLookUpTableHolder&) = delete;

    // The single table is freed first, then the groups from the last table to the first.
    void Free();

    ZovZLookUpTableBlock* block;  // NULL: nothing in this library makes one
};
