// Tests that involve other threads: waiting for a state, and running a call elsewhere.
#pragma once
#include <windows.h>
#include <thread>
#include "ZovZSemaphoreX.h"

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

// Runs f on another thread and waits for it (the result of a call made by a non-holder).
template <class F>
auto OnOtherThread(F f) -> decltype(f()) {
    decltype(f()) result{};
    std::thread t([&] { result = f(); });
    t.join();
    return result;
}

// The number of threads registered in one of a lock's wait slots: they are in the wait phase.
inline int WaitCount(ZovZSemaphoreX& lock, bool mainSlot) {
    ZovZSemaphoreXSpin::TakeSpinWord(&lock.waitSpin);
    const int n = mainSlot ? lock.mainWaitCount : lock.otherWaitCount;
    ZovZSemaphoreXSpin::ReleaseWord(&lock.waitSpin);
    return n;
}
