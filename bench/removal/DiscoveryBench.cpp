// Times the discovery of uninstall entries (FindUninstallEntries) over 1,000 and 10,000 subkeys of
// the 64-bit uninstall view, for ordinary entries of other software and for entries of the product
// line's form, and prints the growth from 1,000 to 10,000 (10 is linear).
// Run in a prefix of its own: it writes and then deletes the entries.
#include <windows.h>
#include <chrono>
#include <cstdio>
#include <string>
#include "RegistInfoList.h"

namespace {
std::wstring EntryName(int i, bool ours) {
    wchar_t code[64];
    swprintf(code, 64, L"{%08X-0000-4000-8000-%012d}", 0x10000000 + i, i);
    return ours ? std::wstring(L"InstallShield_") + code : std::wstring(L"Bench Application ") + code;
}

bool Seed(int count, bool ours) {
    for (int i = 0; i < count; ++i) {
        const std::wstring path = std::wstring(kUninstallView64) + L"\\" + EntryName(i, ours);
        HKEY key;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr) != ERROR_SUCCESS)
            return false;
        const std::wstring name = std::wstring(ours ? L"QUORIVAN Korvessa Bench " : L"Bench Application ") +
                                  std::to_wstring(i);
        ::RegSetValueExW(key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                         static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
    }
    return true;
}

void Unseed(int count, bool ours) {
    for (int i = 0; i < count; ++i)
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kUninstallView64) + L"\\" + EntryName(i, ours)).c_str());
}

// Best of several runs, in milliseconds; `found` receives the entries appended.
double TimeDiscovery(int& found) {
    double best = 1e30;
    for (int r = 0; r < 5; ++r) {
        CRegistInfoList registInfo;
        ZovZListTemplate<CRegistInfoElm> entries;
        const auto start = std::chrono::steady_clock::now();
        registInfo.FindUninstallEntries(entries);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        found = entries.count;
        if (ms < best)
            best = ms;
    }
    return best;
}
}  // namespace

int wmain() {
    std::printf("discovery over N uninstall entries (best of 5)\n");
    std::printf("%-34s %10s %10s %10s %8s\n", "entries", "N=1000 ms", "N=10000 ms", "us/entry", "growth");
    for (bool ours : {false, true}) {
        double ms[2] = {0, 0};
        int found[2] = {0, 0};
        const int sizes[2] = {1000, 10000};
        for (int s = 0; s < 2; ++s) {
            if (!Seed(sizes[s], ours)) {
                std::printf("cannot write the uninstall view\n");
                return 1;
            }
            ms[s] = TimeDiscovery(found[s]);
            Unseed(sizes[s], ours);
        }
        std::printf("%-34s %10.2f %10.2f %10.2f %8.2f   (%d and %d collected)\n",
                    ours ? "product line's form (collected)" : "other software (skipped by name)", ms[0], ms[1],
                    1000.0 * ms[1] / sizes[1], ms[1] / ms[0], found[0], found[1]);
    }
    return 0;
}
