// Waiting in tests for another thread to reach a state.
#pragma once
#include <windows.h>

// Polls a condition for up to 10 s; true as soon as it holds.
template <class F>
bool WaitUntil(F condition) {
    for (int i = 0; i < 10000; ++i) {
        if (condition())
            return true;
        ::Sleep(1);
    }
    return condition();
}
