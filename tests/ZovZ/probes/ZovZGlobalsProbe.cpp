// Child program of the globals test. Its own global objects, built before and after the core
// library's, report what they see of the library's ten globals at start and at exit, one
// "name=value" line each on standard output (unbuffered: a line is out as soon as it is written).
// Usage: ZovZGlobalsProbe quiet|busy ("busy" makes wait objects, logs an assertion and traces).
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "ZovZDebugAssertLog.h"
#include "ZovZInterlockedCounter.h"
#include "ZovZSemaphoreXWaitObject.h"
#include "ZovZStringEx2.h"
#include "GlobalsOrderWatch.h"

// The program's import slot of GetSystemInfo, through which every call of it in the program goes.
extern "C" void* __imp_GetSystemInfo;

namespace {

template <class T>
T Peek(const T& object) {
    return *static_cast<const volatile T*>(&object);
}
const void* VTable(const void* object) { return Peek(*static_cast<const void* const*>(object)); }

// Which of the ten objects have been built, in their order ('-' for the plain spin word).
std::string Built() {
    std::string s;
    s += Peek(g_zovzBufferMemCounter.lock.lockLine) != 0 ? '1' : '0';
    s += '-';
    s += Peek(g_zovzWaitPool.sentinel.next) != nullptr ? '1' : '0';
    s += VTable(&g_zovzDebugOwner) != nullptr ? '1' : '0';
    s += Peek(g_zovzAssertLog.sentinel.next) != nullptr && Peek(g_zovzAssertLog.objLock.lockLine) != 0 ? '1' : '0';
    s += Peek(g_zovzAssertLock.lockLine) != 0 ? '1' : '0';
    s += VTable(&g_zovzTraceRing) != nullptr ? '1' : '0';
    s += Peek(g_zovzTraceLock.lockLine) != 0 ? '1' : '0';
    s += Peek(g_zovzDebugFileLock.lockLine) != 0 ? '1' : '0';
    s += Peek(g_zovzObjectMemCounter.lock.lockLine) != 0 ? '1' : '0';
    return s;
}

// Which of the locks carry the "(DELETED)" stamp ('-' for the objects without a lock).
std::string Deleted() {
    auto d = [](const ZovZSemaphoreX& l) {
        return Peek(l.lockLine) == ZovZSemaphoreX::kStampDeleted && std::strcmp(Peek(l.lockFile), "(DELETED)") == 0;
    };
    std::string s;
    s += d(g_zovzBufferMemCounter.lock) ? '1' : '0';
    s += '-';
    s += d(g_zovzWaitPool.lock) ? '1' : '0';
    s += '-';
    s += d(g_zovzAssertLog.lock) && d(g_zovzAssertLog.objLock) ? '1' : '0';
    s += d(g_zovzAssertLock) ? '1' : '0';
    s += '-';
    s += d(g_zovzTraceLock) ? '1' : '0';
    s += d(g_zovzDebugFileLock) ? '1' : '0';
    s += d(g_zovzObjectMemCounter.lock) ? '1' : '0';
    return s;
}

void Report(const char* step) {
    std::printf("%s.built=%s\n", step, Built().c_str());
    std::printf("%s.deleted=%s\n", step, Deleted().c_str());
    std::printf("%s.setupDone=%d\n", step, g_zovzLockProcess.setupDone ? 1 : 0);
    std::printf("%s.poolCount=%d\n", step, Peek(g_zovzWaitPool.count));
    std::printf("%s.poolOwns=%d\n", step, Peek(g_zovzWaitPool.ownsElements) ? 1 : 0);
    std::printf("%s.logCount=%d\n", step, Peek(g_zovzAssertLog.count));
    std::printf("%s.logOwns=%d\n", step, Peek(g_zovzAssertLog.ownsElements) ? 1 : 0);
    std::printf("%s.ringCount=%u\n", step, Peek(g_zovzTraceRing.count));
    std::printf("%s.ringBytes=%llu\n", step,
                static_cast<unsigned long long>(ZovZBuffer<ZovZStringEx2>::ElementBytes(Peek(g_zovzTraceRing.count))));
    std::printf("%s.bufferBytes=%lld\n", step, static_cast<long long>(Peek(g_zovzBufferMemCounter.value)));
}

// The process's lock set-up asks for the system information once: what was built at that moment
// tells which lock ran the set-up.
typedef void(WINAPI* GetSystemInfoFn)(LPSYSTEM_INFO);
GetSystemInfoFn g_realGetSystemInfo = nullptr;
// Plain data only: these are written before the program's own dynamic initialisation runs.
int g_setupCalls = 0;
char g_setupBuilt[16] = "";
INT32U g_setupBufferLockLine = 0;
DWORD g_setupThread = 0;

void WINAPI ObserveGetSystemInfo(LPSYSTEM_INFO info) {
    if (!g_zovzLockProcess.setupDone) {
        ++g_setupCalls;
        std::snprintf(g_setupBuilt, sizeof(g_setupBuilt), "%s", Built().c_str());
        g_setupBufferLockLine = Peek(g_zovzBufferMemCounter.lock.lockLine);
        g_setupThread = ::GetCurrentThreadId();
    }
    g_realGetSystemInfo(info);
}

void ObserveSetUp() {
    void** slot = &__imp_GetSystemInfo;
    DWORD old = 0;
    if (!::VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old))
        return;
    g_realGetSystemInfo = reinterpret_cast<GetSystemInfoFn>(*slot);
    *slot = reinterpret_cast<void*>(&ObserveGetSystemInfo);
    ::VirtualProtect(slot, sizeof(void*), old, &old);
}

// Built before the core library's globals, destroyed after them.
struct EarlyObserver {
    EarlyObserver() {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        Report("start");
        ObserveSetUp();
    }
    ~EarlyObserver() {
        Report("end");
        GlobalsOrderWatch::Report();
    }
};
// Built between the early observer and the core library's globals; nothing to destroy, so it
// registers nothing itself.
struct OrderWatchStart {
    OrderWatchStart() {
        static const GlobalsOrderWatch::Object objects[] = {
            {"bufferMem", &g_zovzBufferMemCounter, sizeof(g_zovzBufferMemCounter)},
            {"waitPool", &g_zovzWaitPool, sizeof(g_zovzWaitPool)},
            {"debugOwner", &g_zovzDebugOwner, sizeof(g_zovzDebugOwner)},
            {"assertLog", &g_zovzAssertLog, sizeof(g_zovzAssertLog)},
            {"assertLock", &g_zovzAssertLock, sizeof(g_zovzAssertLock)},
            {"traceRing", &g_zovzTraceRing, sizeof(g_zovzTraceRing)},
            {"traceLock", &g_zovzTraceLock, sizeof(g_zovzTraceLock)},
            {"debugFileLock", &g_zovzDebugFileLock, sizeof(g_zovzDebugFileLock)},
            {"objectMem", &g_zovzObjectMemCounter, sizeof(g_zovzObjectMemCounter)},
        };
        GlobalsOrderWatch::Start(objects, sizeof(objects) / sizeof(objects[0]));
    }
};
// Built after the core library's globals, destroyed before them.
struct LateObserver {
    LateObserver() {
        GlobalsOrderWatch::Stop();
        std::printf("setup.calls=%d\n", g_setupCalls);
        std::printf("setup.built=%s\n", g_setupBuilt);
        std::printf("setup.bufferLockLine=%08X\n", g_setupBufferLockLine);
        std::printf("setup.thread=%lu\n", g_setupThread);
        Report("late");
    }
    ~LateObserver() { Report("exit"); }
};

__attribute__((init_priority(101))) EarlyObserver g_early;
__attribute__((init_priority(150))) OrderWatchStart g_orderWatchStart;
__attribute__((init_priority(201))) LateObserver g_late;

struct HeldLock {
    ZovZSemaphoreX lock;
    volatile LONG held = 0;
    volatile LONG sawWaiter = 0;
};

// Holds a lock until the main thread has registered in its wait slot (a wait object taken from the
// pool), however long the main thread takes to get there; bounded so that a lock that never lets
// the main thread wait ends the probe with its report rather than a hang.
DWORD WINAPI HoldLock(void* param) {
    auto* h = static_cast<HeldLock*>(param);
    h->lock.Acquire(__LINE__, __FILE__);
    ::InterlockedExchange(&h->held, 1);
    for (int ms = 0; ms < 60000; ++ms) {
        if (h->lock.mainWaitObject != nullptr) {  // volatile: read afresh each time
            ::InterlockedExchange(&h->sawWaiter, 1);
            break;
        }
        ::Sleep(1);
    }
    h->lock.Release();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("main.thread=%lu\n", ::GetCurrentThreadId());
    std::printf("main.startupTid=%u\n", g_zovzLockProcess.startupTid);
    std::printf("main.lockTids=%u %u %u %u %u %u %u\n", g_zovzBufferMemCounter.lock.mainTid,
                g_zovzWaitPool.lock.mainTid, g_zovzAssertLog.lock.mainTid, g_zovzAssertLock.mainTid,
                g_zovzTraceLock.mainTid, g_zovzDebugFileLock.mainTid, g_zovzObjectMemCounter.lock.mainTid);
    if (argc > 1 && std::strcmp(argv[1], "busy") == 0) {
        HeldLock h;
        HANDLE holder = ::CreateThread(nullptr, 0, &HoldLock, &h, 0, nullptr);
        if (holder == nullptr)
            return 2;
        while (h.held == 0)
            ::Sleep(1);
        h.lock.Acquire(__LINE__, __FILE__);  // waits on a wait object, then returns it to the pool
        h.lock.Release();
        ::WaitForSingleObject(holder, INFINITE);
        ::CloseHandle(holder);
        std::printf("main.sawWaiter=%ld\n", h.sawWaiter);
        ZovZDebug::Assert(0, "ZovZGlobalsProbe.cpp", __LINE__, "logged", true);
        ZovZDebug::Trace("probe %d", 1);
    }
    Report("main");
    return 0;
}
