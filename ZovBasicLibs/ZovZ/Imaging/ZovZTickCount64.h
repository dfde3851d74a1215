// The library's 64-bit millisecond clock: the 32-bit tick counter accumulated so that it never
// goes backwards. Across a wrap of the tick counter it advances by 1 only.
#pragma once
#include "ZovZTypes.h"

// The clock's state, apart so that its arithmetic can be driven with chosen tick counts.
struct ZovZTickAccumulator {
    INT64U total;
    INT32U lastTick;

    // Takes the tick count t into the total and returns the total.
    INT64U Advance(INT32U t) {
        if (t >= lastTick)
            total += t - lastTick;
        else
            total += 1;
        lastTick = t;
        return total;
    }
};

// Milliseconds of the process-wide clock; thread-safe.
INT64U ZovZGetTickCount64();
