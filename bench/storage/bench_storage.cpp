// Usage: bench_storage
// Sequential write and read of a 64 MB file in 4 KB and 1 MB blocks through the storage file,
// against plain fwrite / fread on the same file; cache lookups against an unordered_map with a
// list in order of use under one mutex. Every figure is a ratio measured in this run, ours / peer
// (below 1: ours is faster), each side the best of several rounds.
#include <windows.h>
#include "BenchClock.h"
#include <cstdio>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include "ZovZCacheMan.h"
#include "ZovZStorageFile.h"
#include "ZovZStringW.h"

namespace {
const long kFileBytes = 64L << 20;

std::wstring TempFile() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"purvane-bench-storage-" + std::to_wstring(::GetCurrentProcessId()) + L".bin";
}

bool g_failed = false;

void StorageWrite(const ZovZString& path, std::vector<char>& block) {
    ZovZStorageFile f(path);
    if (f.CreateOrOpen(ZOVZ_FILE_WRITE) != 0) {
        g_failed = true;
        return;
    }
    for (long done = 0; done < kFileBytes; done += static_cast<long>(block.size())) {
        long n = static_cast<long>(block.size());
        if (f.Write(block.data(), &n) != 0)
            g_failed = true;
    }
}

void StorageRead(const ZovZString& path, std::vector<char>& block) {
    ZovZStorageFile f(path);
    if (f.Open(ZOVZ_FILE_READ) != 0) {
        g_failed = true;
        return;
    }
    for (long done = 0; done < kFileBytes; done += static_cast<long>(block.size())) {
        long n = static_cast<long>(block.size());
        if (f.Read(block.data(), &n) != 0)
            g_failed = true;
    }
}

void PlainWrite(const std::wstring& path, std::vector<char>& block) {
    FILE* f = ::_wfopen(path.c_str(), L"wb");
    if (f == nullptr) {
        g_failed = true;
        return;
    }
    for (long done = 0; done < kFileBytes; done += static_cast<long>(block.size()))
        if (std::fwrite(block.data(), 1, block.size(), f) != block.size())
            g_failed = true;
    std::fclose(f);
}

void PlainRead(const std::wstring& path, std::vector<char>& block) {
    FILE* f = ::_wfopen(path.c_str(), L"rb");
    if (f == nullptr) {
        g_failed = true;
        return;
    }
    for (long done = 0; done < kFileBytes; done += static_cast<long>(block.size()))
        if (std::fread(block.data(), 1, block.size(), f) != block.size())
            g_failed = true;
    std::fclose(f);
}

void BenchFiles() {
    const std::wstring path = TempFile();
    ZovZString marked;
    ZovZMakeMarkedString(&marked, path.c_str());
    std::printf("64 MB sequential, ms (best of 6), ours / plain stdio:\n");
    std::printf("| case | ZovZStorageFile | fwrite/fread | ratio |\n|---|---|---|---|\n");
    for (size_t blockBytes : {size_t(4096), size_t(1) << 20}) {
        std::vector<char> block(blockBytes, 'x');
        const char* blockName = blockBytes == 4096 ? "4 KB" : "1 MB";
        // Interleaved rounds: both sides see the same state of the machine and its cache.
        double oursW = 1e30, plainW = 1e30, oursR = 1e30, plainR = 1e30;
        // Each side goes first in every other round, so that neither always follows the other's
        // deletion or reading.
        for (int round = 0; round < 6; ++round) {
            for (int side = 0; side < 2; ++side) {
                ::_wremove(path.c_str());
                if ((side + round) % 2 == 0)
                    oursW = std::min(oursW, BestSeconds(1, [&] { StorageWrite(marked, block); }));
                else
                    plainW = std::min(plainW, BestSeconds(1, [&] { PlainWrite(path, block); }));
            }
            for (int side = 0; side < 2; ++side) {
                if ((side + round) % 2 == 0)
                    oursR = std::min(oursR, BestSeconds(1, [&] { StorageRead(marked, block); }));
                else
                    plainR = std::min(plainR, BestSeconds(1, [&] { PlainRead(path, block); }));
            }
        }
        std::printf("| write, %s blocks | %.1f | %.1f | %.2f |\n", blockName, oursW * 1e3, plainW * 1e3, oursW / plainW);
        std::printf("| read, %s blocks | %.1f | %.1f | %.2f |\n", blockName, oursR * 1e3, plainR * 1e3, oursR / plainR);
    }
    ::_wremove(path.c_str());
}

// The peer: a map from key to a position in a list kept in order of use, under one mutex.
class PeerLru {
public:
    explicit PeerLru(size_t max) : maxCount(max) {}
    void Add(INT64U key, int value) {
        std::lock_guard<std::mutex> guard(lock);
        auto it = index.find(key);
        if (it != index.end()) {
            order.erase(it->second);
            index.erase(it);
        }
        order.emplace_front(key, value);
        index[key] = order.begin();
        while (order.size() > maxCount) {
            index.erase(order.back().first);
            order.pop_back();
        }
    }
    bool Find(INT64U key, int* value) {
        std::lock_guard<std::mutex> guard(lock);
        auto it = index.find(key);
        if (it == index.end())
            return false;
        order.splice(order.begin(), order, it->second);
        *value = it->second->second;
        return true;
    }

private:
    size_t maxCount;
    std::mutex lock;
    std::list<std::pair<INT64U, int>> order;
    std::unordered_map<INT64U, std::list<std::pair<INT64U, int>>::iterator> index;
};

class Payload : public ZovZObjContents {};

void BenchCache() {
    std::printf("\nCache lookups with touch, ns per lookup (best of 5), ours / map+list:\n");
    std::printf("| entries | ZovZCacheMan FindByKey | with the object shared out | map+list | ratios |\n|---|---|---|---|---|\n");
    for (int entries : {8, 64, 512}) {
        ZovZCacheMan<Payload> cache;
        PeerLru peer(static_cast<size_t>(entries));
        std::vector<ZovZCacheManKey> keys(static_cast<size_t>(entries));
        for (int i = 0; i < entries; ++i) {
            keys[i].AddU32(static_cast<INT32U>(i * 2654435761u));
            ZovZObjContainer c;
            c.SetContents(new Payload, sizeof(Payload));
            cache.Add(keys[i], c);
            peer.Add(keys[i].GetValue(), i);
        }
        const long iterations = 200000;
        long i = 0;
        // Keys in a fixed stride: each lookup finds its key somewhere in the order of use.
        const double ours = BestNs(5, iterations, [&] {
            cache.FindByKey(keys[(i += 7) % entries], nullptr, true, nullptr);
        });
        i = 0;
        const double oursShared = BestNs(5, iterations / 4, [&] {
            ZovZObjContainer out;
            cache.FindByKey(keys[(i += 7) % entries], &out, true, nullptr);
        });
        i = 0;
        int value = 0;
        const double theirs = BestNs(5, iterations, [&] { peer.Find(keys[(i += 7) % entries].GetValue(), &value); });
        std::printf("| %d | %.1f | %.1f | %.1f | %.2f, %.2f |\n", entries, ours, oursShared, theirs, ours / theirs,
                    oursShared / theirs);
    }
}
}  // namespace

int main() {
    BenchFiles();
    BenchCache();
    if (g_failed)
        std::printf("\nA transfer failed: the figures above do not count.\n");
    return g_failed ? 1 : 0;
}
