// The imaging and storage library's process-wide objects. They are built after the core and
// file-system libraries' objects and destroyed before them, in the order of ZovZImagingGlobals.cpp.
#pragma once
#include "ZovZAreaBase.h"
#include "ZovZBuffer.h"
#include "ZovZCacheMan.h"
#include "ZovZCnvPolyLine.h"
#include "ZovZColorSpectre.h"
#include "ZovZInterlockedCounter.h"
#include "ZovZListMT.h"
#include "ZovZLookUpTable.h"
#include "ZovZRectList.h"

extern ZovZCacheMan<ZovZCnvPolyLine> g_zovzCnvPolyLineCache;
extern const double g_zovzZeroMatrix[3][3];
extern const double g_zovzIdentityMatrix[3][3];
extern ZovZCnvPolyLine g_zovzCnvPolyLine1;
extern ZovZCnvPolyLine g_zovzCnvPolyLine2;
extern ZovZBufferZOVZVECTOR2 g_zovzVectorBuffer;
// Streams open through the buffered file.
extern ZovZInterlockedCounter32 g_zovzOpenFileCounter;
extern ZovZColorSpectreLight g_zovzColorSpectreLight;
extern ZovZLookUpTableHolder g_zovzLookUpTables;
extern ZovZAreaBase g_zovzAreaBase;
extern ZovZListPtrMT<ZovZProfileCounter> g_zovzProfileList;
// Nothing in the library switches profile counting on.
extern bool g_zovzProfiling;
extern ZovZRectList g_zovzRectPool;
