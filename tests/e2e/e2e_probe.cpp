// Reports what Windows Installer knows, for the end-to-end scenarios and the demonstration:
//   e2e_probe products        one line per product: code, installed name, install location (tab-separated)
//   e2e_probe remove CODE     removes the edition through the run's removal step with the installer's
//                             user-interface level set to "basic", and prints the level found afterwards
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
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"products")
        return ListProducts();
    if (argc == 3 && std::wstring(argv[1]) == L"remove")
        return RemoveOne(argv[2]);
    std::fprintf(stderr, "usage: e2e_probe products | remove CODE\n");
    return 2;
}
