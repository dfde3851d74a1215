// Objects of one initialisation priority are built in the order of their definitions here and
// destroyed in reverse. Two more are built on first use and so destroyed before all of these: the
// millisecond clock's lock and the rectangle pool's FreeElem counter.
#include "ZovZImagingGlobals.h"

ZOVZ_INIT_ORDER_IMAGING ZovZCacheMan<ZovZCnvPolyLine> g_zovzCnvPolyLineCache;
const double g_zovzZeroMatrix[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
const double g_zovzIdentityMatrix[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
ZOVZ_INIT_ORDER_IMAGING ZovZCnvPolyLine g_zovzCnvPolyLine1;
ZOVZ_INIT_ORDER_IMAGING ZovZCnvPolyLine g_zovzCnvPolyLine2;
ZOVZ_INIT_ORDER_IMAGING ZovZBufferZOVZVECTOR2 g_zovzVectorBuffer;
ZOVZ_INIT_ORDER_IMAGING ZovZInterlockedCounter32 g_zovzOpenFileCounter;
ZOVZ_INIT_ORDER_IMAGING ZovZColorSpectreLight g_zovzColorSpectreLight;
ZOVZ_INIT_ORDER_IMAGING ZovZLookUpTableHolder g_zovzLookUpTables;
ZOVZ_INIT_ORDER_IMAGING ZovZAreaBase g_zovzAreaBase;
ZOVZ_INIT_ORDER_IMAGING ZovZListPtrMT<ZovZProfileCounter> g_zovzProfileList;
bool g_zovzProfiling = false;
ZOVZ_INIT_ORDER_IMAGING ZovZRectList g_zovzRectPool;
