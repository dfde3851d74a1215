// Watches, from inside a child program, the order in which a library's global objects are built
// and destroyed. The run-time registers each global's destructor (through the program's import
// slot of _onexit) right after building that object: at each registration the watch notes which
// of the watched objects' bytes changed since the last one, which names the object just built. It
// registers a wrapper in place of each destructor, so at exit it sees each destruction as it runs
// and what that destruction changed.
//
// Start() must run in an object built after everything that precedes the watched objects and
// before them; Stop() in one built after them (later registrations go through untouched). The
// results are plain data, readable until the very end of the process.
#pragma once
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

extern "C" void* __imp__onexit;

namespace GlobalsOrderWatch {

struct Object {
    const char* name;
    const void* at;
    size_t size;
};

typedef int(__cdecl* ExitFn)();
typedef ExitFn(__cdecl* OnExitFn)(ExitFn);

constexpr int kMaxObjects = 16;
constexpr int kMaxRegistrations = 32;
constexpr size_t kMaxBytes = 16384;

// Plain data only: used before and after the program's dynamic objects exist.
struct State {
    const Object* objects;
    int count;
    bool recording;
    OnExitFn realOnExit;
    unsigned char copy[kMaxBytes];  // the objects' bytes as last seen, one after the other
    int registrations;
    ExitFn registered[kMaxRegistrations];
    unsigned builtMask[kMaxRegistrations];  // objects changed just before each registration
    int destroyed;
    int destroyedWhich[kMaxRegistrations];  // registration whose destructor ran, in run order
    unsigned destroyedMask[kMaxRegistrations];  // objects changed by it
    bool overflow;
};
inline State g_state;

// The objects whose bytes differ from the copy; the copy is brought up to date.
inline unsigned TakeChanges() {
    unsigned mask = 0;
    size_t offset = 0;
    for (int i = 0; i < g_state.count; ++i) {
        const Object& o = g_state.objects[i];
        if (std::memcmp(g_state.copy + offset, o.at, o.size) != 0) {
            mask |= 1u << i;
            std::memcpy(g_state.copy + offset, o.at, o.size);
        }
        offset += o.size;
    }
    return mask;
}

inline void RunRegistered(int which) {
    TakeChanges();
    g_state.registered[which]();
    const unsigned mask = TakeChanges();
    if (g_state.destroyed < kMaxRegistrations) {
        g_state.destroyedWhich[g_state.destroyed] = which;
        g_state.destroyedMask[g_state.destroyed] = mask;
        ++g_state.destroyed;
    }
}

template <int K>
int __cdecl Wrapper() {
    RunRegistered(K);
    return 0;
}

template <int... K>
constexpr ExitFn WrapperAt(int i, std::integer_sequence<int, K...>) {
    constexpr ExitFn all[] = {&Wrapper<K>...};
    return all[i];
}

inline ExitFn __cdecl ObserveOnExit(ExitFn f) {
    if (!g_state.recording)
        return g_state.realOnExit(f);
    if (g_state.registrations >= kMaxRegistrations) {
        g_state.overflow = true;
        return g_state.realOnExit(f);
    }
    const int k = g_state.registrations++;
    g_state.registered[k] = f;
    g_state.builtMask[k] = TakeChanges();
    return g_state.realOnExit(WrapperAt(k, std::make_integer_sequence<int, kMaxRegistrations>())) != nullptr
               ? f
               : nullptr;
}

// Takes the objects' bytes as they are now and starts watching the registrations.
inline void Start(const Object* objects, int count) {
    size_t bytes = 0;
    for (int i = 0; i < count; ++i) bytes += objects[i].size;
    if (count > kMaxObjects || bytes > kMaxBytes) {
        g_state.overflow = true;
        return;
    }
    g_state.objects = objects;
    g_state.count = count;
    TakeChanges();
    void** slot = &__imp__onexit;
    DWORD old = 0;
    if (!::VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old)) {
        g_state.overflow = true;
        return;
    }
    g_state.realOnExit = reinterpret_cast<OnExitFn>(*slot);
    *slot = reinterpret_cast<void*>(&ObserveOnExit);
    ::VirtualProtect(slot, sizeof(void*), old, &old);
    g_state.recording = true;
}

inline void Stop() { g_state.recording = false; }

// The names of the objects in a mask, joined by '+'; "-" for none.
inline std::string Names(unsigned mask) {
    std::string s;
    for (int i = 0; i < g_state.count; ++i) {
        if ((mask & (1u << i)) == 0)
            continue;
        if (!s.empty())
            s += '+';
        s += g_state.objects[i].name;
    }
    return s.empty() ? "-" : s;
}

// "order.built": what each registration followed, in order. "order.destroyed": whose destructor
// ran, in the order they ran. "order.touched": what each of those destructions changed.
inline void Report() {
    std::string built, destroyed, touched;
    for (int k = 0; k < g_state.registrations; ++k) built += (k ? " " : "") + Names(g_state.builtMask[k]);
    for (int d = 0; d < g_state.destroyed; ++d) {
        destroyed += (d ? " " : "") + Names(g_state.builtMask[g_state.destroyedWhich[d]]);
        touched += (d ? " " : "") + Names(g_state.destroyedMask[d]);
    }
    std::printf("order.overflow=%d\n", g_state.overflow ? 1 : 0);
    std::printf("order.built=%s\n", built.c_str());
    std::printf("order.destroyed=%s\n", destroyed.c_str());
    std::printf("order.touched=%s\n", touched.c_str());
}

}  // namespace GlobalsOrderWatch
