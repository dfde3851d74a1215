// What can only be seen from outside a process: the order in which the core library's globals
// are built and destroyed, and loud assertions that end the program. Each case starts a child
// program (tests/ZovZ/probes) in a fresh folder of its own, which is the child's current folder
// and so receives its debug log.
#include <gtest/gtest.h>
#include <windows.h>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "ZovZDebug.h"
#include "ZovZDebugTestFolder.h"
#include "ChildProbe.h"

namespace {

// The log with the time of each stamp line replaced by "<time>", once it has the right shape.
std::string MaskStampTimes(const std::string& log) {
    static const std::regex stamp(
        "--- (Open|Close) Debug File [0-9]{4}/(0[1-9]|1[0-2])/(0[1-9]|[12][0-9]|3[01]) "
        "([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9] ---\r\n");
    return std::regex_replace(log, stamp, "--- $1 Debug File <time> ---\r\n");
}

}  // namespace

// The ten globals are built before any object of the program (an observer built before them sees
// none, one built after them sees all), the buffer-memory counter's lock first of all: at the
// moment the lock set-up runs, that lock is being built and no other lock of the library exists.
// At exit they are destroyed after the program's objects, in the reverse order: the trace ring
// gives its bytes back to a buffer-memory counter that is still alive, and the wait objects and
// logged assertions made during the run are deleted. The child watches the run-time's registrations
// of their destructors, which name each object as it is built and as it is destroyed.
TEST(ZovZGlobalsChild, BuiltFirstInOrderAndDestroyedInReverse) {
    for (const wchar_t* mode : {L"quiet", L"busy"}) {
        SCOPED_TRACE(mode == std::wstring(L"busy") ? "busy" : "quiet");
        const bool busy = mode == std::wstring(L"busy");
        ZovZDebugTestFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const ChildRun run = RunProbe(ZOVZ_PROBE_DIR, L"ZovZGlobalsProbe", mode, folder.path);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode) << run.out;
        std::map<std::string, std::string> f = Fields(run.out);

        EXPECT_EQ("0-00000000", f["start.built"]);
        EXPECT_EQ("0", f["start.setupDone"]);
        EXPECT_EQ("1", f["setup.calls"]);
        EXPECT_EQ("1-00000000", f["setup.built"]);
        EXPECT_EQ("08765432", f["setup.bufferLockLine"]);  // stamped "(NEW)", its set-up under way
        EXPECT_EQ(f["main.thread"], f["setup.thread"]);
        EXPECT_EQ(f["main.thread"], f["main.startupTid"]);
        const std::string tid = f["main.thread"];
        EXPECT_EQ(tid + " " + tid + " " + tid + " " + tid + " " + tid + " " + tid + " " + tid, f["main.lockTids"]);
        EXPECT_EQ("1-11111111", f["late.built"]);
        // One after another in the library's order, each alone; destroyed in the reverse order.
        EXPECT_EQ("0", f["order.overflow"]);
        EXPECT_EQ("bufferMem waitPool debugOwner assertLog assertLock traceRing traceLock debugFileLock objectMem",
                  f["order.built"]);
        EXPECT_EQ("objectMem debugFileLock traceLock traceRing assertLock assertLog debugOwner waitPool bufferMem",
                  f["order.destroyed"]);
        // What each destruction changed: its own object, except the empty owner (and the ring, when
        // it never held anything); the busy ring gives its bytes back to the buffer-memory counter.
        std::istringstream touched(f["order.touched"]);
        std::vector<std::string> changed{std::istream_iterator<std::string>(touched), {}};
        ASSERT_EQ(9u, changed.size()) << f["order.touched"];
        if (!busy)
            EXPECT_EQ("objectMem debugFileLock traceLock - assertLock assertLog - waitPool bufferMem",
                      f["order.touched"]);
        else
            EXPECT_EQ(0u, changed[3].find("bufferMem+traceRing")) << changed[3];
        EXPECT_EQ("0-0-00-000", f["late.deleted"]);
        EXPECT_EQ("0-0-00-000", f["exit.deleted"]);  // the program's object goes first

        if (!busy) {
            // No contention, no assertion, no trace: the pool and the log never owned anything.
            for (const char* step : {"exit", "end"}) {
                EXPECT_EQ("0", f[std::string(step) + ".poolOwns"]);
                EXPECT_EQ("0", f[std::string(step) + ".poolCount"]);
                EXPECT_EQ("0", f[std::string(step) + ".logOwns"]);
                EXPECT_EQ("0", f[std::string(step) + ".ringCount"]);
            }
            EXPECT_EQ("1-1-11-111", f["end.deleted"]);
            EXPECT_EQ(f["exit.bufferBytes"], f["end.bufferBytes"]);
            continue;
        }
        EXPECT_EQ("1", f["main.sawWaiter"]);  // the main thread did wait on a wait object
        EXPECT_EQ("1", f["exit.poolOwns"]);
        EXPECT_NE("0", f["exit.poolCount"]);
        EXPECT_EQ("1", f["exit.logOwns"]);
        EXPECT_EQ("1", f["exit.logCount"]);
        EXPECT_EQ("65536", f["exit.ringCount"]);
        // Deleted at exit: pooled wait objects, logged assertions, the ring's texts and array.
        EXPECT_EQ("0", f["end.poolCount"]);
        EXPECT_EQ("0", f["end.logCount"]);
        EXPECT_EQ("0", f["end.ringCount"]);
        EXPECT_EQ(std::stoll(f["exit.bufferBytes"]) - std::stoll(f["exit.ringBytes"]), std::stoll(f["end.bufferBytes"]));
        // The buffer-memory counter's lock still carries "(DELETED)": the counter was destroyed
        // after the ring took its last lock of it. (The object-memory counter, destroyed first,
        // is still used by the texts of the ring and the log: its stamp is not checked here.)
        EXPECT_EQ("1-1-11-11", f["end.deleted"].substr(0, 9));
    }
}

// Loud assertions in a child: the lines printed to the debug log byte for byte (stamp lines by
// their shape), how far the program got, and its exit code.
TEST(ZovZAssertChild, LoudAssertionsStopOrGoOnAsTheCallbackSays) {
    struct Case {
        const wchar_t* mode;
        DWORD exitCode;
        const char* out;
        const char* log;
    } cases[] = {
        {L"stop", kZovZAssertExitCode, "before\n",
         "--- Open Debug File <time> ---\r\n"
         "AssertProbe.cpp(42) : Assert Failed.\r\nstops here\r\n"
         "--- Close Debug File <time> ---\r\n"},
        {L"go-on", 0,
         "asked AssertProbe.cpp(50) goes on\nasked AssertProbe.cpp(50) goes on\nafter calls=2\n",
         // The log is never closed by the library: no closing line.
         "--- Open Debug File <time> ---\r\n"
         "AssertProbe.cpp(50) : Assert Failed.\r\ngoes on\r\n"
         "AssertProbe.cpp(50) : Assert Failed.\r\ngoes on\r\n"},
        {L"silence", kZovZAssertExitCode,
         "asked AssertProbe.cpp(7) <null>\nsilenced calls=1\nasked AssertProbe.cpp(8) last one\n",
         "--- Open Debug File <time> ---\r\n"
         "AssertProbe.cpp(7) : Assert Failed.\r\n..(x3)\r\n"
         "AssertProbe.cpp(8) : Assert Failed.\r\nlast one\r\n"
         "--- Close Debug File <time> ---\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ZovZDebugTestFolder::Utf8(c.mode));
        ZovZDebugTestFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const ChildRun run = RunProbe(ZOVZ_PROBE_DIR, L"ZovZAssertProbe", c.mode, folder.path);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(c.exitCode, run.exitCode);
        EXPECT_EQ(c.out, run.out);
        EXPECT_EQ(c.log, MaskStampTimes(ZovZDebugTestFolder::Read(folder.path + L"\\ZovZDebugLog.txt")));
    }
}
