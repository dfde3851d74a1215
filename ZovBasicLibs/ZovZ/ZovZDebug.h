// The core library's diagnostics: the assertion entry, the debug log file and the trace ring.
#pragma once
#include <cstdio>
#include <ctime>
#include "ZovZTypes.h"

class ZovZDebug {
public:
    // Asked by a failed non-silent assertion: 0 stops the program, 2 goes on and never asks
    // again for that assertion, anything else goes on.
    typedef int (*AssertCallback)(const char* file, int line, const char* message);
    // Takes the formatted text of Printf in place of the log file.
    typedef void (*OutputHook)(const char* text);

    // A zero condition is a failed assertion; it is counted once per distinct file (any letter
    // case), line and message in the process's assertion log. The library's own assertions are
    // all silent: a silent failure is only counted. A loud one is printed to the debug log and
    // stops the program unless the callback lets it go on.
    static void Assert(int condition, const char* file, int line, const char* message, bool silent);
    // The assertion log's sort key: message hash in the upper half, file hash (ASCII case
    // ignored) XOR line in the lower half.
    static INT64U MakeAssertKey(const char* file, int line, const char* message);
    // Installs the callback (NULL removes it); returns the one installed before.
    static AssertCallback SetAssertCallback(AssertCallback callback);

    // Formats a message (sprintf rules, cut at 32767 characters) and hands it to the output hook,
    // or, without one, writes it to the debug log file.
    static void Printf(const char* format, ...);
    // Writes one text to the log, opening the log first when it is closed; repeated texts are
    // folded into dots and a repeat count.
    static void WriteLog(const char* text);
    // The steps below take or need the debug-file lock; OpenLog runs under WriteLog's hold of it.
    static void OpenLog();
    static void CloseLog();
    static void ReopenLog();
    // Stores the absolute form of name (UTF-8) in the 512-byte field; leaves the field as it was
    // when there is none, and empties it when the path does not fit.
    static void MakeLogPath(char* field, const char* name);
    // Installs the output hook (NULL removes it); returns the one installed before.
    static OutputHook SetOutputHook(OutputHook hook);

    // Formats a message (vsprintf rules, cut at 32767 characters) into the next entry of the trace ring.
    static void Trace(const char* format, ...);

    // Number of failed assertions so far, new and repeated.
    static INT32U GetAssertSequence();
};

// Process exit code of a program stopped by a failed assertion.
const int kZovZAssertExitCode = 3;

// The debug log's process-wide state: plain data, valid before any constructor runs, guarded by
// g_zovzDebugFileLock.
const int kZovZDebugLogPathBytes = 512;
const int kZovZDebugLogTextBytes = 1024;
struct ZovZDebugLogState {
    FILE* file;
    char path[kZovZDebugLogPathBytes];  // UTF-8, NUL-terminated
    INT64S openTime;                    // seconds of the C run-time clock
    bool dirty;
    bool folding;
    INT32S repeatCount;
    char lastText[kZovZDebugLogTextBytes];
    ZovZDebug::OutputHook outputHook;
};
extern ZovZDebugLogState g_zovzDebugLog;
// The log's clock (seconds, as `time` gives them); tests replace it to step over the reopening delay.
extern INT64S (*g_zovzDebugClock)();
