// The core library's process-wide objects, built before every other library object of the
// program and destroyed after them. They are all defined here, in one translation unit with one
// priority, so that the language fixes their order of construction: the order below (the link
// order of the program's files plays no part). They are destroyed in the reverse order.
#include "ZovZDebugAssertLog.h"
#include "ZovZInterlockedCounter.h"
#include "ZovZSemaphoreXWaitObject.h"
#include "ZovZStringEx2.h"

// 1. Its lock is the process's first lock and runs the lock set-up; built first, it is destroyed
// last, after every buffer that could still free storage at exit.
ZOVZ_INIT_ORDER_CORE ZovZInterlockedCounter g_zovzBufferMemCounter;
// 2, 3. The pool of wait objects and its spin word; the pool owns its elements from the first
// wait object made.
volatile INT32U g_zovzWaitPoolSpin = 0;
ZOVZ_INIT_ORDER_CORE ZovZListPtr<ZovZSemaphoreXWaitObject> g_zovzWaitPool;
// 4 to 6. The debugging facilities: the debug-object owner, the assertion log (owning its
// elements from the first logged assertion) and its lock.
ZOVZ_INIT_ORDER_CORE ZovZStDeleter<ZovZDebug> g_zovzDebugOwner;
ZOVZ_INIT_ORDER_CORE ZovZDebugAssertLog g_zovzAssertLog;
ZOVZ_INIT_ORDER_CORE ZovZSemaphoreX g_zovzAssertLock;
// 7, 8. The trace ring's store (empty until the first trace) and its lock.
ZOVZ_INIT_ORDER_CORE ZovZBuffer<ZovZStringEx2> g_zovzTraceRing;
ZOVZ_INIT_ORDER_CORE ZovZSemaphoreX g_zovzTraceLock;
INT32S g_zovzTraceIndex = 0;
// 9. The debug log file's lock (the log's other state is plain data).
ZOVZ_INIT_ORDER_CORE ZovZSemaphoreX g_zovzDebugFileLock;
// 10. Last of the core library's objects.
ZOVZ_INIT_ORDER_CORE ZovZInterlockedCounter g_zovzObjectMemCounter;
