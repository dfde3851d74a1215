// A sleeping aid for threads waiting on a lock: a pooled kernel semaphore (count 1, maximum 1).
#pragma once
#include "CSemaphore.h"
#include "ZovZList.h"

class ZovZSemaphoreXWaitObject : public ZovZListElement {
public:
    ZovZSemaphoreXWaitObject() : semaphore(1, 1, nullptr, nullptr) {}
    ~ZovZSemaphoreXWaitObject() override {}

    CSemaphore semaphore;
};

// The process-wide pool of free wait objects and the spin word that guards it.
extern volatile INT32U g_zovzWaitPoolSpin;
extern ZovZListPtr<ZovZSemaphoreXWaitObject> g_zovzWaitPool;

// Makes a new wait object; tests replace it to simulate a failed allocation.
extern ZovZSemaphoreXWaitObject* (*g_zovzNewWaitObject)();
