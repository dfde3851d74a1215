// The core library's process-wide objects, built before every other library object of the
// program and destroyed after them. Their order of construction is the order below.
#include "ZovZInterlockedCounter.h"
#include "ZovZSemaphoreXWaitObject.h"

// First: its lock is the process's first lock and runs the lock set-up; built first, it is
// destroyed last, after every buffer that could still free storage at exit.
ZOVZ_INIT_ORDER_CORE ZovZInterlockedCounter g_zovzBufferMemCounter;
volatile INT32U g_zovzWaitPoolSpin = 0;
ZOVZ_INIT_ORDER_CORE ZovZListPtr<ZovZSemaphoreXWaitObject> g_zovzWaitPool;
// Last of the core library's objects.
ZOVZ_INIT_ORDER_CORE ZovZInterlockedCounter g_zovzObjectMemCounter;
