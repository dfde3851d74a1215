// Usage: bench_debuglog
// Times ZovZDebug::Printf writing 100,000 lines to the debug log against fprintf of the same
// lines to a FILE* opened the same way ("at"), and against snprintf into a buffer followed by
// fputs (the fastest plain form with this run-time), in a temporary folder of its own. Each round
// starts from no file; best of 7 rounds. Ratio = ours / peer (below 1 means ours is faster).
#include <windows.h>
#include "BenchClock.h"
#include <cstdio>
#include <string>
#include "ZovZDebug.h"

namespace {

const int kLines = 100000;

// The i-th line; with `repeats`, every line is written twice in a row (half of the lines are
// repeats of the one before, as a failing check inside a loop prints them).
void Line(int i, bool repeats, int* a, int* b) {
    const int n = repeats ? i / 2 : i;
    *a = n;
    *b = n * 7 + 3;
}

double OursSeconds(bool repeats) {
    return BestSeconds(7, [&] {
        ZovZDebug::CloseLog();
        ::DeleteFileW(L"ZovZDebugLog.txt");
        g_zovzDebugLog.lastText[0] = '\0';
        g_zovzDebugLog.repeatCount = 0;
        for (int i = 0; i < kLines; ++i) {
            int a, b;
            Line(i, repeats, &a, &b);
            ZovZDebug::Printf("ZovZBench.cpp(%d) : value %d out of range\n", a, b);
        }
        ZovZDebug::CloseLog();
    });
}

// The same lines through the run-time: fprintf, or snprintf into a buffer and one fputs.
double PeerSeconds(bool repeats, bool formatApart) {
    return BestSeconds(7, [&] {
        ::DeleteFileW(L"peer.txt");
        FILE* f = ::_wfopen(L"peer.txt", L"at");
        if (f == nullptr)
            return;
        char line[128];
        for (int i = 0; i < kLines; ++i) {
            int a, b;
            Line(i, repeats, &a, &b);
            if (formatApart) {
                std::snprintf(line, sizeof(line), "ZovZBench.cpp(%d) : value %d out of range\n", a, b);
                std::fputs(line, f);
            } else {
                std::fprintf(f, "ZovZBench.cpp(%d) : value %d out of range\n", a, b);
            }
        }
        std::fclose(f);
    });
}

long long FileBytes(const wchar_t* name) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(name, GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH + 1];
    if (::GetTempPathW(MAX_PATH + 1, temp) == 0)
        return 1;
    const std::wstring folder = std::wstring(temp) + L"zovz-bench-debuglog";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    if (!::SetCurrentDirectoryW(folder.c_str()))
        return 1;

    for (bool repeats : {true, false}) {
        const double ours = OursSeconds(repeats);
        const long long ourBytes = FileBytes(L"ZovZDebugLog.txt");
        const double peer = PeerSeconds(repeats, false);
        const long long peerBytes = FileBytes(L"peer.txt");
        const double apart = PeerSeconds(repeats, true);
        std::printf("%s\n", repeats ? "100,000 lines, half of them repeats" : "100,000 lines, all different");
        std::printf("  Printf %8.2f ms (%lld B)  fprintf %8.2f ms (%lld B)  ratio %.2f\n", ours * 1e3, ourBytes,
                    peer * 1e3, peerBytes, ours / peer);
        std::printf("  Printf %8.2f ms  snprintf+fputs %8.2f ms  ratio %.2f\n", ours * 1e3, apart * 1e3, ours / apart);
    }
    ::DeleteFileW(L"ZovZDebugLog.txt");
    ::DeleteFileW(L"peer.txt");
    ::SetCurrentDirectoryW(temp);
    ::RemoveDirectoryW(folder.c_str());
    return 0;
}
