// What can only be seen from outside a process: the order in which the core library's globals
// are built and destroyed, and loud assertions that end the program. Each case starts a child
// program (tests/ZovZ/probes) in a fresh folder of its own, which is the child's current folder
// and so receives its debug log.
#include <gtest/gtest.h>
#include <windows.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include "ZovZDebug.h"
#include "ZovZDebugTestFolder.h"

namespace {

// The one owner of a kernel handle.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE h = nullptr) : handle(h) {}
    ~OwnedHandle() {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE handle;
};

struct ChildRun {
    bool finished = false;
    DWORD exitCode = 0;
    std::string out;  // standard output, line ends as "\n"
};

// Runs probe `name` with one argument in `folder`, its output going to a file there.
ChildRun RunProbe(const wchar_t* name, const wchar_t* argument, const std::wstring& folder) {
    ChildRun run;
    const std::wstring outFile = folder + L"\\out.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    {
        OwnedHandle out(::CreateFileW(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (out.handle == INVALID_HANDLE_VALUE)
            return run;
        const std::wstring exe = std::wstring(ZOVZ_PROBE_DIR) + L"\\" + name + L".exe";
        std::wstring commandLine = L"\"" + exe + L"\" " + argument;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out.handle;
        startup.hStdError = out.handle;
        PROCESS_INFORMATION process = {};
        if (!::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                              &startup, &process))
            return run;
        OwnedHandle processHandle(process.hProcess);
        OwnedHandle threadHandle(process.hThread);
        if (::WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0) {
            ::TerminateProcess(process.hProcess, 99);
            return run;
        }
        run.finished = ::GetExitCodeProcess(process.hProcess, &run.exitCode) != 0;
    }
    for (char c : ZovZDebugTestFolder::Read(outFile))
        if (c != '\r')
            run.out += c;
    return run;
}

// "name=value" lines.
std::map<std::string, std::string> Fields(const std::string& out) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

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
// logged assertions made during the run are deleted.
TEST(ZovZGlobalsChild, BuiltFirstInOrderAndDestroyedInReverse) {
    for (const wchar_t* mode : {L"quiet", L"busy"}) {
        SCOPED_TRACE(mode == std::wstring(L"busy") ? "busy" : "quiet");
        const bool busy = mode == std::wstring(L"busy");
        ZovZDebugTestFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const ChildRun run = RunProbe(L"ZovZGlobalsProbe", mode, folder.path);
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
        const ChildRun run = RunProbe(L"ZovZAssertProbe", c.mode, folder.path);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(c.exitCode, run.exitCode);
        EXPECT_EQ(c.out, run.out);
        EXPECT_EQ(c.log, MaskStampTimes(ZovZDebugTestFolder::Read(folder.path + L"\\ZovZDebugLog.txt")));
    }
}
