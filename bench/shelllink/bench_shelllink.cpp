// Resolving the targets of 1,000 shortcut files: ZovYshShellLink (a wrapper per file, Load and
// GetPath, as the shortcut removal does it) against the same work on raw IShellLinkW and
// IPersistFile calls, measured side by side in one run, rounds interleaved.
#include <windows.h>
#include <shlobj.h>
#include <cstdio>
#include <string>
#include <vector>
#include "BenchClock.h"
#include "CString.h"
#include "ZovYshShellLink.h"
#include "ZovZInterfaceRegistry.h"

namespace {
const int kShortcuts = 1000;
const int kRounds = 7;

bool MakeShortcut(const std::wstring& link, const std::wstring& target) {
    IShellLinkW* shell = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&shell))))
        return false;
    IPersistFile* file = nullptr;
    bool ok = SUCCEEDED(shell->SetPath(target.c_str())) &&
              SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
              SUCCEEDED(file->Save(link.c_str(), TRUE));
    if (file)
        file->Release();
    shell->Release();
    return ok;
}

size_t RawTargets(const std::vector<std::wstring>& links) {
    size_t total = 0;
    for (const std::wstring& link : links) {
        IShellLinkW* shell = nullptr;
        if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      reinterpret_cast<void**>(&shell))))
            continue;
        IPersistFile* file = nullptr;
        if (shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK) {
            if (file->Load(link.c_str(), STGM_READ) == S_OK) {
                wchar_t buffer[520];
                WIN32_FIND_DATAW found = {};
                if (shell->GetPath(buffer, 520, &found, SLGP_UNCPRIORITY) == S_OK)
                    total += CStringW(buffer).GetLength();
            }
            file->Release();
        }
        shell->Release();
    }
    return total;
}

size_t WrapperTargets(const std::vector<std::wstring>& links) {
    size_t total = 0;
    for (const std::wstring& link : links) {
        ZovYshShellLink shell;
        CStringW target;
        if (shell.Load(link.c_str(), STGM_READ))
            total += shell.GetPath(target).GetLength();
    }
    return total;
}

void RemoveFolder(const std::wstring& folder, const std::vector<std::wstring>& files) {
    for (const std::wstring& f : files)
        ::DeleteFileW(f.c_str());
    ::RemoveDirectoryW(folder.c_str());
}
}  // namespace

int main() {
    if (FAILED(::CoInitialize(nullptr)))
        return 1;
    ZovZInterfaceRegistry::Init();
    wchar_t temp[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring folder = std::wstring(temp) + L"bench_shelllink_" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<std::wstring> links, all;
    for (int i = 0; i < kShortcuts; ++i) {
        const std::wstring target = folder + L"\\target " + std::to_wstring(i) + L".txt";
        const std::wstring link = folder + L"\\shortcut " + std::to_wstring(i) + L".lnk";
        HANDLE h = ::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
        if (!MakeShortcut(link, target)) {
            std::printf("could not make %ls\n", link.c_str());
            return 1;
        }
        links.push_back(link);
        all.push_back(target);
        all.push_back(link);
    }
    if (RawTargets(links) != WrapperTargets(links) || RawTargets(links) == 0) {
        std::printf("the two roads disagree\n");
        return 1;
    }
    double bestRaw = 1e30, bestWrapped = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        bestRaw = std::min(bestRaw, BestSeconds(1, [&] { RawTargets(links); }));
        bestWrapped = std::min(bestWrapped, BestSeconds(1, [&] { WrapperTargets(links); }));
    }
    std::printf("%d shortcuts, best of %d rounds\n", kShortcuts, kRounds);
    std::printf("raw IShellLinkW/IPersistFile: %8.2f ms  (%6.1f us per shortcut)\n", bestRaw * 1e3, bestRaw * 1e6 / kShortcuts);
    std::printf("ZovYshShellLink Load+GetPath: %8.2f ms  (%6.1f us per shortcut)\n", bestWrapped * 1e3, bestWrapped * 1e6 / kShortcuts);
    std::printf("ratio wrapper / raw: %.3f (target <= 1.1)\n", bestWrapped / bestRaw);
    RemoveFolder(folder, all);
    ZovZInterfaceRegistry::Term();
    ::CoUninitialize();
    return 0;
}
