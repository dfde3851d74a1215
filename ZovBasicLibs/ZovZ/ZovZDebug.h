// The core library's assertion entry.
#pragma once
#include "ZovZTypes.h"

class ZovZDebug {
public:
    // A zero condition is a failed assertion. The library's own assertions are all silent:
    // a silent failure is only counted.
    static void Assert(int condition, const char* file, int line, const char* message, bool silent);

    // Formats a message (vsprintf rules, cut at 32767 characters) into the next entry of the trace ring.
    static void Trace(const char* format, ...);

    // Number of failed assertions so far, new and repeated.
    static INT32U GetAssertSequence();
};
