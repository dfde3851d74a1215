// Times the folder walk and the tree deletion on a real tree of 10,000 files (100 folders of 100
// files, two levels deep) in the prefix's temporary folder, against std::filesystem on the same
// tree in the same run: ZovYEnumFiles into a path list against recursive_directory_iterator
// collecting the paths of the regular files, and ZovYDeleteFolderTree against remove_all, each
// deletion on a fresh copy of the tree. Figures are ratios ours / peer in time; timings are the
// best of several rounds, taken alternately.
#include <windows.h>
#include <objbase.h>
#include "BenchClock.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include "CString.h"
#include "ZovYFolderWalk.h"
#include "ZovYPathSpecBase.h"
#include "ZovZInterfaceRegistry.h"

namespace fs = std::filesystem;

namespace {

const int kTop = 10, kSub = 10, kFiles = 100;

std::wstring TempRoot() {
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, temp);
    return std::wstring(temp) + L"zovy_bench_walks";
}

bool MakeTree(const std::wstring& root) {
    if (!::CreateDirectoryW(root.c_str(), nullptr))
        return false;
    static const char kText[] = "0123456789abcdef";
    for (int t = 0; t < kTop; ++t) {
        const std::wstring top = root + L"\\Folder " + std::to_wstring(t);
        ::CreateDirectoryW(top.c_str(), nullptr);
        for (int s = 0; s < kSub; ++s) {
            const std::wstring sub = top + L"\\IMG " + std::to_wstring(s);
            ::CreateDirectoryW(sub.c_str(), nullptr);
            for (int f = 0; f < kFiles; ++f) {
                const std::wstring file = sub + L"\\IMG_" + std::to_wstring(f) + (f % 2 ? L".JPG" : L".txt");
                HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
                if (h == INVALID_HANDLE_VALUE)
                    return false;
                DWORD written = 0;
                ::WriteFile(h, kText, 16, &written, nullptr);
                ::CloseHandle(h);
            }
        }
    }
    return true;
}

ZovYPathSpecDirA DirOf(const std::wstring& path) {
    ZovYPathSpecDirA dir;
    dir.SetPath(CStringW(path.c_str()));
    return dir;
}

}  // namespace

int main() {
    ::CoInitialize(nullptr);
    ZovZInterfaceRegistry::Init();
    ZovYPathSpecDefaultCodePage = 65001;
    const std::wstring root = TempRoot();
    std::error_code ec;
    fs::remove_all(root, ec);
    if (!MakeTree(root)) {
        std::printf("cannot make the tree\n");
        return 1;
    }

    const int rounds = 5;
    double ours = 1e30, peer = 1e30;
    size_t ourCount = 0, peerCount = 0;
    for (int r = 0; r < rounds; ++r) {
        ours = std::min(ours, BestSeconds(1, [&] {
                            ZovZListTemplate<ZovYPathSpecA> files;
                            ZovYEnumFiles(files, DirOf(root), nullptr, 0, -1);
                            ourCount = static_cast<size_t>(files.GetCount());
                        }));
        peer = std::min(peer, BestSeconds(1, [&] {
                            std::vector<fs::path> files;
                            for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
                                if (e.is_regular_file())
                                    files.push_back(e.path());
                            peerCount = files.size();
                        }));
    }
    std::printf("walk   %zu files: ZovYEnumFiles %.1f ms, recursive_directory_iterator %.1f ms (%zu), ratio %.2f\n",
                ourCount, ours * 1e3, peer * 1e3, peerCount, ours / peer);

    // The shell walk of the same tree, every item taken into a path object (no peer: for scale).
    {
        const double shellStart = BenchNow();
        ZovZListTemplate<ZovYPathSpecA> scratch;
        ZovZListTemplate<ZovYPathSpecDirA> folders;
        const ZovYPathSpecFileKind ini(".ini");
        ZovYEnumShellItems(scratch, DirOf(root), &ini, 1, -1, &folders, nullptr, nullptr, 0);
        std::printf("shell  ZovYEnumShellItems, %d folders: %.1f ms\n", folders.GetCount(), (BenchNow() - shellStart) * 1e3);
    }

    fs::remove_all(root, ec);
    const int deleteRounds = 3;
    double ourDelete = 1e30, peerDelete = 1e30;
    for (int r = 0; r < deleteRounds; ++r) {
        if (!MakeTree(root))
            return 1;
        const double start = BenchNow();
        const INT16S removed = ZovYDeleteFolderTree(DirOf(root));
        ourDelete = std::min(ourDelete, BenchNow() - start);
        if (removed != 1 || ::GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES) {
            std::printf("the tree was not deleted\n");
            fs::remove_all(root, ec);
            return 1;
        }
        if (!MakeTree(root))
            return 1;
        const double peerStart = BenchNow();
        fs::remove_all(root, ec);
        peerDelete = std::min(peerDelete, BenchNow() - peerStart);
    }
    std::printf("delete %d files: ZovYDeleteFolderTree %.1f ms, remove_all %.1f ms, ratio %.2f\n", kTop * kSub * kFiles,
                ourDelete * 1e3, peerDelete * 1e3, ourDelete / peerDelete);
    fs::remove_all(root, ec);
    ::CoUninitialize();
    return 0;
}
