// Times relative path objects (ZovYPathSpecR in UTF-8) against std::filesystem::path doing the
// same work on the same 10,000 real-looking paths: construct from UTF-16, render the Windows form,
// compare. Every figure is a ratio measured in this run: ours / peer in time (below 1 means ours
// is faster); timings are the best of several rounds.
#include <windows.h>
#include "BenchClock.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "CString.h"
#include "ZovYCStringConvert.h"
#include "ZovYPathSpecR.h"

namespace fs = std::filesystem;

namespace {

volatile size_t g_sink;

// Relative paths like those below a photo folder: one to four folders, a file name with an
// extension, mostly ASCII with Japanese and accented names, now and then '/' for a separator.
std::vector<std::wstring> MakePaths(size_t count) {
    static const wchar_t* const folders[] = {
        L"Photos", L"2011", L"2012", L"05 Kyoto", L"\u5199\u771F", L"\u65C5\u884C 2011", L"Caf\u00E9 trip",
        L"RAW", L"export", L"Family", L"\u30A2\u30EB\u30D0\u30E0", L"Backup.old", L"Users", L"Documents",
    };
    static const wchar_t* const names[] = {
        L"IMG_", L"DSC", L"P10", L"\u5199\u771F_", L"scan ", L"na\u00EFve-", L"holiday.", L"_MG_",
    };
    static const wchar_t* const exts[] = {L".JPG", L".jpg", L".CR2", L".nef", L".tif", L".psd", L".qvi", L".dng"};
    std::mt19937 rng(11);
    std::vector<std::wstring> paths;
    paths.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::wstring p;
        const int depth = 1 + static_cast<int>(rng() % 4);
        for (int d = 0; d < depth; ++d) {
            p += folders[rng() % (sizeof(folders) / sizeof(folders[0]))];
            p += (rng() % 8 == 0) ? L'/' : L'\\';
        }
        p += names[rng() % (sizeof(names) / sizeof(names[0]))];
        p += std::to_wstring(rng() % 10000);
        p += exts[rng() % (sizeof(exts) / sizeof(exts[0]))];
        paths.push_back(p);
    }
    return paths;
}

// Best times of ours and of the peer, measured in alternate rounds so that a busy spell of the
// machine falls on both alike.
template <class A, class B>
void Pair(int rounds, double& ours, double& peer, A a, B b) {
    ours = peer = 1e30;
    for (int r = 0; r < rounds; ++r) {
        ours = std::min(ours, BestSeconds(1, a));
        peer = std::min(peer, BestSeconds(1, b));
    }
}

void Row(const char* what, double ours, double peer, size_t n) {
    std::printf("%-44s ours %8.1f ns  peer %8.1f ns  time ratio %.2f\n", what, ours * 1e9 / double(n),
                peer * 1e9 / double(n), ours / peer);
}

}  // namespace

int main() {
    ZovYPathSpecDefaultCodePage = kZovZCodePageUtf8;  // as the program's start-up sets it
    const size_t n = 10000;
    const int rounds = 15;
    const std::vector<std::wstring> wide = MakePaths(n);
    std::vector<CStringW> framework;
    for (const std::wstring& w : wide)
        framework.emplace_back(w.c_str());
    double ours = 0, peer = 0;

    // Construct from UTF-16.
    std::vector<std::unique_ptr<ZovYPathSpecR>> objects(n);
    std::vector<fs::path> peers(n);
    Pair(
        rounds, ours, peer,
        [&] {
            for (size_t i = 0; i < n; ++i) {
                objects[i].reset(new ZovYPathSpecR);
                objects[i]->SetPath(framework[i]);
            }
        },
        [&] {
            for (size_t i = 0; i < n; ++i)
                peers[i] = fs::path(wide[i]);
        });
    const double setOurs = ours, setPeer = peer;

    // Render the Windows form: ours in UTF-8 and, for a Win32 call, in UTF-16; the peer's
    // preferred separators in its native UTF-16.
    auto renderPeer = [&] {
        size_t total = 0;
        for (size_t i = 0; i < n; ++i) {
            fs::path p(peers[i]);
            total += p.make_preferred().native().size();
        }
        g_sink = total;
    };
    Pair(
        rounds, ours, peer,
        [&] {
            size_t total = 0;
            for (size_t i = 0; i < n; ++i)
                total += size_t(objects[i]->GetPath(-1).GetLength());
            g_sink = total;
        },
        renderPeer);
    const double renderOurs = ours, renderPeerTime = peer;
    Pair(
        rounds, ours, peer,
        [&] {
            size_t total = 0;
            CStringW out;
            for (size_t i = 0; i < n; ++i)
                total += size_t(ZovYStringToCStringW(out, objects[i]->GetPath(-1), kZovZCodePageUtf8).GetLength());
            g_sink = total;
        },
        renderPeer);
    const double renderWideOurs = ours, renderWidePeer = peer;

    // Compare each path with an equal one made apart and with its neighbour.
    std::vector<std::unique_ptr<ZovYPathSpecR>> objectsAgain(n);
    std::vector<fs::path> peersAgain(n);
    for (size_t i = 0; i < n; ++i) {
        objectsAgain[i].reset(new ZovYPathSpecR);
        objectsAgain[i]->SetPath(framework[i]);
        peersAgain[i] = fs::path(wide[i]);
    }
    Pair(
        rounds, ours, peer,
        [&] {
            size_t equal = 0;
            for (size_t i = 0; i < n; ++i)
                equal += size_t(objects[i]->IsEqual(*objectsAgain[i])) +
                         size_t(objects[i]->IsEqual(*objectsAgain[(i + 1) % n]));
            g_sink = equal;
        },
        [&] {
            size_t equal = 0;
            for (size_t i = 0; i < n; ++i)
                equal += size_t(peers[i] == peersAgain[i]) + size_t(peers[i] == peersAgain[(i + 1) % n]);
            g_sink = equal;
        });
    const double compareOurs = ours, comparePeer = peer;

    // The three together, as a caller uses a path: make it, hand it to Windows, compare it.
    Pair(
        rounds, ours, peer,
        [&] {
            size_t total = 0;
            CStringW out;
            for (size_t i = 0; i < n; ++i) {
                ZovYPathSpecR p;
                p.SetPath(framework[i]);
                total += size_t(ZovYStringToCStringW(out, p.GetPath(-1), kZovZCodePageUtf8).GetLength());
                total += size_t(p.IsEqual(*objectsAgain[i]));
            }
            g_sink = total;
        },
        [&] {
            size_t total = 0;
            for (size_t i = 0; i < n; ++i) {
                fs::path p(wide[i]);
                total += p.make_preferred().native().size();
                total += size_t(p == peersAgain[i]);
            }
            g_sink = total;
        });

    std::printf("%zu relative paths, ns per path, best of %d alternate rounds\n", n, rounds);
    Row("set from UTF-16", setOurs, setPeer, n);
    Row("render Windows form (ours UTF-8)", renderOurs, renderPeerTime, n);
    Row("render Windows form (ours UTF-16)", renderWideOurs, renderWidePeer, n);
    Row("compare (equal and unequal)", compareOurs, comparePeer, n);
    Row("make, render in UTF-16, compare", ours, peer, n);
    return 0;
}
