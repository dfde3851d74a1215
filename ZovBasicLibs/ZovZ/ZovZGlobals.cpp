// The core library's process-wide objects, built before every other library object of the
// program and destroyed after them. Their order of construction is the order below.
#include "ZovZSemaphoreXWaitObject.h"

volatile INT32U g_zovzWaitPoolSpin = 0;
ZOVZ_INIT_ORDER_CORE ZovZListPtr<ZovZSemaphoreXWaitObject> g_zovzWaitPool;
