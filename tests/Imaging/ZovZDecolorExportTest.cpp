// Purvane.exe exports the colour-reduction engine by ordinal. The test loads the built executable
// as a module (its entry point does not run, so the removal does not start), checks the export
// table and drives the engine through the ordinals, comparing with the engine linked here.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include "DecolorTestImage.h"
#include "ZovZDecolor.h"

namespace {

// The build path is a Unix path; Wine shows the Unix root as drive Z:.
std::wstring ExePath() {
    std::string p = PURVANE_EXE_PATH;
    if (!p.empty() && p[0] == '/')
        p = "Z:" + p;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    int n = MultiByteToWideChar(CP_UTF8, 0, p.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? n : 1, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, p.c_str(), -1, &w[0], n);
    w.resize(wcslen(w.c_str()));
    return w;
}

// The loaded executable and the libraries that binding its imports loaded; releases them all.
struct LoadedExe {
    explicit LoadedExe(const std::wstring& path) : h(LoadLibraryW(path.c_str())) {}
    ~LoadedExe() {
        for (HMODULE m : imports)
            FreeLibrary(m);
        if (h)
            FreeLibrary(h);
    }
    LoadedExe(const LoadedExe&) = delete;
    LoadedExe& operator=(const LoadedExe&) = delete;
    HMODULE h;
    std::vector<HMODULE> imports;
};

// A data directory of a loaded 64-bit module, or NULL when the headers do not hold one.
const BYTE* Directory(HMODULE m, int entry, DWORD minSize) {
    const BYTE* base = reinterpret_cast<const BYTE*>(m);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0 || dos->e_lfanew > 4096)
        return nullptr;
    const IMAGE_NT_HEADERS64* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC ||
        nt->OptionalHeader.NumberOfRvaAndSizes <= static_cast<DWORD>(entry))
        return nullptr;
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[entry];
    if (dir.VirtualAddress == 0 || dir.Size < minSize || dir.VirtualAddress >= nt->OptionalHeader.SizeOfImage ||
        dir.Size > nt->OptionalHeader.SizeOfImage - dir.VirtualAddress)
        return nullptr;
    return base + dir.VirtualAddress;
}

const IMAGE_EXPORT_DIRECTORY* ExportDirectory(HMODULE m) {
    return reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
        Directory(m, IMAGE_DIRECTORY_ENTRY_EXPORT, sizeof(IMAGE_EXPORT_DIRECTORY)));
}

// Wine maps an executable that is loaded as a module without binding its imports (seen with Wine
// 8: the first call into the C run-time jumped to an unbound slot). Binds every slot the way the
// loader binds a library's; where the loader did bind them, this writes the same values again.
bool BindImports(LoadedExe& exe) {
    BYTE* base = reinterpret_cast<BYTE*>(exe.h);
    const BYTE* dir = Directory(exe.h, IMAGE_DIRECTORY_ENTRY_IMPORT, sizeof(IMAGE_IMPORT_DESCRIPTOR));
    if (!dir)
        return false;
    for (const IMAGE_IMPORT_DESCRIPTOR* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(dir); d->Name; ++d) {
        HMODULE lib = LoadLibraryA(reinterpret_cast<const char*>(base + d->Name));
        if (!lib)
            return false;
        exe.imports.push_back(lib);
        const DWORD lookupRva = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
        const IMAGE_THUNK_DATA64* lookup = reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + lookupRva);
        IMAGE_THUNK_DATA64* slot = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + d->FirstThunk);
        for (; lookup->u1.AddressOfData; ++lookup, ++slot) {
            FARPROC f;
            if (IMAGE_SNAP_BY_ORDINAL64(lookup->u1.Ordinal))
                f = GetProcAddress(lib, MAKEINTRESOURCEA(IMAGE_ORDINAL64(lookup->u1.Ordinal)));
            else
                f = GetProcAddress(lib, reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + lookup->u1.AddressOfData)->Name);
            if (!f)
                return false;
            DWORD old;
            if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old))
                return false;
            slot->u1.Function = reinterpret_cast<ULONGLONG>(f);
            VirtualProtect(slot, sizeof *slot, old, &old);
        }
    }
    return true;
}

template <class F>
F Ordinal(HMODULE m, WORD ordinal) {
    // Through the generic function type, which converts to any other without a warning.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(m, MAKEINTRESOURCEA(ordinal))));
}

// The members as plain functions taking the object first, which is how they are called on x64.
typedef void (*CtorFn)(void*);
typedef void (*DtorFn)(void*);
typedef INT16S (*DecolorFn)(void*, long, long);
typedef long (*GetNearestFn)(void*, long, long, long);
typedef long (*GetPaletteFn)(void*, ZovZPixel32*);
typedef INT16S (*PreScanFn)(void*);
typedef INT16S (*ScanFn)(void*, long, long);
typedef INT16S (*SetFunc2Fn)(void*, ZovZDecolorReadFunc, ZovZDecolorWriteFunc, ZovZDecolorProgressFunc2);
typedef INT16S (*SetFuncFn)(void*, ZovZDecolorReadFunc, ZovZDecolorWriteFunc, ZovZDecolorProgressFunc);
typedef INT16S (*SetGammaFn)(void*, double, double, double, long, long, long);
typedef INT16S (*SetPaletteFn)(void*, long, ZovZPixel32*, INT8U);
typedef INT16S (*SetParamFn)(void*, long, long, long, long);

TestImage Gradient() {
    TestImage img(24, 8);
    for (INT32S y = 0; y < img.height; ++y)
        for (INT32S x = 0; x < img.width; ++x)
            img.At(x, y) = {x * 11, y * 30, 255 - x * 7, 1 + (x + y) % 3};
    img.At(3, 3).weight = ZOVZ_DECOLOR_WEIGHT_TRANSPARENT;
    return img;
}

TEST(DecolorExports, TableHasThirteenOrdinalsFromOne) {
    LoadedExe exe(ExePath());
    ASSERT_NE(nullptr, exe.h) << "LoadLibraryW failed: " << GetLastError();
    const IMAGE_EXPORT_DIRECTORY* dir = ExportDirectory(exe.h);
    ASSERT_NE(nullptr, dir);
    EXPECT_EQ(1u, dir->Base);
    EXPECT_EQ(13u, dir->NumberOfFunctions);
    for (WORD ordinal = 1; ordinal <= 13; ++ordinal)
        EXPECT_NE(nullptr, GetProcAddress(exe.h, MAKEINTRESOURCEA(ordinal))) << ordinal;
    EXPECT_EQ(nullptr, GetProcAddress(exe.h, MAKEINTRESOURCEA(14)));

    // Beside each ordinal, the name of the member as declared: integers are `long`, the
    // callbacks' integers 32-bit `int`.
    static const char* const names[13] = {
        "_ZN11ZovZDecolorC1Ev",
        "_ZN11ZovZDecolorD1Ev",
        "_ZN11ZovZDecolor7DecolorEll",
        "_ZN11ZovZDecolor10GetNearestElll",
        "_ZN11ZovZDecolor10GetPaletteEP11ZovZPixel32",
        "_ZN11ZovZDecolor7PreScanEv",
        "_ZN11ZovZDecolor4ScanEll",
        "_ZN11ZovZDecolor8ScanHistEll",
        "_ZN11ZovZDecolor8SetFunc2EPFiiiPiS0_S0_EPFiiiiEPFiiiE",
        "_ZN11ZovZDecolor7SetFuncEPFiiiPiS0_S0_EPFiiiiEPFviiE",
        "_ZN11ZovZDecolor8SetGammaEdddlll",
        "_ZN11ZovZDecolor10SetPaletteElP11ZovZPixel32h",
        "_ZN11ZovZDecolor8SetParamEllll",
    };
    EXPECT_EQ(13u, dir->NumberOfNames);
    for (WORD ordinal = 1; ordinal <= 13; ++ordinal) {
        FARPROC byName = GetProcAddress(exe.h, names[ordinal - 1]);
        EXPECT_NE(nullptr, byName) << names[ordinal - 1];
        EXPECT_EQ(GetProcAddress(exe.h, MAKEINTRESOURCEA(ordinal)), byName) << names[ordinal - 1];
    }
}

TEST(DecolorExports, EngineRunsThroughTheOrdinals) {
    LoadedExe exe(ExePath());
    ASSERT_NE(nullptr, exe.h) << "LoadLibraryW failed: " << GetLastError();
    ASSERT_TRUE(BindImports(exe));
    HMODULE m = exe.h;
    auto ctor = Ordinal<CtorFn>(m, 1);
    auto dtor = Ordinal<DtorFn>(m, 2);
    auto decolor = Ordinal<DecolorFn>(m, 3);
    auto getNearest = Ordinal<GetNearestFn>(m, 4);
    auto getPalette = Ordinal<GetPaletteFn>(m, 5);
    auto preScan = Ordinal<PreScanFn>(m, 6);
    auto scan = Ordinal<ScanFn>(m, 7);
    auto scanHist = Ordinal<ScanFn>(m, 8);
    auto setFunc2 = Ordinal<SetFunc2Fn>(m, 9);
    auto setFunc = Ordinal<SetFuncFn>(m, 10);
    auto setGamma = Ordinal<SetGammaFn>(m, 11);
    auto setPalette = Ordinal<SetPaletteFn>(m, 12);
    auto setParam = Ordinal<SetParamFn>(m, 13);
    ASSERT_TRUE(ctor && dtor && decolor && getNearest && getPalette && preScan && scan && scanHist && setFunc2 &&
                setFunc && setGamma && setPalette && setParam);

    // The same run through the exports and through the engine linked into this test.
    TestImage viaExe = Gradient(), linked = Gradient();
    ZovZPixel32 grey = {128, 128, 128, 0}, clear = {1, 2, 3, 0};
    ZovZPixel32 exePalette[256], linkedPalette[256];

    alignas(ZovZDecolor) static unsigned char storage[sizeof(ZovZDecolor)];
    void* obj = storage;
    ctor(obj);
    EXPECT_EQ(0, setGamma(obj, 2.2, 2.2, 2.2, 4096, 4096, 4096));
    EXPECT_EQ(0, setParam(obj, 80, 2, 1, 1));
    g_progress.clear();
    g_abortValue = 0;
    EXPECT_EQ(0, setFunc2(obj, TestRead, TestWrite, TestProgress2));
    EXPECT_EQ(0, setFunc(obj, TestRead, TestWrite, nullptr));
    EXPECT_EQ(0, setPalette(obj, 0, &grey, ZOVZ_DECOLOR_PRESET));
    EXPECT_EQ(0, setPalette(obj, 255, &clear, ZOVZ_DECOLOR_TRANSPARENT));
    EXPECT_EQ(-10803, setPalette(obj, 256, &grey, ZOVZ_DECOLOR_PRESET));
    EXPECT_EQ(0, preScan(obj));
    g_image = &viaExe;
    EXPECT_EQ(0, scanHist(obj, viaExe.width, viaExe.height));
    EXPECT_EQ(0, scan(obj, viaExe.width, viaExe.height));
    EXPECT_EQ(256, getPalette(obj, exePalette));
    EXPECT_EQ(0, decolor(obj, viaExe.width, viaExe.height));
    INT32S nearest = getNearest(obj, 2000, 100, 4000);
    EXPECT_FALSE(g_progress.empty()) << "the abortable progress is called through the exports";
    dtor(obj);

    ZovZDecolor d;
    d.SetGamma(2.2, 2.2, 2.2, 4096, 4096, 4096);
    d.SetParam(80, 2, 1, 1);
    d.SetFunc2(TestRead, TestWrite, TestProgress2);
    d.SetPalette(0, &grey, ZOVZ_DECOLOR_PRESET);
    d.SetPalette(255, &clear, ZOVZ_DECOLOR_TRANSPARENT);
    d.PreScan();
    g_image = &linked;
    ASSERT_EQ(0, d.ScanHist(linked.width, linked.height));
    ASSERT_EQ(0, d.Scan(linked.width, linked.height));
    d.GetPalette(linkedPalette);
    ASSERT_EQ(0, d.Decolor(linked.width, linked.height));

    EXPECT_EQ(0, std::memcmp(exePalette, linkedPalette, sizeof exePalette));
    EXPECT_EQ(linked.indices, viaExe.indices);
    EXPECT_EQ(255, viaExe.Index(3, 3));
    EXPECT_EQ(d.GetNearest(2000, 100, 4000), nearest);
    EXPECT_EQ(1, exePalette[255].blue);
    EXPECT_EQ(3, exePalette[255].red);
}

}  // namespace
