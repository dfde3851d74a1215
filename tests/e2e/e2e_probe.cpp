// Reports what Windows Installer knows, for the end-to-end scenarios and the demonstration:
//   e2e_probe products        one line per product: code, installed name, install location (tab-separated)
//   e2e_probe remove CODE     removes the edition through the run's removal step with the installer's
//                             user-interface level set to "basic", and prints the level found afterwards
//   e2e_probe reglink KEY TARGET  makes HKLM\KEY a registry link to HKLM\TARGET
#include <windows.h>
#include <msi.h>
#include <objbase.h>
#include <cstdio>
#include <string>
#include "RegistInfoList.h"

namespace {
std::string Utf8(const wchar_t* text) {
    int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], bytes, nullptr, nullptr);
    out.resize(static_cast<size_t>(bytes - 1));
    return out;
}

std::wstring ProductInfo(const wchar_t* code, const wchar_t* property) {
    wchar_t value[2048] = {};
    DWORD capacity = 2048;
    if (::MsiGetProductInfoW(code, property, value, &capacity) != ERROR_SUCCESS)
        return L"?";
    return value;
}

int ListProducts() {
    wchar_t code[39];
    for (DWORD index = 0; ::MsiEnumProductsW(index, code) == ERROR_SUCCESS; ++index) {
        std::printf("%s\t%s\t%s\n", Utf8(code).c_str(),
                    Utf8(ProductInfo(code, INSTALLPROPERTY_INSTALLEDPRODUCTNAME).c_str()).c_str(),
                    Utf8(ProductInfo(code, INSTALLPROPERTY_INSTALLLOCATION).c_str()).c_str());
    }
    return 0;
}
// The removal switches the installer's interface off around the uninstall; the level that the
// process had must be back afterwards.
int RemoveOne(const wchar_t* code) {
    ::CoInitialize(nullptr);
    ::MsiSetInternalUI(INSTALLUILEVEL_BASIC, nullptr);
    CRegistInfoList registInfo;
    ZovZListTemplate<CRegistInfoElm> entries;
    CRegistInfoElm entry(code, L"QUORIVAN Korvessa Pro 5", 1);
    entry.remove = 1;
    entries.AddTail(entry);
    registInfo.RemoveProducts(entries);
    const INSTALLUILEVEL after = ::MsiSetInternalUI(INSTALLUILEVEL_BASIC, nullptr);
    std::printf("ui-level-after\t%d\n", static_cast<int>(after));
    std::printf("product-state\t%d\n", static_cast<int>(::MsiQueryProductStateW(code)));
    return 0;
}

// A link key: created as one, its target in the value "SymbolicLinkValue" (REG_LINK, the object
// name of the target without a terminator).
int MakeRegistryLink(const wchar_t* key, const wchar_t* target) {
    HKEY link = nullptr;
    LONG result = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_CREATE_LINK,
                                    KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link, nullptr);
    if (result == ERROR_SUCCESS) {
        const std::wstring object = std::wstring(L"\\Registry\\Machine\\") + target;
        result = ::RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(object.data()),
                                  static_cast<DWORD>(object.size() * sizeof(wchar_t)));
        ::RegCloseKey(link);
    }
    if (result != ERROR_SUCCESS) {
        std::fprintf(stderr, "reglink %s: error %ld\n", Utf8(key).c_str(), static_cast<long>(result));
        return 1;
    }
    return 0;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"products")
        return ListProducts();
    if (argc == 3 && std::wstring(argv[1]) == L"remove")
        return RemoveOne(argv[2]);
    if (argc == 4 && std::wstring(argv[1]) == L"reglink")
        return MakeRegistryLink(argv[2], argv[3]);
    std::fprintf(stderr, "usage: e2e_probe products | remove CODE | reglink KEY TARGET\n");
    return 2;
}
