// Reports what Windows Installer knows, for the end-to-end scenarios and the demonstration:
//   e2e_probe products    one line per product: code, installed name, install location (tab-separated)
#include <windows.h>
#include <msi.h>
#include <cstdio>
#include <string>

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
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"products")
        return ListProducts();
    std::fprintf(stderr, "usage: e2e_probe products\n");
    return 2;
}
