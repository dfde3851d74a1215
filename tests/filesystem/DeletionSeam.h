// A seam for tests of the verified deletion, through the test program's own import slots of
// SetFileInformationByHandle and CloseHandle (every call of the library goes through them): it runs
// a test's step at the very moment a deletion has been marked on its handle, or just before that
// handle closes, and can make the withdrawal of a deletion or the putting back of a read-only
// attribute fail. No delay is involved: the step runs inside the call. One seam at a time; it
// puts the slots back when it goes.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <utility>

extern "C" void* __imp_SetFileInformationByHandle;
extern "C" void* __imp_CloseHandle;

class DeletionSeam {
public:
    DeletionSeam() {
        s_realSet = reinterpret_cast<SetInformation>(Patch(&__imp_SetFileInformationByHandle,
                                                           reinterpret_cast<void*>(&HookedSet)));
        s_realClose = reinterpret_cast<Close>(Patch(&__imp_CloseHandle, reinterpret_cast<void*>(&HookedClose)));
    }
    ~DeletionSeam() {
        Patch(&__imp_CloseHandle, reinterpret_cast<void*>(s_realClose));
        Patch(&__imp_SetFileInformationByHandle, reinterpret_cast<void*>(s_realSet));
        s_onMarked = nullptr;
        s_onClose = nullptr;
        s_marked = nullptr;
        s_failWithdrawal = s_failReadOnly = false;
    }
    DeletionSeam(const DeletionSeam&) = delete;
    DeletionSeam& operator=(const DeletionSeam&) = delete;

    // Runs `step` once, right after the next deletion is marked on its handle.
    void OnMarked(std::function<void()> step) { s_onMarked = std::move(step); }
    // Runs `step` once, right before the next handle marked for deletion closes.
    void OnClose(std::function<void()> step) { s_onClose = std::move(step); }
    // Clearing a deletion's mark fails.
    void FailWithdrawal() { s_failWithdrawal = true; }
    // Setting attributes that hold the read-only bit fails.
    void FailReadOnly() { s_failReadOnly = true; }

private:
    typedef BOOL(WINAPI* SetInformation)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
    typedef BOOL(WINAPI* Close)(HANDLE);

    static BOOL WINAPI HookedSet(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size) {
        if (kind == FileDispositionInfo && info != nullptr) {
            const bool marking = static_cast<const FILE_DISPOSITION_INFO*>(info)->DeleteFile != FALSE;
            if (!marking && s_failWithdrawal) {
                ::SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            const BOOL done = s_realSet(handle, kind, info, size);
            if (done && marking) {
                s_marked = handle;
                RunOnce(s_onMarked);
            }
            return done;
        }
        if (kind == FileBasicInfo && info != nullptr && s_failReadOnly &&
            (static_cast<const FILE_BASIC_INFO*>(info)->FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return s_realSet(handle, kind, info, size);
    }
    static BOOL WINAPI HookedClose(HANDLE handle) {
        if (handle != nullptr && handle == s_marked) {
            s_marked = nullptr;
            RunOnce(s_onClose);
        }
        return s_realClose(handle);
    }
    static void RunOnce(std::function<void()>& step) {
        if (!step)
            return;
        const std::function<void()> now = std::move(step);
        step = nullptr;
        now();
    }
    // Writes `to` into the slot; returns what it held.
    static void* Patch(void** slot, void* to) {
        DWORD old = 0;
        EXPECT_TRUE(::VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old));
        void* was = ::InterlockedExchangePointer(slot, to);
        ::VirtualProtect(slot, sizeof(void*), old, &old);
        return was;
    }

    static inline SetInformation s_realSet = nullptr;
    static inline Close s_realClose = nullptr;
    static inline std::function<void()> s_onMarked, s_onClose;
    static inline HANDLE s_marked = nullptr;
    static inline bool s_failWithdrawal = false, s_failReadOnly = false;
};
