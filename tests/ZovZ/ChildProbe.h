// Runs a child program of the tests and reads what it printed: "name=value" lines on standard
// output, which goes to a file in the child's own folder.
#pragma once
#include <windows.h>
#include <map>
#include <sstream>
#include <string>
#include "ZovZDebugTestFolder.h"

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

// Runs probe `name` of folder `dir` with one argument in `folder`, its output going to a file there.
inline ChildRun RunProbe(const std::wstring& dir, const wchar_t* name, const wchar_t* argument,
                         const std::wstring& folder) {
    ChildRun run;
    const std::wstring outFile = folder + L"\\out.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    {
        OwnedHandle out(::CreateFileW(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (out.handle == INVALID_HANDLE_VALUE)
            return run;
        const std::wstring exe = dir + L"\\" + name + L".exe";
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
inline std::map<std::string, std::string> Fields(const std::string& out) {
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
