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
    ~EarlyObserver() { Report("end"); }
};
// Built after the core library's globals, destroyed before them.
struct LateObserver {
    LateObserver() {
        std::printf("setup.calls=%d\n", g_setupCalls);
        std::printf("setup.built=%s\n", g_setupBuilt);
        std::printf("setup.bufferLockLine=%08X\n", g_setupBufferLockLine);
        std::printf("setup.thread=%lu\n", g_setupThread);
        Report("late");
    }
    ~LateObserver() { Report("exit"); }
};

__attribute__((init_priority(101))) EarlyObserver g_early;
__attribute__((init_priority(201))) LateObserver g_late;

// Holds a lock long enough for the main thread to give up spinning and wait on a wait object.
DWORD WINAPI HoldLock(void* param) {
    auto* lock = static_cast<ZovZSemaphoreX*>(param);
    lock->Acquire(__LINE__, __FILE__);
    ::Sleep(500);
    lock->Release();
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
        ZovZSemaphoreX lock;
        HANDLE holder = ::CreateThread(nullptr, 0, &HoldLock, &lock, 0, nullptr);
        while (Peek(lock.lockWord) == 0)
            ::Sleep(1);
        lock.Acquire(__LINE__, __FILE__);  // waits on a wait object, then returns it to the pool
        lock.Release();
        ::WaitForSingleObject(holder, INFINITE);
        ::CloseHandle(holder);
        ZovZDebug::Assert(0, "ZovZGlobalsProbe.cpp", __LINE__, "logged", true);
        ZovZDebug::Trace("probe %d", 1);
    }
    Report("main");
    return 0;
}
