// Times the escaped form (code page 65530) against the platform's UTF-8 conversion on the same
// UTF-16 text, and building a 1 MB text by appends against std::string. Every figure is a ratio
// measured in this run: ours / peer in time (below 1 means ours is faster). Rates are in MB of
// UTF-16 text per second; timings are the best of several rounds.
#include <windows.h>
#include "BenchClock.h"
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include "ZovZString.h"
#include "ZovZStringEx2.h"
#include "ZovZStringW.h"

namespace {

volatile int g_sink;

// Text like the names the library converts: mostly ASCII, with accented Latin letters, Japanese
// and a few characters outside the basic plane.
std::wstring MakeText(size_t units) {
    static const wchar_t* const pieces[] = {
        L"Program Files\\", L"report_", L"caf\u00E9 ", L"na\u00EFve-", L"\u65E5\u672C\u8A9E", L"\u30D5\u30A1\u30A4\u30EB",
        L"data2024.", L"\xD83D\xDE00", L"\u00C5ngstr\u00F6m ", L"readme.txt;",
    };
    std::mt19937 rng(7);
    std::wstring text;
    while (text.size() < units)
        text += pieces[rng() % (sizeof(pieces) / sizeof(pieces[0]))];
    text.resize(units);
    if (text.back() >= 0xD800 && text.back() <= 0xDBFF)
        text.back() = L'x';
    return text;
}

void Rate(const char* what, double bytes, double ours, double peer) {
    std::printf("%-58s ours %8.1f MB/s  peer %8.1f MB/s  time ratio %.2f\n", what, bytes / ours / 1e6,
                bytes / peer / 1e6, ours / peer);
}

void Time(const char* what, double ours, double peer) {
    std::printf("%-58s ours %9.2f ms  peer %9.2f ms  time ratio %.2f\n", what, ours * 1e3, peer * 1e3, ours / peer);
}

void Conversions(size_t units) {
    const std::wstring text = MakeText(units);
    const double textBytes = double(text.size() * sizeof(wchar_t));
    std::vector<char> narrow(text.size() * 6 + 6);
    std::vector<wchar_t> wide(text.size() + 2);

    const double encode = BestSeconds(9, [&] {
        g_sink = ZovZWideToMultiByte(text.c_str(), narrow.data(), int(narrow.size()), true, 65530, 0);
    });
    const std::string escaped = narrow.data();
    const double encodeUtf8 = BestSeconds(9, [&] {
        g_sink = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), int(narrow.size()), nullptr, nullptr);
    });
    const std::string utf8 = narrow.data();
    std::printf("  text: %zu UTF-16 units; escaped %zu bytes, UTF-8 %zu bytes\n", text.size(), escaped.size(), utf8.size());
    Rate("encode: ZovZWideToMultiByte 65530 vs WideCharToMultiByte UTF-8", textBytes, encode, encodeUtf8);

    const double decode = BestSeconds(9, [&] {
        g_sink = ZovZMultiByteToWide(escaped.c_str(), wide.data(), int(wide.size() * 2), nullptr, 65530, 0);
    });
    const double decodeUtf8 = BestSeconds(9, [&] {
        g_sink = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), int(wide.size()));
    });
    Rate("decode: ZovZMultiByteToWide 65530 vs MultiByteToWideChar UTF-8", textBytes, decode, decodeUtf8);

    // The object-level forms: the decoder into a wide work text, and the string encoder, which
    // appends byte by byte to a growable text.
    const double decodeW = BestSeconds(5, [&] {
        ZovZStringW w;
        g_sink = w.SetEscaped(escaped.c_str());
    });
    Rate("decode: ZovZStringW::SetEscaped vs MultiByteToWideChar UTF-8", textBytes, decodeW, decodeUtf8);
    if (units <= 65536) {
        const double encodeS = BestSeconds(3, [&] {
            ZovZString s;
            g_sink = s.SetEscaped(text.c_str());
        });
        Rate("encode: ZovZString::SetEscaped vs WideCharToMultiByte UTF-8", textBytes, encodeS, encodeUtf8);
    }
}

void Building(size_t total, size_t chunk) {
    const std::string piece(chunk, 'p');
    const double ours = BestSeconds(3, [&] {
        ZovZString s;
        for (size_t n = 0; n < total; n += chunk)
            s += piece.c_str();
        g_sink = s.GetLength();
    });
    const double peer = BestSeconds(3, [&] {
        std::string s;
        for (size_t n = 0; n < total; n += chunk)
            s += piece.c_str();
        g_sink = int(s.size());
    });
    char what[96];
    std::snprintf(what, sizeof(what), "build %zu KB by %zu-byte appends: ZovZString", total / 1024, chunk);
    Time(what, ours, peer);
    const double growable = BestSeconds(3, [&] {
        ZovZStringEx2 s;
        for (size_t n = 0; n < total; n += chunk)
            s.Append(piece.c_str());
        g_sink = s.GetText()[0];
    });
    std::snprintf(what, sizeof(what), "build %zu KB by %zu-byte appends: ZovZStringEx2", total / 1024, chunk);
    Time(what, growable, peer);
}

}  // namespace

int main() {
    std::printf("Escaped form against UTF-8 through the platform, text building against std::string\n");
    std::printf("(time ratio = ours / peer; below 1 = ours faster)\n");
    for (size_t units : {size_t(4096), size_t(65536), size_t(512 * 1024)})
        Conversions(units);
    Building(64 * 1024, 64);
    Building(1024 * 1024, 64);
    Building(1024 * 1024, 4096);
    return 0;
}
