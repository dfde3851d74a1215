// The debug log file "ZovZDebugLog.txt" in the current folder.
#include <windows.h>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include "ZovZDebug.h"
#include "ZovZDebugAssertLog.h"
#include "ZovZString.h"

namespace {
const char kFile[] = "ZovZDebug";

// The seconds that `time` gives, read from the system clock directly: the run-time's `time` asks
// for the time-zone settings on every call, which costs more than the write it stamps.
INT64S SystemClock() {
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const INT64U ticks = (static_cast<INT64U>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const INT64U unixEpochTicks = 116444736000000000ull;  // 1970-01-01 in 100-ns units since 1601
    return static_cast<INT64S>((ticks - unixEpochTicks) / 10000000ull);
}

// The stored UTF-8 path as UTF-16: the path goes to the file system wide, never through the
// ANSI code page, which cannot name every folder.
FILE* OpenPath(const char* path) {
    if (path[0] == '\0')
        return nullptr;
    wchar_t wide[kZovZDebugLogPathBytes];  // one unit per byte at most, terminator included
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, kZovZDebugLogPathBytes) == 0)
        return nullptr;
    return ::_wfopen(wide, L"at");
}

// "--- <what> Debug File yyyy/mm/dd hh:mm:ss ---" in local time.
void WriteStampLine(FILE* f, const char* what, INT64S seconds) {
    const time_t t = static_cast<time_t>(seconds);
    const struct tm* local = std::localtime(&t);
    if (local == nullptr)
        return;
    char line[80];
    std::snprintf(line, sizeof(line), "--- %s Debug File %04d/%02d/%02d %02d:%02d:%02d ---\n", what,
                  local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min,
                  local->tm_sec);
    std::fputs(line, f);
}
}  // namespace

ZovZDebugLogState g_zovzDebugLog = {nullptr, {0}, 0, false, true, 0, {0}, nullptr};
INT64S (*g_zovzDebugClock)() = &SystemClock;

void ZovZDebug::Printf(const char* format, ...) {
    char buffer[32768];
    buffer[0] = '\0';
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        if (written < 0)
            buffer[0] = '\0';
        buffer[sizeof(buffer) - 1] = '\0';  // a longer message is cut
    }
    const OutputHook hook = g_zovzDebugLog.outputHook;
    if (hook != nullptr)
        hook(buffer);
    else
        WriteLog(buffer);
}

ZovZDebug::OutputHook ZovZDebug::SetOutputHook(OutputHook hook) {
    ZovZSemaphoreXLock guard(&g_zovzDebugFileLock, __LINE__, kFile);
    const OutputHook before = g_zovzDebugLog.outputHook;
    g_zovzDebugLog.outputHook = hook;
    return before;
}

void ZovZDebug::MakeLogPath(char* field, const char* name) {
    const ZovZString relative(name, 0x7FFFFFFF, kZovZCodePageTakeDefault);
    ZovZString full;
    if (relative.GetFullPath(&full) == 0)
        return;
    const char* text = full.GetString();
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length == 0)
        return;
    if (length >= static_cast<size_t>(kZovZDebugLogPathBytes)) {
        field[0] = '\0';  // too long for the field: no log rather than a cut (wrong) path
        return;
    }
    std::memcpy(field, text, length + 1);
}

void ZovZDebug::OpenLog() {
    ZovZDebugLogState& s = g_zovzDebugLog;
    if (s.file != nullptr)
        return;
    MakeLogPath(s.path, "ZovZDebugLog.txt");
    FILE* f = OpenPath(s.path);
    if (f == nullptr)
        return;
    const INT64S now = g_zovzDebugClock();
    WriteStampLine(f, "Open", now);
    s.file = f;
    s.openTime = now;
    s.dirty = true;
}

void ZovZDebug::WriteLog(const char* text) {
    ZovZDebugLogState& s = g_zovzDebugLog;
    INT64S sinceOpen;
    {
        ZovZSemaphoreXLock guard(&g_zovzDebugFileLock, __LINE__, kFile);
        OpenLog();
        if (s.file == nullptr || text == nullptr || text[0] == '\0')
            return;
        if (s.folding) {
            if (std::strcmp(text, s.lastText) == 0) {
                std::fputc('.', s.file);
                ++s.repeatCount;
            } else {
                if (s.repeatCount > 0) {
                    // Formatted apart and written whole: the run-time's fprintf hands its output
                    // to the stream piece by piece, several times slower than one fputs.
                    char repeatLine[24];
                    std::snprintf(repeatLine, sizeof(repeatLine), "(x%d)\n", s.repeatCount + 1);
                    std::fputs(repeatLine, s.file);
                    s.repeatCount = 0;
                }
                std::fputs(text, s.file);
                const size_t keep = strnlen(text, kZovZDebugLogTextBytes - 1);
                std::memcpy(s.lastText, text, keep);
                s.lastText[keep] = '\0';
            }
        } else {
            std::fputs(text, s.file);
            s.lastText[0] = '\0';
        }
        sinceOpen = g_zovzDebugClock() - s.openTime;
        s.dirty = true;
    }
    if (sinceOpen > 10)
        ReopenLog();
}

void ZovZDebug::ReopenLog() {
    ZovZSemaphoreXLock guard(&g_zovzDebugFileLock, __LINE__, kFile);
    ZovZDebugLogState& s = g_zovzDebugLog;
    if (s.file == nullptr || !s.dirty)
        return;
    std::fclose(s.file);
    s.file = OpenPath(s.path);
    s.dirty = false;
    s.openTime = g_zovzDebugClock();
}

void ZovZDebug::CloseLog() {
    ZovZSemaphoreXLock guard(&g_zovzDebugFileLock, __LINE__, kFile);
    ZovZDebugLogState& s = g_zovzDebugLog;
    if (s.file == nullptr)
        return;
    WriteStampLine(s.file, "Close", g_zovzDebugClock());
    std::fclose(s.file);
    s.file = nullptr;
    s.dirty = false;
}
