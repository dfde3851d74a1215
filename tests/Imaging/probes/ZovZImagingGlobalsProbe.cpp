// Child program of the imaging library's globals test: reports, once the process is ending, the
// order in which the library's process-wide objects were built and destroyed ("order.*" lines on
// standard output, unbuffered).
#include <windows.h>
#include <cstdio>
#include "ZovZImagingGlobals.h"
#include "GlobalsOrderWatch.h"

namespace {

// Built before every library object, destroyed after them: reports last.
struct Reporter {
    Reporter() { std::setvbuf(stdout, nullptr, _IONBF, 0); }
    ~Reporter() { GlobalsOrderWatch::Report(); }
};
// Built after the core and file-system libraries' objects and before the imaging library's;
// nothing to destroy, so it registers nothing itself.
struct OrderWatchStart {
    OrderWatchStart() {
        static const GlobalsOrderWatch::Object objects[] = {
            {"cache", &g_zovzCnvPolyLineCache, sizeof(g_zovzCnvPolyLineCache)},
            {"polyLine1", &g_zovzCnvPolyLine1, sizeof(g_zovzCnvPolyLine1)},
            {"polyLine2", &g_zovzCnvPolyLine2, sizeof(g_zovzCnvPolyLine2)},
            {"vectorBuffer", &g_zovzVectorBuffer, sizeof(g_zovzVectorBuffer)},
            {"openFileCounter", &g_zovzOpenFileCounter, sizeof(g_zovzOpenFileCounter)},
            {"colorSpectre", &g_zovzColorSpectreLight, sizeof(g_zovzColorSpectreLight)},
            {"lookUpTables", &g_zovzLookUpTables, sizeof(g_zovzLookUpTables)},
            {"areaBase", &g_zovzAreaBase, sizeof(g_zovzAreaBase)},
            {"profileList", &g_zovzProfileList, sizeof(g_zovzProfileList)},
            {"rectPool", &g_zovzRectPool, sizeof(g_zovzRectPool)},
        };
        GlobalsOrderWatch::Start(objects, sizeof(objects) / sizeof(objects[0]));
    }
};
// Built after the imaging library's objects: registrations from here on are not watched.
struct OrderWatchStop {
    OrderWatchStop() { GlobalsOrderWatch::Stop(); }
};

__attribute__((init_priority(101))) Reporter g_reporter;
__attribute__((init_priority(400))) OrderWatchStart g_orderWatchStart;
__attribute__((init_priority(501))) OrderWatchStop g_orderWatchStop;

}  // namespace

int main() { return 0; }
