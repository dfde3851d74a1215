// The assertion handler.
#include "ZovZDebug.h"
#include <windows.h>
#include <new>
#include "ZovZDebugAssertLog.h"

namespace {
// Failed assertions so far, new and repeated; guarded by the assert lock.
volatile INT32U g_assertSequence = 0;
ZovZDebug::AssertCallback g_assertCallback = nullptr;

// XOR of the bytes (sign-extended), each shifted by 0, 1, ..., 24, 0, 1, ... bits.
INT32U HashText(const char* text, bool foldCase) {
    INT32U hash = 0;
    if (text == nullptr)
        return 0;
    int shift = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        char c = *p;
        if (foldCase && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        hash ^= static_cast<INT32U>(static_cast<INT32S>(static_cast<INT8S>(c))) << shift;
        shift = (shift + 1 == 25) ? 0 : shift + 1;
    }
    return hash;
}

// Ends the process at once: no code of the caller, no destructor and no exit handler runs.
[[noreturn]] void StopProgram() {
    ::TerminateProcess(::GetCurrentProcess(), kZovZAssertExitCode);
    ::ExitProcess(kZovZAssertExitCode);
}
}  // namespace

ZovZDebugAssertLogElem::ZovZDebugAssertLogElem(const char* fileText, int lineNumber, const char* messageText,
                                               INT64U assertKey, INT32U sequenceNumber)
    : line(lineNumber), key(assertKey), count(1), sequence(sequenceNumber), enabled(true) {
    file.SetText(fileText != nullptr ? fileText : "");
    message.SetText(messageText != nullptr ? messageText : "");
}

INT64U ZovZDebug::MakeAssertKey(const char* file, int line, const char* message) {
    const INT32U fileHash = HashText(file, true);
    const INT32U messageHash = HashText(message, false);
    return (static_cast<INT64U>(messageHash) << 32) | (fileHash ^ static_cast<INT32U>(line));
}

ZovZDebug::AssertCallback ZovZDebug::SetAssertCallback(AssertCallback callback) {
    ZovZSemaphoreXExLock guard(&g_zovzAssertLock, __LINE__, "ZovZDebug");
    AssertCallback before = g_assertCallback;
    g_assertCallback = callback;
    return before;
}

void ZovZDebug::Assert(int condition, const char* file, int line, const char* message, bool silent) {
    if (condition)
        return;
    // Re-entrant: a failure raised while this thread handles one (a lock error while printing)
    // nests instead of blocking.
    ZovZSemaphoreXExLock guard(&g_zovzAssertLock, 306, "ZovZDebug");
    const INT64U key = MakeAssertKey(file, line, message);
    ZovZDebugAssertLog& log = g_zovzAssertLog;
    const int count = log.GetCount();
    const int pos = log.FindInsertPos(count, &key);
    ZovZDebugAssertLogElem* elem = pos < count ? log.GetAt(pos) : nullptr;
    if (elem != nullptr && elem->key == key) {
        ++elem->count;
    } else {
        elem = new (std::nothrow) ZovZDebugAssertLogElem(file, line, message, key, g_assertSequence);
        if (elem != nullptr) {
            log.ownsElements = true;
            if (log.Insert(elem) != 0) {
                delete elem;
                elem = nullptr;
            }
        }
    }
    g_assertSequence = g_assertSequence + 1;
    if (silent)
        return;

    Printf("%s(%d) : Assert Failed.\n", file != nullptr ? file : "(null)", line);
    if (message != nullptr)
        Printf("%s\n", message);
    if (g_assertCallback != nullptr && elem != nullptr) {
        if (!elem->enabled)
            return;
        ReopenLog();  // what was printed reaches the file before the callback decides
        const int answer = g_assertCallback(file, line, message);
        if (answer == 0) {
            CloseLog();
            StopProgram();
        }
        if (answer == 2)
            elem->enabled = false;
        return;
    }
    CloseLog();
    StopProgram();
}

INT32U ZovZDebug::GetAssertSequence() { return g_assertSequence; }
