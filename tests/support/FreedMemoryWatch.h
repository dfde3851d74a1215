// Test support shared by the test programs: freed memory that shows every later touch.
#pragma once
#include <windows.h>
#include <cstring>
#include <new>

// Shows every touch of an object's memory after it was freed, not by luck: each block gets pages
// of its own, and freeing it fills them with a pattern and makes them inaccessible. An access
// faults; the fault is counted and let through (the pages become accessible again), so that the
// test reports it instead of dying, and a write shows in the pattern. The pages are kept until the
// watch ends, so nothing else can be placed there meanwhile.
class FreedMemoryWatch {
public:
    static const unsigned char kPoison = 0xDD;

    FreedMemoryWatch() {
        s_count = 0;
        s_touches = 0;
        m_handler = ::AddVectoredExceptionHandler(1, &OnFault);
    }
    ~FreedMemoryWatch() {
        ::RemoveVectoredExceptionHandler(m_handler);
        for (int i = 0; i < s_count; ++i)
            ::VirtualFree(s_blocks[i].base, 0, MEM_RELEASE);
        s_count = 0;
    }
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    static void* Allocate(size_t bytes) {
        if (s_count == kMaxBlocks)
            throw std::bad_alloc();
        void* p = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (p == nullptr)
            throw std::bad_alloc();
        s_blocks[s_count++] = Block{static_cast<unsigned char*>(p), bytes, false};
        return p;
    }
    // False when p is not a block of the watch (it came from elsewhere).
    static bool Free(void* p) {
        for (int i = 0; i < s_count; ++i) {
            Block& b = s_blocks[i];
            if (b.base == p && !b.freed) {
                std::memset(b.base, kPoison, b.size);
                DWORD old = 0;
                ::VirtualProtect(b.base, b.size, PAGE_NOACCESS, &old);
                b.freed = true;
                return true;
            }
        }
        return false;
    }

    int Touches() const { return s_touches; }
    int FreedBlocks() const {
        int n = 0;
        for (int i = 0; i < s_count; ++i)
            n += s_blocks[i].freed ? 1 : 0;
        return n;
    }
    // Every freed block still holds the pattern.
    bool PoisonIntact() const {
        for (int i = 0; i < s_count; ++i) {
            const Block& b = s_blocks[i];
            if (!b.freed)
                continue;
            DWORD old = 0;
            ::VirtualProtect(b.base, b.size, PAGE_READONLY, &old);
            for (size_t k = 0; k < b.size; ++k) {
                if (b.base[k] != kPoison)
                    return false;
            }
        }
        return true;
    }

private:
    struct Block {
        unsigned char* base;
        size_t size;
        bool freed;
    };
    static const int kMaxBlocks = 64;
    inline static Block s_blocks[kMaxBlocks];
    inline static int s_count = 0;
    inline static volatile LONG s_touches = 0;

    static LONG CALLBACK OnFault(EXCEPTION_POINTERS* e) {
        const EXCEPTION_RECORD* r = e->ExceptionRecord;
        if (r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r->NumberParameters < 2)
            return EXCEPTION_CONTINUE_SEARCH;
        const unsigned char* at = reinterpret_cast<const unsigned char*>(r->ExceptionInformation[1]);
        for (int i = 0; i < s_count; ++i) {
            const Block& b = s_blocks[i];
            if (b.freed && at >= b.base && at < b.base + b.size) {
                ::InterlockedIncrement(&s_touches);
                DWORD old = 0;
                ::VirtualProtect(b.base, b.size, PAGE_READWRITE, &old);
                return EXCEPTION_CONTINUE_EXECUTION;
            }
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }

    PVOID m_handler;
};
