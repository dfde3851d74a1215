// The core library's process-wide objects, built before every other library object of the
// program and destroyed after them. Their order of construction is the order below.
#include "ZovZInterlockedCounter.h"
#include "ZovZSemaphoreXWaitObject.h"
#include "ZovZStringEx2.h"

// First: its lock is the process's first lock and runs the lock set-up; built first, it is
// destroyed last, after every buffer that could still free storage at exit.
ZOVZ_INIT_ORDER_CORE ZovZInterlockedCounter g_zovzBufferMemCounter;
volatile INT32U g_zovzWaitPoolSpin = 0;
ZOVZ_INIT_ORDER_CORE ZovZListPtr<ZovZSemaphoreXWaitObject> g_zovzWaitPool;
// The trace ring's store (empty until the first trace) and its lock.
ZOVZ_INIT_ORDER_CORE ZovZBuffer<ZovZStringEx2> g_zovzTraceRing;
ZOVZ_INIT_ORDER_CORE ZovZSemaphoreX g_zovzTraceLock;
INT32S g_zovzTraceIndex = 0;
// Last of the core library's objects.
ZOVZ_INIT_ORDER_CORE ZovZInterlockedCounter g_zovzObjectMemCounter;
