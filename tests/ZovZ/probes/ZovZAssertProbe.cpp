// Child program of the assertion tests: raises loud assertions in its current folder, where the
// debug log goes, and reports on standard output (unbuffered) how far it got.
// Usage: ZovZAssertProbe stop|go-on|silence
//   stop     no callback: the first loud assertion ends the program
//   go-on    the callback answers 1: the same assertion fails twice and the program goes on
//   silence  the callback answers 2, then 0: one assertion fails three times (asked once), then
//            another one is asked and ends the program
#include <cstdio>
#include <cstring>
#include "ZovZDebug.h"

namespace {
int g_calls = 0;
const int* g_answers = nullptr;

int Answer(const char* file, int line, const char* message) {
    std::printf("asked %s(%d) %s\n", file, line, message != nullptr ? message : "<null>");
    return g_answers[g_calls++];
}
}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "stop") == 0) {
        std::printf("before\n");
        ZovZDebug::Assert(0, "AssertProbe.cpp", 42, "stops here", false);
        std::printf("after\n");
    } else if (std::strcmp(mode, "go-on") == 0) {
        static const int answers[] = {1, 1};
        g_answers = answers;
        ZovZDebug::SetAssertCallback(&Answer);
        for (int i = 0; i < 2; ++i)
            ZovZDebug::Assert(0, "AssertProbe.cpp", 50, "goes on", false);
        std::printf("after calls=%d\n", g_calls);
    } else if (std::strcmp(mode, "silence") == 0) {
        static const int answers[] = {2, 0};
        g_answers = answers;
        ZovZDebug::SetAssertCallback(&Answer);
        for (int i = 0; i < 3; ++i)
            ZovZDebug::Assert(0, "AssertProbe.cpp", 7, nullptr, false);
        std::printf("silenced calls=%d\n", g_calls);
        ZovZDebug::Assert(0, "AssertProbe.cpp", 8, "last one", false);
        std::printf("after\n");
    } else {
        return 2;
    }
    return 0;
}
