// Makes and reads shortcuts for the end-to-end scenarios and the demonstration:
//   e2e_shortcut plain PATH TARGET                      a shortcut to TARGET, saved at PATH
//   e2e_shortcut installer PATH PRODUCT FEATURE COMPONENT
//                                                       a shortcut that Windows Installer attributes
//                                                       to PRODUCT (an "advertised" one, by descriptor)
//   e2e_shortcut query PATH                             what Windows Installer says of PATH:
//                                                       result, product, feature, component (tab-separated)
// Commands can be given one after another on one command line.
#include <windows.h>
#include <msi.h>
#include <objbase.h>
#include <shlobj.h>
#include <cstdio>
#include <string>
#include "../support/PackedGuid.h"

namespace {
template <class T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p)
            p->Release();
    }
};

int SaveShortcut(const wchar_t* path, const std::wstring& target) {
    ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link.p))))
        return 3;
    if (FAILED(link.p->SetPath(target.c_str())))
        return 4;
    ComPtr<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))))
        return 5;
    if (FAILED(file.p->Save(path, TRUE)))
        return 6;
    return 0;
}

int Query(const wchar_t* path) {
    wchar_t product[39] = {}, feature[MAX_FEATURE_CHARS + 1] = {}, component[39] = {};
    const UINT result = ::MsiGetShortcutTargetW(path, product, feature, component);
    std::printf("%u\t%ls\t%ls\t%ls\n", result, product, feature, component);
    return 0;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    ::CoInitialize(nullptr);
    // Several commands may follow each other on one command line: a Wine start costs a second.
    int i = 1;
    while (i < argc) {
        const std::wstring command = argv[i];
        int result = 2;
        if (command == L"plain" && i + 2 < argc) {
            result = SaveShortcut(argv[i + 1], argv[i + 2]);
            i += 3;
        } else if (command == L"installer" && i + 4 < argc) {
            std::wstring descriptor = L"::{9DB1186E-40DF-11D1-AA8C-00C04FB67863}:";
            if (PackGuid(argv[i + 2], descriptor)) {
                descriptor += argv[i + 3];
                descriptor += L'>';
                if (PackGuid(argv[i + 4], descriptor)) {
                    descriptor += L"::";
                    result = SaveShortcut(argv[i + 1], descriptor);
                }
            }
            i += 5;
        } else if (command == L"query" && i + 1 < argc) {
            result = Query(argv[i + 1]);
            i += 2;
        } else {
            std::fprintf(stderr, "usage: e2e_shortcut {plain PATH TARGET | installer PATH PRODUCT FEATURE COMPONENT"
                                 " | query PATH}...\n");
            return 2;
        }
        if (result != 0) {
            std::fprintf(stderr, "e2e_shortcut: %ls failed (%d)\n", command.c_str(), result);
            return result;
        }
    }
    return 0;
}
