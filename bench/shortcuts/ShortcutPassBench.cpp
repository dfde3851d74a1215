// Times the shortcut pass (RemoveShortcuts) over a start menu holding N shortcuts of other software,
// for N = 100 and N = 2,000, and prints the growth (20 is linear). Both passes of a run are timed:
// the per-edition one (a product code, no folder) and the one after the loop (no code, the product's
// folder). None of the shortcuts matches, so every round sees the same start menu.
// Run in a prefix of its own: it writes the shortcuts and deletes them at the end.
//   bench_shortcuts_pass               the timing above
//   bench_shortcuts_pass seed N        only writes N shortcuts (for timing whole runs of Purvane.exe)
//   bench_shortcuts_pass unseed N      deletes them
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <cstdio>
#include <msi.h>
#include <string>
#include <vector>
#include "BenchClock.h"
#include "RegistInfoList.h"
#include "ZovYshShellLink.h"
#include "ZovZInterfaceRegistry.h"

namespace {
const wchar_t kCode[] = L"{AB268205-E4E7-4609-9AC3-D6480FD5DBFC}";
const wchar_t kFolder[] = L"C:\\Program Files\\Korvessa Pro 5";
const int kPerFolder = 10;

std::wstring Programs() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::wstring VendorFolder(int i) { return Programs() + L"\\Bench Vendor " + std::to_wstring(i / kPerFolder); }

bool SaveShortcut(const std::wstring& path, const std::wstring& target) {
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* file = nullptr;
    bool ok = SUCCEEDED(link->SetPath(target.c_str())) &&
              SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
              SUCCEEDED(file->Save(path.c_str(), TRUE));
    if (file)
        file->Release();
    link->Release();
    return ok;
}

// Shortcuts i in [from, to): ten to a vendor's folder, each to its own program elsewhere.
bool Seed(int from, int to) {
    for (int i = from; i < to; ++i) {
        const std::wstring folder = VendorFolder(i);
        ::CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring target = L"C:\\Program Files\\Bench Vendor " + std::to_wstring(i / kPerFolder) +
                                    L"\\app" + std::to_wstring(i) + L".exe";
        if (!SaveShortcut(folder + L"\\App " + std::to_wstring(i) + L".lnk", target))
            return false;
    }
    return true;
}

void Unseed(int count) {
    for (int i = 0; i < count; ++i)
        ::DeleteFileW((VendorFolder(i) + L"\\App " + std::to_wstring(i) + L".lnk").c_str());
    for (int i = 0; i < count; i += kPerFolder)
        ::RemoveDirectoryW(VendorFolder(i).c_str());
}

// Microseconds per shortcut of each call the pass makes on a shortcut, over the first `count`
// shortcuts (best of three).
void TimeCalls(int count) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < count; ++i)
        paths.push_back(VendorFolder(i) + L"\\App " + std::to_wstring(i) + L".lnk");
    const double scale = 1e6 / count;
    const double attributes = scale * BestSeconds(3, [&] {
        for (const std::wstring& path : paths) {
            SHFILEINFOW info = {};
            ::SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_ATTRIBUTES);
        }
    });
    const double installer = scale * BestSeconds(3, [&] {
        for (const std::wstring& path : paths) {
            wchar_t product[39], feature[39], component[39];
            ::MsiGetShortcutTargetW(path.c_str(), product, feature, component);
        }
    });
    const double target = scale * BestSeconds(3, [&] {
        for (const std::wstring& path : paths) {
            ZovYshShellLink link;
            link.Load(path.c_str(), 0);
            CStringW text;
            link.GetPath(text);
        }
    });
    std::printf("us per shortcut: SHGetFileInfoW(SHGFI_ATTRIBUTES) %.0f, MsiGetShortcutTargetW %.0f, "
                "shortcut Load+GetPath %.0f\n", attributes, installer, target);
}

// Best of three, in milliseconds.
double TimePass(const CString& code, const CString& folder) {
    return 1000.0 * BestSeconds(3, [&] { CRegistInfoList::RemoveShortcuts(code, folder); });
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    ::CoInitialize(nullptr);
    if (argc == 3) {
        const int count = _wtoi(argv[2]);
        const std::wstring command = argv[1];
        if (command == L"seed")
            return Seed(0, count) ? 0 : 1;
        if (command == L"unseed") {
            Unseed(count);
            return 0;
        }
        return 2;
    }
    ZovZInterfaceRegistry::Init();
    const int sizes[2] = {100, 2000};
    double ms[2][2] = {};
    int seeded = 0;
    for (int s = 0; s < 2; ++s) {
        if (!Seed(seeded, sizes[s])) {
            std::printf("could not write the shortcuts\n");
            Unseed(sizes[s]);
            return 1;
        }
        seeded = sizes[s];
        ms[s][0] = TimePass(kCode, CString());
        ms[s][1] = TimePass(CString(), kFolder);
    }
    TimeCalls(200);
    Unseed(seeded);
    std::printf("shortcut pass over N shortcuts of other software in the start menu (best of 3)\n");
    std::printf("%-40s %10s %10s %10s %8s\n", "pass", "N=100 ms", "N=2000 ms", "us/link", "growth");
    const char* names[2] = {"per edition (code, no folder)", "after the loop (folder, no code)"};
    for (int p = 0; p < 2; ++p)
        std::printf("%-40s %10.1f %10.1f %10.1f %8.1f\n", names[p], ms[0][p], ms[1][p], 1000.0 * ms[1][p] / 2000,
                    ms[1][p] / ms[0][p]);
    ZovZInterfaceRegistry::Term();
    ::CoUninitialize();
    return 0;
}
