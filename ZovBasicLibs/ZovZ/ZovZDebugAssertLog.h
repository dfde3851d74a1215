// The process-wide assertion log: one element per distinct failed assertion, in ascending order
// of its key, counting its failures.
#pragma once
#include "ZovZDebug.h"
#include "ZovZListSorted.h"
#include "ZovZStDeleter.h"
#include "ZovZStringEx2.h"

class ZovZDebugAssertLogElem : public ZovZListElement {
public:
    // Copies both texts (a NULL text gives an empty one).
    ZovZDebugAssertLogElem(const char* file, int line, const char* message, INT64U key, INT32U sequence);
    ~ZovZDebugAssertLogElem() override {}

    ZovZStringEx2 file;  // of the first failure
    INT32S line;
    INT64U key;          // the sort key
    ZovZStringEx2 message;
    INT32S count;        // failures with this key
    INT32U sequence;     // the sequence counter at the first failure
    bool enabled;        // false once the callback asked not to be asked again
};

typedef ZovZListSorted<ZovZList, ZovZDebugAssertLogElem, INT64U> ZovZDebugAssertLog;

// Defined with the core library's other globals, in their fixed order.
extern ZovZStDeleter<ZovZDebug> g_zovzDebugOwner;  // nothing fills it
extern ZovZDebugAssertLog g_zovzAssertLog;
extern ZovZSemaphoreX g_zovzAssertLock;  // guards the log, the sequence and the callback's use
extern ZovZSemaphoreX g_zovzDebugFileLock;
