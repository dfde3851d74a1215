#include "ZovZDecolor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const INT32S kNoDistance = 0x7FFFFFFF;
// Mapping reads a run of candidates of up to this length straight through; a longer one it
// searches in the order of channel sums, which pays only when many candidates can be passed over.
const INT32S kLinearUpTo = 32;

inline INT32S Clamp(INT32S v, INT32S lo, INT32S hi) { return v < lo ? lo : (v > hi ? hi : v); }

// An argument of an exported member; wider than 32 bits only off Windows.
inline INT32S ToInt32(long v) {
    return static_cast<INT32S>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

inline INT32S Distance(INT32S r1, INT32S g1, INT32S b1, INT32S r2, INT32S g2, INT32S b2) {
    INT32S dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
    return (dr < 0 ? -dr : dr) + (dg < 0 ? -dg : dg) + (db < 0 ? -db : db);
}

inline INT32S Distance(const ZovZDecolorEntry& e, INT32S r, INT32S g, INT32S b) {
    return Distance(e.red, e.green, e.blue, r, g, b);
}

// A callback's stop value travels as a 16-bit status; one below the range must stay a failure.
inline INT16S AbortStatus(INT32S v) { return static_cast<INT16S>(v < SHRT_MIN ? SHRT_MIN : v); }

inline INT32S RowPercent(INT32S y, INT32S height) {
    return static_cast<INT32S>(static_cast<INT64S>(y) * 100 / height);
}

void BuildTables(double gamma, INT32S levels, INT32S* forward, INT32S* inverse) {
    // A gamma that is not positive has no curve (pow would give infinities); it acts as linear.
    if (!(gamma > 0.0))
        gamma = 1.0;
    const INT32S top = levels - 1;
    for (INT32S i = 0; i < 256; ++i) {
        INT32S v = static_cast<INT32S>(std::trunc(std::pow(i / 255.0, gamma) * top + 0.5));
        forward[i] = v > i ? v : i;
    }
    for (INT32S j = 0; j <= top; ++j) {
        INT32S v = static_cast<INT32S>(std::trunc(std::pow(static_cast<double>(j) / top, 1.0 / gamma) * 255.0 + 0.5));
        inverse[j] = v < j ? v : j;
    }
}

}  // namespace

// One record of the diffusion row buffer.
struct ZovZDecolor::Row {
    INT32S c[3];
    INT32S weight;
};

// GetNearest's search order flattened for one mapping pass, during which the palette and the
// chains stand still: for each cell, its own chain (when the cell has entries) and then the chains
// of its window, in the order GetNearest visits them, as one contiguous run; and the entries the
// full scan considers. Lookups then read arrays instead of following chains through 27 cells.
struct ZovZDecolor::NearTable {
    struct Cand {
        INT32S red, green, blue, index;
    };
    std::vector<Cand> cands;
    INT32S start[kCells + 1];
    INT32S own[kCells];
    std::vector<Cand> all;
    // The same runs, each sorted by the sum of the channels, with every candidate's place in its
    // run. A colour's distance is never below the difference of the sums, so a search outward
    // from the pixel's sum can stop where that difference passes the best distance found.
    struct Sorted {
        INT32S key, red, green, blue, index, pos;
    };
    std::vector<Sorted> sorted;
    // Each levels-space value's share of the cell index, per channel, so lookups need no division.
    INT16S cellShare[3][kMaxLevels];
};

// Every cell's chain as a block of slots sorted by the sum of the channels, kept in step with the
// palette while Scan changes it. A pixel merges only into an entry within the cell's threshold, and
// a colour's distance is never below the difference of the sums, so the search for that entry
// looks only at the slots whose sum lies within the threshold of the pixel's, instead of walking
// the whole chain (in a crowded cell over a hundred entries). Ties go to the earlier entry in chain
// order, which the rank gives: a higher rank is nearer the head.
struct ZovZDecolor::ScanIndex {
    struct Slot {
        INT32S key, red, green, blue, entry, rank;
        bool candidate;  // preset or adaptive
        bool adaptive;
        bool merged;
    };
    std::vector<Slot> slots;
    INT32S base[kCells];
    INT32S count[kCells];
    INT32S mergedCount[kCells];  // so a pixel that no entry takes in looks for a merged one only when there is one
    // A cell of few entries is walked like its chain: cheaper than a search there. The colours that
    // merging moves in such a cell are brought over only when the cell needs its slots.
    enum { kWalkUpTo = 16 };
    bool stale[kCells];
    INT32S nextRank[kCells];
    INT32S slotOf[kEntries];
    const ZovZDecolorEntry* palette;

    // False when the chains are not plain disjoint lists of entries in use (only a caller who
    // rewires entries between passes can make them so); such a pass walks the chains.
    bool Build(const ZovZDecolor& d) {
        palette = d.palette;
        bool seen[kEntries] = {};
        INT32S length[kCells];
        INT32S total = 0;
        for (INT32S c = 0; c < kCells; ++c) {
            INT32S n = 0;
            for (INT32S e = d.cells[c].head; e >= 0; e = palette[e].next, ++n) {
                if (e >= kEntries || seen[e] || palette[e].status == ZOVZ_DECOLOR_FREE)
                    return false;
                seen[e] = true;
            }
            length[c] = n;
            base[c] = total;
            total += n + std::max(0, d.cells[c].quota - d.cells[c].used);
        }
        slots.resize(static_cast<size_t>(total));
        std::fill(slotOf, slotOf + kEntries, -1);
        for (INT32S c = 0; c < kCells; ++c) {
            count[c] = 0;
            mergedCount[c] = 0;
            stale[c] = false;
            nextRank[c] = length[c];
            for (INT32S e = d.cells[c].head, rank = length[c] - 1; e >= 0; e = palette[e].next, --rank) {
                const INT32S s = base[c] + count[c]++;
                slots[s].entry = e;
                slots[s].rank = rank;
                slots[s].merged = false;
                Refresh(c, s);
            }
            Sort(c);
        }
        return true;
    }
    void Refresh(INT32S c, INT32S s) {
        Slot& t = slots[s];
        const ZovZDecolorEntry& p = palette[t.entry];
        t.red = p.red;
        t.green = p.green;
        t.blue = p.blue;
        t.key = p.red + p.green + p.blue;
        t.adaptive = p.status == ZOVZ_DECOLOR_ADAPTIVE;
        t.candidate = t.adaptive || p.status == ZOVZ_DECOLOR_PRESET;
        const bool merged = p.status == ZOVZ_DECOLOR_MERGED;
        mergedCount[c] += static_cast<INT32S>(merged) - static_cast<INT32S>(t.merged);
        t.merged = merged;
    }
    // Moves slot s to its place after its key changed.
    void Reorder(INT32S c, INT32S s) {
        const INT32S first = base[c], last = base[c] + count[c] - 1;
        while (s > first && slots[s - 1].key > slots[s].key) {
            std::swap(slots[s - 1], slots[s]);
            slotOf[slots[s].entry] = s;
            --s;
        }
        while (s < last && slots[s + 1].key < slots[s].key) {
            std::swap(slots[s + 1], slots[s]);
            slotOf[slots[s].entry] = s;
            ++s;
        }
        slotOf[slots[s].entry] = s;
    }
    bool Walked(INT32S c) const { return count[c] <= kWalkUpTo; }
    void Clean(INT32S c) {
        if (!stale[c])
            return;
        stale[c] = false;
        const INT32S first = base[c], end = base[c] + count[c];
        for (INT32S s = first; s < end; ++s)
            Refresh(c, s);
        for (INT32S s = first + 1; s < end; ++s) {
            const Slot t = slots[s];
            INT32S i = s;
            for (; i > first && slots[i - 1].key > t.key; --i)
                slots[i] = slots[i - 1];
            slots[i] = t;
        }
        for (INT32S s = first; s < end; ++s)
            slotOf[slots[s].entry] = s;
    }
    // Entry e of cell c changed.
    void Update(INT32S c, INT32S e) {
        if (stale[c]) {
            Clean(c);
            return;
        }
        const INT32S s = slotOf[e];
        Refresh(c, s);
        Reorder(c, s);
    }
    // Only the colour of entry e of cell c changed.
    void Moved(INT32S c, INT32S e) {
        if (Walked(c))
            stale[c] = true;
        else
            Update(c, e);
    }
    // Entry e was linked at the head of cell c's chain.
    void Add(INT32S c, INT32S e) {
        Clean(c);
        const INT32S s = base[c] + count[c]++;
        slots[s].entry = e;
        slots[s].rank = nextRank[c]++;
        slots[s].merged = false;
        Refresh(c, s);
        Reorder(c, s);
    }
    void Sort(INT32S c) {
        std::sort(slots.begin() + base[c], slots.begin() + base[c] + count[c],
                  [](const Slot& a, const Slot& b) { return a.key < b.key; });
        for (INT32S s = base[c]; s < base[c] + count[c]; ++s)
            slotOf[slots[s].entry] = s;
    }
    // LeastPairDistance over the cell's slots, which are in order already and lie together; the
    // marks go to chain positions.
    INT32S LeastPair(INT32S c, bool* reaches) const {
        const Slot* v = slots.data() + base[c];
        const INT32S n = count[c];
        INT32S least = kNoDistance;
        for (INT32S s = 0; s + 1 < n; ++s)
            if (v[s].adaptive || v[s + 1].adaptive)
                least = std::min(least, Distance(v[s].red, v[s].green, v[s].blue, v[s + 1].red, v[s + 1].green,
                                                 v[s + 1].blue));
        std::fill(reaches, reaches + n, false);
        for (INT32S s = 0; s < n; ++s) {
            const Slot& a = v[s];
            for (INT32S t = s + 1; t < n && v[t].key - a.key <= least; ++t) {
                const Slot& b = v[t];
                if (!a.adaptive && !b.adaptive)
                    continue;
                const INT32S d = Distance(a.red, a.green, a.blue, b.red, b.green, b.blue);
                if (d < least) {
                    least = d;
                    std::fill(reaches, reaches + n, false);
                }
                // The earlier in chain order (the higher rank) takes in the later when that one is adaptive.
                if (d == least) {
                    const Slot& first = a.rank > b.rank ? a : b;
                    const Slot& second = a.rank > b.rank ? b : a;
                    if (second.adaptive)
                        reaches[nextRank[c] - 1 - first.rank] = true;
                }
            }
        }
        return least;
    }
    // The last merged entry in chain order, or -1.
    INT32S LastMerged(INT32S c) const {
        if (mergedCount[c] == 0)
            return -1;
        INT32S last = -1, lastRank = 0;
        for (INT32S s = base[c]; s < base[c] + count[c]; ++s)
            if (slots[s].merged && (last < 0 || slots[s].rank < lastRank)) {
                last = slots[s].entry;
                lastRank = slots[s].rank;
            }
        return last;
    }
    // The entry of cell c that colour (R, G, B) merges into, or -1: the least distance up to
    // `limit` (the cell's threshold), the earliest in chain order on a tie.
    INT32S Find(INT32S c, INT32S R, INT32S G, INT32S B, INT32S limit, INT32S& bestDist) const {
        const Slot* first = slots.data() + base[c];
        const Slot* end = first + count[c];
        const INT32S key = R + G + B;
        const Slot* mid = std::lower_bound(first, end, key, [](const Slot& t, INT32S k) { return t.key < k; });
        INT32S best = -1, bestRank = 0;
        bestDist = limit;
        auto consider = [&](const Slot* t) {
            if (!t->candidate)
                return;
            const INT32S dist = Distance(t->red, t->green, t->blue, R, G, B);
            if (dist < bestDist || (dist == bestDist && (best < 0 || t->rank > bestRank))) {
                best = t->entry;
                bestDist = dist;
                bestRank = t->rank;
            }
        };
        for (const Slot* t = mid; t < end && t->key - key <= bestDist; ++t)
            consider(t);
        for (const Slot* t = mid; t > first && key - t[-1].key <= bestDist; --t)
            consider(t - 1);
        return best;
    }
};

ZovZDecolor::ZovZDecolor()
    : quotasDistributed(0), totalWeight(0), freeCount(0), transparentIndex(-1),
      levelsRed(kMaxLevels), levelsGreen(kMaxLevels), levelsBlue(kMaxLevels),
      quantisation(0), kernel(2), strength(90), threshold(0),
      reader(nullptr), writer(nullptr), progress(nullptr), progress2(nullptr) {
    // Everything a scan or a search may read before PreScan and Scan fill it is cleared here,
    // so an image without weighted pixels finds empty chains rather than stale memory.
    for (ZovZDecolorEntry& e : palette) {
        e.status = ZOVZ_DECOLOR_FREE;
        e.red = e.green = e.blue = 0;
        e.weight = 0;
        e.next = -1;
    }
    for (ZovZDecolorCell& c : cells) {
        c.weight = 0;
        c.quota = 0;
        c.used = 0;
        c.threshold = 0;
        c.head = -1;
    }
    SetGamma(1.5, 1.5, 1.5, kMaxLevels, kMaxLevels, kMaxLevels);
}

ZovZDecolor::~ZovZDecolor() {}

INT16S ZovZDecolor::SetGamma(double gammaRed, double gammaGreen, double gammaBlue,
                             long lr, long lg, long lb) {
    levelsRed = Clamp(ToInt32(lr), 256, kMaxLevels);
    levelsGreen = Clamp(ToInt32(lg), 256, kMaxLevels);
    levelsBlue = Clamp(ToInt32(lb), 256, kMaxLevels);
    BuildTables(gammaRed, levelsRed, forwardRed, inverseRed);
    BuildTables(gammaGreen, levelsGreen, forwardGreen, inverseGreen);
    BuildTables(gammaBlue, levelsBlue, forwardBlue, inverseBlue);
    return 0;
}

INT16S ZovZDecolor::SetParam(long s, long t, long q, long k) {
    strength = Clamp(ToInt32(s), 0, 100);
    threshold = Clamp(ToInt32(t), 0, 50);
    quantisation = (q < 0 || q > 3) ? 0 : static_cast<INT32S>(q);
    kernel = (k < 0 || k > 2) ? 2 : static_cast<INT32S>(k);
    return 0;
}

INT16S ZovZDecolor::SetFunc(ZovZDecolorReadFunc r, ZovZDecolorWriteFunc w, ZovZDecolorProgressFunc p) {
    reader = r;
    writer = w;
    progress = p;
    return 0;
}

INT16S ZovZDecolor::SetFunc2(ZovZDecolorReadFunc r, ZovZDecolorWriteFunc w, ZovZDecolorProgressFunc2 p) {
    reader = r;
    writer = w;
    progress2 = p;
    return 0;
}

INT16S ZovZDecolor::SetPalette(long index, ZovZPixel32* colour, INT8U status) {
    if (index < 0 || index >= kEntries)
        return ZOVZ_DECOLOR_ERR_INDEX;
    if (status != ZOVZ_DECOLOR_FREE && status != ZOVZ_DECOLOR_PRESET && status != ZOVZ_DECOLOR_RESERVED &&
        status != ZOVZ_DECOLOR_TRANSPARENT)
        return ZOVZ_DECOLOR_ERR_STATUS;
    ZovZDecolorEntry& e = palette[index];
    if (status == ZOVZ_DECOLOR_RESERVED || status == ZOVZ_DECOLOR_TRANSPARENT) {
        // Never matched, only handed back: kept as given, whatever the tables do to it.
        e.red = colour->red;
        e.green = colour->green;
        e.blue = colour->blue;
    } else {
        e.red = forwardRed[colour->red];
        e.green = forwardGreen[colour->green];
        e.blue = forwardBlue[colour->blue];
    }
    e.status = status;
    return 0;
}

INT16S ZovZDecolor::PreScan() {
    transparentIndex = -1;
    for (INT32S i = 0; i < kEntries; ++i) {
        if (palette[i].status == ZOVZ_DECOLOR_TRANSPARENT) {
            transparentIndex = i;
            break;
        }
    }
    for (ZovZDecolorCell& c : cells) {
        c.weight = 0;
        c.quota = 0;
        c.used = 0;
        c.threshold = threshold;
        c.head = -1;
    }
    return 0;
}

INT32S ZovZDecolor::CellOf(INT32S r, INT32S g, INT32S b) const {
    // A preset mapped under larger levels than the current ones would land past the last cell.
    INT32S cr = Clamp(r * 8 / levelsRed, 0, 7);
    INT32S cg = Clamp(g * 8 / levelsGreen, 0, 7);
    INT32S cb = Clamp(b * 8 / levelsBlue, 0, 7);
    return (cr * 8 + cg) * 8 + cb;
}

void ZovZDecolor::BuildByteCells(ByteCells& t) const {
    for (INT32S i = 0; i < 256; ++i) {
        t.red[i] = CellOf(forwardRed[i], 0, 0);
        t.green[i] = CellOf(0, forwardGreen[i], 0);
        t.blue[i] = CellOf(0, 0, forwardBlue[i]);
    }
}

INT32S ZovZDecolor::Progress(INT32S phase, INT32S percent) {
    if (progress) {
        progress(phase, percent);
        return 0;
    }
    if (progress2) {
        INT32S r = progress2(phase, percent);
        return r < 0 ? r : 0;
    }
    return 0;
}

INT16S ZovZDecolor::ScanHist(long wide, long high) {
    const INT32S width = ToInt32(wide), height = ToInt32(high);
    if (!reader)
        return ZOVZ_DECOLOR_ERR_NOFUNC;
    ByteCells byteCells;
    BuildByteCells(byteCells);
    INT32S a = Progress(0, 0);
    if (a < 0)
        return AbortStatus(a);
    for (INT32S y = 0; y < height; ++y) {
        for (INT32S x = 0; x < width; ++x) {
            INT32S r = 0, g = 0, b = 0;
            INT32S w = reader(x, y, &r, &g, &b);
            if (w < 0)
                return ZOVZ_DECOLOR_ERR_READ;
            if (w == ZOVZ_DECOLOR_WEIGHT_TRANSPARENT || w == 0)
                continue;
            ZovZDecolorCell& c = cells[byteCells.red[Clamp(r, 0, 255)] + byteCells.green[Clamp(g, 0, 255)] +
                                       byteCells.blue[Clamp(b, 0, 255)]];
            // Saturates: a wrapped sum would make a busy cell look empty.
            INT32U add = static_cast<INT32U>(w);
            c.weight = c.weight > UINT32_MAX - add ? UINT32_MAX : c.weight + add;
        }
        a = Progress(0, RowPercent(y, height));
        if (a < 0)
            return AbortStatus(a);
    }
    Progress(0, 100);
    return 0;
}

INT16S ZovZDecolor::Scan(long wide, long high) {
    const INT32S width = ToInt32(wide), height = ToInt32(high);
    if (!reader)
        return ZOVZ_DECOLOR_ERR_NOFUNC;
    if (!quotasDistributed)
        DistributeQuotas();
    INT32S a = Progress(1, 0);
    if (a < 0)
        return AbortStatus(a);
    ByteCells byteCells;
    BuildByteCells(byteCells);
    Repeat repeat = {0, 0, 0, -1};
    std::unique_ptr<ScanIndex> index(new ScanIndex);
    bool indexed = index->Build(*this);
    for (INT32S y = 0; y < height; ++y) {
        for (INT32S x = 0; x < width; ++x) {
            INT16S st = AddPixel(x, y, byteCells, repeat, indexed ? index.get() : nullptr);
            if (st)
                return st;
        }
        a = Progress(1, RowPercent(y, height));
        if (a < 0)
            return AbortStatus(a);
        // The callback may have changed the palette.
        repeat.entry = -1;
        if (progress || progress2)
            indexed = index->Build(*this);
    }
    Progress(1, 100);
    return 0;
}

void ZovZDecolor::DistributeQuotas() {
    totalWeight = 0;
    for (ZovZDecolorCell& c : cells) {
        if (c.weight != 0) {
            c.weight = static_cast<INT32U>(std::trunc(std::pow(static_cast<double>(c.weight), 0.7)));
            totalWeight += c.weight;
        }
    }
    freeCount = 0;
    for (ZovZDecolorEntry& e : palette) {
        if (e.status == ZOVZ_DECOLOR_FREE)
            ++freeCount;
        e.weight = 0;
    }
    INT32U sum = 0;
    for (ZovZDecolorCell& c : cells) {
        c.quota = totalWeight ? static_cast<INT32S>(c.weight * static_cast<INT32U>(freeCount) / totalWeight) : 0;
        sum += static_cast<INT32U>(c.quota);
    }
    for (INT32S i = 0; i < kEntries; ++i) {
        ZovZDecolorEntry& e = palette[i];
        if (e.status == ZOVZ_DECOLOR_PRESET) {
            ZovZDecolorCell& c = cells[CellOf(e.red, e.green, e.blue)];
            e.next = c.head;
            c.head = i;
            ++c.quota;
            ++c.used;
        } else if (e.status != ZOVZ_DECOLOR_FREE && e.status != ZOVZ_DECOLOR_RESERVED &&
                   e.status != ZOVZ_DECOLOR_TRANSPARENT) {
            // Reserved entries hold 8-bit colours (see SetPalette).
            e.red = inverseRed[Clamp(e.red, 0, kMaxLevels - 1)] & 0xFF;
            e.green = inverseGreen[Clamp(e.green, 0, kMaxLevels - 1)] & 0xFF;
            e.blue = inverseBlue[Clamp(e.blue, 0, kMaxLevels - 1)] & 0xFF;
            e.status = ZOVZ_DECOLOR_RESERVED;
        }
    }

    // Cells that got too little share the remaining entries, heaviest first.
    const INT32U want = static_cast<INT32U>(freeCount);
    INT32S list[kCells];
    auto giveOne = [&](bool onlyEmpty) {
        INT32S n = 0;
        for (INT32S c = 0; c < kCells; ++c)
            if (cells[c].weight != 0 && (!onlyEmpty || cells[c].quota == 0))
                list[n++] = c;
        for (INT32S i = 0; i < n; ++i) {
            for (INT32S j = i + 1; j < n; ++j) {
                if (cells[list[i]].weight < cells[list[j]].weight) {
                    INT32S t = list[i];
                    list[i] = list[j];
                    list[j] = t;
                }
            }
            if (sum >= want)
                break;
            ++cells[list[i]].quota;
            ++sum;
        }
    };
    if (sum < want)
        giveOne(true);
    if (sum < want)
        giveOne(false);
    quotasDistributed = 1;
}

void ZovZDecolor::MergeInto(INT32S e, INT32S r, INT32S g, INT32S b, INT32S w) {
    ZovZDecolorEntry& p = palette[e];
    // Saturates: the weight divides the average and must never wrap to 0 or below.
    INT64S s64 = static_cast<INT64S>(p.weight) + w;
    INT32S s = s64 > INT32_MAX ? INT32_MAX : static_cast<INT32S>(s64);
    if (s > 0 && s <= ZOVZ_DECOLOR_MERGE_FREEZE) {
        p.red = (p.weight * p.red + s / 2 + w * r) / s;
        p.green = (p.weight * p.green + s / 2 + w * g) / s;
        p.blue = (p.weight * p.blue + s / 2 + w * b) / s;
    }
    p.weight = s;
}

// A cell's chain copied into arrays, in chain order, with an order by the sum of the channels.
// Distance is never below the difference of the sums, so the least pair distance needs to look
// only at near neighbours in that order, where a full cell would cost a comparison per pair.
struct ZovZDecolor::ChainView {
    ChainView(const ZovZDecolorEntry* palette, INT32S head) : n(0), least(0) {
        for (INT32S e = head; e >= 0 && n < 256; e = palette[e].next) {
            const ZovZDecolorEntry& p = palette[e];
            index[n] = e;
            red[n] = p.red;
            green[n] = p.green;
            blue[n] = p.blue;
            adaptive[n] = p.status == ZOVZ_DECOLOR_ADAPTIVE;
            key[n] = p.red + p.green + p.blue;
            order[n] = n;
            ++n;
        }
        std::sort(order, order + n, [this](INT32S a, INT32S b) { return key[a] < key[b]; });
    }
    // The same from Scan's index of the cell, which has the order by key already.
    ChainView(const ZovZDecolorEntry* palette, const ScanIndex& sorted, INT32S cell) : n(sorted.count[cell]), least(0) {
        const ScanIndex::Slot* slots = sorted.slots.data() + sorted.base[cell];
        for (INT32S k = 0; k < n; ++k) {
            // The head has the highest rank.
            const INT32S at = sorted.nextRank[cell] - 1 - slots[k].rank;
            const ZovZDecolorEntry& p = palette[slots[k].entry];
            index[at] = slots[k].entry;
            red[at] = p.red;
            green[at] = p.green;
            blue[at] = p.blue;
            adaptive[at] = p.status == ZOVZ_DECOLOR_ADAPTIVE;
            key[at] = p.red + p.green + p.blue;
            order[k] = at;
        }
    }
    INT32S Dist(INT32S i, INT32S j) const { return Distance(red[i], green[i], blue[i], red[j], green[j], blue[j]); }

    INT32S n;
    INT32S index[256];
    INT32S order[256];  // positions sorted by key
    INT32S key[256];    // red + green + blue: two colours' distance is never below their keys' difference
    INT32S red[256], green[256], blue[256];
    bool adaptive[256];
    bool reaches[256];  // set by LeastPairDistance
    INT32S least;       // likewise
};

INT32S ZovZDecolor::LeastPairDistance(ChainView& v) {
    // The least over all pairs does not depend on the order they are met in. On the way, the
    // entries that have a later adaptive entry at exactly the least distance are marked: they are
    // the only ones that merging at that distance can start from.
    // Neighbours in the order give a first bound, so the first entries do not compare with all.
    INT32S least = kNoDistance;
    for (INT32S s = 0; s + 1 < v.n; ++s) {
        const INT32S i = v.order[s], j = v.order[s + 1];
        if (v.adaptive[i] || v.adaptive[j])
            least = std::min(least, v.Dist(i, j));
    }
    std::fill(v.reaches, v.reaches + v.n, false);
    for (INT32S s = 0; s < v.n; ++s) {
        const INT32S i = v.order[s];
        for (INT32S t = s + 1; t < v.n; ++t) {
            const INT32S j = v.order[t];
            if (v.key[j] - v.key[i] > least)
                break;
            if (!v.adaptive[i] && !v.adaptive[j])
                continue;
            const INT32S d = v.Dist(i, j);
            if (d < least) {
                least = d;
                std::fill(v.reaches, v.reaches + v.n, false);
            }
            if (d == least) {
                // The pair in chain order: the earlier takes in the later when that one is adaptive.
                const INT32S first = i < j ? i : j, second = i < j ? j : i;
                if (v.adaptive[second])
                    v.reaches[first] = true;
            }
        }
    }
    return least;
}

INT32S ZovZDecolor::MergeNearPairs(const ChainView& v) {
    INT32S last = -1;
    bool adaptive[256];
    std::copy(v.adaptive, v.adaptive + v.n, adaptive);
    for (INT32S i = 0; i < v.n; ++i) {
        // Until entry i takes something in, its colour and those of the entries after it are the
        // ones in the view, and entries only stop being adaptive; so an entry that had no later
        // adaptive entry within the least distance at the start has none now.
        if (!v.reaches[i])
            continue;
        // Entry i's colour moves as it takes entries in: it is followed in the palette.
        const ZovZDecolorEntry& ea = palette[v.index[i]];
        for (INT32S j = i + 1; j < v.n; ++j) {
            if (!adaptive[j] || Distance(ea, v.red[j], v.green[j], v.blue[j]) > v.least)
                continue;
            ZovZDecolorEntry& eb = palette[v.index[j]];
            MergeInto(v.index[i], eb.red, eb.green, eb.blue, eb.weight);
            eb.status = ZOVZ_DECOLOR_MERGED;
            adaptive[j] = false;
            last = v.index[j];
        }
    }
    return last;
}

INT16S ZovZDecolor::AddPixel(INT32S x, INT32S y, const ByteCells& byteCells, Repeat& repeat, ScanIndex* index) {
    INT32S r = 0, g = 0, b = 0;
    INT32S w = reader(x, y, &r, &g, &b);
    if (w == 0 || w == ZOVZ_DECOLOR_WEIGHT_TRANSPARENT)
        return 0;
    if (w < 0)
        return ZOVZ_DECOLOR_ERR_READ;
    r = Clamp(r, 0, 255);
    g = Clamp(g, 0, 255);
    b = Clamp(b, 0, 255);
    const INT32S R = forwardRed[r];
    const INT32S G = forwardGreen[g];
    const INT32S B = forwardBlue[b];
    // A pixel of the colour that the previous one merged into unchanged meets the same palette
    // (only that entry's weight differs, and weights do not take part in the choice).
    // (Merging a colour into an entry of the same colour leaves the colour, so the index stands.)
    if (repeat.entry >= 0 && R == repeat.red && G == repeat.green && B == repeat.blue) {
        MergeInto(repeat.entry, R, G, B, w);
        return 0;
    }
    repeat.entry = -1;
    const INT32S ci = byteCells.red[r] + byteCells.green[g] + byteCells.blue[b];
    ZovZDecolorCell& c = cells[ci];
    if (c.quota == 0)
        return 0;

    INT32S best = -1, bestDist = 0, lastMerged = -1;
    const bool search = index && !index->Walked(ci);
    if (search) {
        index->Clean(ci);
        best = index->Find(ci, R, G, B, c.threshold, bestDist);
        if (best < 0)
            lastMerged = index->LastMerged(ci);
    }
    for (INT32S e = search ? -1 : c.head; e >= 0; e = palette[e].next) {
        const ZovZDecolorEntry& p = palette[e];
        if (p.status == ZOVZ_DECOLOR_PRESET || p.status == ZOVZ_DECOLOR_ADAPTIVE) {
            INT32S d = Distance(p, R, G, B);
            if (d <= c.threshold && (best < 0 || d < bestDist)) {
                best = e;
                bestDist = d;
                if (d == 0)
                    break;  // nothing beats it, and a merged entry is not needed once it is found
            }
        } else if (p.status == ZOVZ_DECOLOR_MERGED) {
            lastMerged = e;
        }
    }
    if (best >= 0) {
        MergeInto(best, R, G, B, w);
        if (bestDist == 0)
            repeat = {R, G, B, best};
        else if (index)
            index->Moved(ci, best);
        return 0;
    }

    INT32S reuse = -1;
    if (c.used < c.quota) {
        INT32S f = 0;
        while (f < kEntries && palette[f].status != ZOVZ_DECOLOR_FREE)
            ++f;
        if (f == kEntries) {
            c.quota = c.used;
            return 0;
        }
        palette[f].next = c.head;
        c.head = f;
        ++c.used;
        reuse = f;
    } else if (lastMerged >= 0) {
        reuse = lastMerged;
    } else if (c.quota >= 2) {
        if (index)
            index->Clean(ci);
        ChainView view = index ? ChainView(palette, *index, ci) : ChainView(palette, c.head);
        c.threshold = view.least = index ? index->LeastPair(ci, view.reaches) : LeastPairDistance(view);
        reuse = MergeNearPairs(view);
        if (index) {
            // Only the entries that took others in moved, and only those taken in changed status.
            for (INT32S i = 0; i < view.n; ++i)
                if (view.reaches[i] || (view.adaptive[i] && palette[view.index[i]].status == ZOVZ_DECOLOR_MERGED))
                    index->Update(ci, view.index[i]);
        }
    } else {
        if (c.head >= 0) {
            MergeInto(c.head, R, G, B, w);
            if (index)
                index->Moved(ci, c.head);
        }
        return 0;
    }
    if (reuse >= 0) {
        ZovZDecolorEntry& p = palette[reuse];
        p.status = ZOVZ_DECOLOR_ADAPTIVE;
        p.red = R;
        p.green = G;
        p.blue = B;
        p.weight = w;
        if (index) {
            if (reuse == c.head && index->slotOf[reuse] < 0)
                index->Add(ci, reuse);
            else
                index->Update(ci, reuse);
        }
    }
    return 0;
}

long ZovZDecolor::GetPalette(ZovZPixel32* out) {
    for (INT32S i = 0; i < kEntries; ++i) {
        const ZovZDecolorEntry& e = palette[i];
        ZovZPixel32& o = out[i];
        switch (e.status) {
        case ZOVZ_DECOLOR_PRESET:
        case ZOVZ_DECOLOR_ADAPTIVE:
        case ZOVZ_DECOLOR_MERGED:
            o.red = static_cast<INT8U>(inverseRed[Clamp(e.red, 0, kMaxLevels - 1)]);
            o.green = static_cast<INT8U>(inverseGreen[Clamp(e.green, 0, kMaxLevels - 1)]);
            o.blue = static_cast<INT8U>(inverseBlue[Clamp(e.blue, 0, kMaxLevels - 1)]);
            break;
        case ZOVZ_DECOLOR_RESERVED:
        case ZOVZ_DECOLOR_TRANSPARENT:
            o.red = static_cast<INT8U>(e.red);
            o.green = static_cast<INT8U>(e.green);
            o.blue = static_cast<INT8U>(e.blue);
            break;
        default:
            o.red = o.green = o.blue = 0;
            break;
        }
        o.reserved = 0;
    }
    return kEntries;
}

namespace {

// The choice of GetNearest over candidates that the caller lists: `own` the own cell's chain,
// `window` the chains of the window in their order, `all` the entries of status 1 or 3 in index
// order. Each is called with a visitor taking (index, red, green, blue) and stops listing when the
// visitor returns true. Shared by GetNearest and by mapping, which lists from a flattened copy.
template <class Own, class Window, class All>
INT32S ChooseNearest(INT32S R, INT32S G, INT32S B, INT32S threshold, Own own, Window window, All all) {
    INT32S best = 0, bestDist = kNoDistance;
    bool done = false;
    own([&](INT32S e, INT32S r, INT32S g, INT32S b) {
        INT32S d = Distance(r, g, b, R, G, B);
        if (d < bestDist) {
            best = e;
            bestDist = d;
            done = d == 0;
        }
        return done;
    });
    if (done || bestDist <= threshold)
        return best;
    auto further = [&](INT32S e, INT32S r, INT32S g, INT32S b) {
        INT32S d = Distance(r, g, b, R, G, B);
        if (d < bestDist) {
            best = e;
            bestDist = d;
            done = d <= threshold;
        }
        return done;
    };
    window(further);
    if (done || bestDist < kNoDistance)
        return best;
    all(further);
    return best;
}

}  // namespace

template <class F>
void ZovZDecolor::ForWindow(INT32S own, F f) const {
    const INT32S cr = own / 64, cg = own / 8 % 8, cb = own % 8;
    const INT32S r0 = cr > 0 ? cr - 1 : 0, g0 = cg > 0 ? cg - 1 : 0, b0 = cb > 0 ? cb - 1 : 0;
    for (INT32S i = r0; i <= r0 + 2 && i <= 7; ++i)
        for (INT32S j = g0; j <= g0 + 2 && j <= 7; ++j)
            for (INT32S k = b0; k <= b0 + 2 && k <= 7; ++k)
                if ((i * 8 + j) * 8 + k != own)
                    f((i * 8 + j) * 8 + k);
}

INT32S ZovZDecolor::NearestCell(INT32S& R, INT32S& G, INT32S& B) const {
    R = Clamp(R, 0, levelsRed - 1);
    G = Clamp(G, 0, levelsGreen - 1);
    B = Clamp(B, 0, levelsBlue - 1);
    return (Clamp(R * 8 / levelsRed, 0, 7) * 8 + Clamp(G * 8 / levelsGreen, 0, 7)) * 8 + Clamp(B * 8 / levelsBlue, 0, 7);
}

long ZovZDecolor::GetNearest(long red, long green, long blue) {
    INT32S R = ToInt32(red), G = ToInt32(green), B = ToInt32(blue);
    const INT32S own = NearestCell(R, G, B);
    // Stops a chain walk, and the walks after it, once the visitor has its answer.
    auto chain = [this](INT32S cell, auto& visit) {
        for (INT32S e = cells[cell].head; e >= 0; e = palette[e].next)
            if (visit(e, palette[e].red, palette[e].green, palette[e].blue))
                return true;
        return false;
    };
    return ChooseNearest(
        R, G, B, threshold,
        [&](auto visit) {
            if (cells[own].used > 0)
                chain(own, visit);
        },
        [&](auto visit) {
            bool stop = false;
            ForWindow(own, [&](INT32S cell) { stop = stop || chain(cell, visit); });
        },
        [&](auto visit) {
            for (INT32S e = 0; e < kEntries; ++e) {
                const ZovZDecolorEntry& p = palette[e];
                if ((p.status == ZOVZ_DECOLOR_PRESET || p.status == ZOVZ_DECOLOR_ADAPTIVE) &&
                    visit(e, p.red, p.green, p.blue))
                    return;
            }
        });
}

void ZovZDecolor::BuildNearTable(NearTable& t) const {
    t.cands.clear();
    t.all.clear();
    auto pushChain = [&](INT32S cell) {
        for (INT32S e = cells[cell].head; e >= 0; e = palette[e].next)
            t.cands.push_back({palette[e].red, palette[e].green, palette[e].blue, e});
    };
    for (INT32S own = 0; own < kCells; ++own) {
        t.start[own] = static_cast<INT32S>(t.cands.size());
        if (cells[own].used > 0)
            pushChain(own);
        t.own[own] = static_cast<INT32S>(t.cands.size()) - t.start[own];
        ForWindow(own, pushChain);
    }
    t.start[kCells] = static_cast<INT32S>(t.cands.size());
    t.sorted.resize(t.cands.size());
    for (INT32S own = 0; own < kCells; ++own) {
        const INT32S from = t.start[own], to = t.start[own + 1];
        for (INT32S i = from; i < to; ++i) {
            const NearTable::Cand& c = t.cands[i];
            t.sorted[i] = {c.red + c.green + c.blue, c.red, c.green, c.blue, c.index, i - from};
        }
        std::sort(t.sorted.begin() + from, t.sorted.begin() + to,
                  [](const NearTable::Sorted& a, const NearTable::Sorted& b) { return a.key < b.key; });
    }
    for (INT32S v = 0; v < kMaxLevels; ++v) {
        t.cellShare[0][v] = static_cast<INT16S>(v < levelsRed ? CellOf(v, 0, 0) : 0);
        t.cellShare[1][v] = static_cast<INT16S>(v < levelsGreen ? CellOf(0, v, 0) : 0);
        t.cellShare[2][v] = static_cast<INT16S>(v < levelsBlue ? CellOf(0, 0, v) : 0);
    }
    for (INT32S e = 0; e < kEntries; ++e)
        if (palette[e].status == ZOVZ_DECOLOR_PRESET || palette[e].status == ZOVZ_DECOLOR_ADAPTIVE)
            t.all.push_back({palette[e].red, palette[e].green, palette[e].blue, e});
}

// With no threshold, the own cell's exact hit, the window's first exact hit and the best over both
// all come to the same: the least distance, the earliest in the run on a tie. So a long run is
// searched outward from the colour's channel sum; a short one is read straight through.
INT32S ZovZDecolor::NearestSorted(const NearTable& t, INT32S own, INT32S R, INT32S G, INT32S B) {
    typedef const NearTable::Sorted* Run;
    const Run first = t.sorted.data() + t.start[own];
    const Run end = t.sorted.data() + t.start[own + 1];
    const INT32S key = R + G + B;
    const Run mid = std::lower_bound(first, end, key,
                                     [](const NearTable::Sorted& c, INT32S k) { return c.key < k; });
    INT32S best = 0, bestDist = kNoDistance, bestPos = 0;
    auto consider = [&](Run c) {
        const INT32S d = Distance(c->red, c->green, c->blue, R, G, B);
        if (d < bestDist || (d == bestDist && c->pos < bestPos)) {
            best = c->index;
            bestDist = d;
            bestPos = c->pos;
        }
    };
    for (Run c = mid; c < end && c->key - key <= bestDist; ++c)
        consider(c);
    for (Run c = mid; c > first && key - c[-1].key <= bestDist; --c)
        consider(c - 1);
    return best;
}

INT32S ZovZDecolor::Nearest(const NearTable& t, INT32S red, INT32S green, INT32S blue) const {
    const INT32S R = Clamp(red, 0, levelsRed - 1);
    const INT32S G = Clamp(green, 0, levelsGreen - 1);
    const INT32S B = Clamp(blue, 0, levelsBlue - 1);
    const INT32S own = t.cellShare[0][R] + t.cellShare[1][G] + t.cellShare[2][B];
    if (threshold == 0 && t.start[own + 1] - t.start[own] > kLinearUpTo)
        return NearestSorted(t, own, R, G, B);
    typedef const NearTable::Cand* Run;
    auto list = [](Run from, Run to, auto& visit) {
        for (Run c = from; c < to; ++c)
            if (visit(c->index, c->red, c->green, c->blue))
                return;
    };
    Run first = t.cands.data() + t.start[own];
    Run ownEnd = first + t.own[own];
    Run end = t.cands.data() + t.start[own + 1];
    return ChooseNearest(
        R, G, B, threshold, [&](auto visit) { list(first, ownEnd, visit); },
        [&](auto visit) { list(ownEnd, end, visit); },
        [&](auto visit) { list(t.all.data(), t.all.data() + t.all.size(), visit); });
}

void ZovZDecolor::ErrorColour(INT32S index, INT32S& r, INT32S& g, INT32S& b) const {
    const ZovZDecolorEntry& e = palette[index];
    if (quantisation == 0) {
        r = e.red;
        g = e.green;
        b = e.blue;
        return;
    }
    static const INT32S masks[4][3] = {{0xFF, 0xFF, 0xFF}, {0xF8, 0xFC, 0xF8}, {0xF8, 0xF8, 0xF8}, {0xF0, 0xF0, 0xF0}};
    const INT32S* m = masks[quantisation];
    r = forwardRed[inverseRed[Clamp(e.red, 0, kMaxLevels - 1)] & m[0]];
    g = forwardGreen[inverseGreen[Clamp(e.green, 0, kMaxLevels - 1)] & m[1]];
    b = forwardBlue[inverseBlue[Clamp(e.blue, 0, kMaxLevels - 1)] & m[2]];
}

INT16S ZovZDecolor::Decolor(long width, long height) {
    if (!reader || !writer)
        return ZOVZ_DECOLOR_ERR_NOFUNC;
    const INT32S w = ToInt32(width), h = ToInt32(height);
    return strength == 0 ? DecolorPlain(w, h) : DecolorDiffuse(w, h);
}

INT16S ZovZDecolor::DecolorPlain(INT32S width, INT32S height) {
    std::unique_ptr<NearTable> table(new NearTable);
    BuildNearTable(*table);
    // The last colour looked up, after clamping; none before the first pixel.
    bool haveLast = false;
    INT32S lastR = 0, lastG = 0, lastB = 0, lastIndex = 0;
    INT32S a = Progress(2, 0);
    if (a < 0)
        return AbortStatus(a);
    for (INT32S y = 0; y < height; ++y) {
        for (INT32S x = 0; x < width; ++x) {
            INT32S r = 0, g = 0, b = 0;
            INT32S w = reader(x, y, &r, &g, &b);
            if (w < 0)
                return ZOVZ_DECOLOR_ERR_READ;
            INT32S index;
            if (w == ZOVZ_DECOLOR_WEIGHT_TRANSPARENT && transparentIndex >= 0) {
                index = transparentIndex;
            } else {
                // Runs of one colour are common; the palette does not change while mapping.
                r = Clamp(r, 0, 255);
                g = Clamp(g, 0, 255);
                b = Clamp(b, 0, 255);
                if (!haveLast || r != lastR || g != lastG || b != lastB) {
                    haveLast = true;
                    lastR = r;
                    lastG = g;
                    lastB = b;
                    lastIndex = Nearest(*table, forwardRed[r], forwardGreen[g], forwardBlue[b]);
                }
                index = lastIndex;
            }
            if (writer(x, y, index) != 0)
                return ZOVZ_DECOLOR_ERR_WRITE;
        }
        a = Progress(2, RowPercent(y, height));
        if (a < 0)
            return AbortStatus(a);
    }
    Progress(2, 100);
    return 0;
}

INT16S ZovZDecolor::DecolorDiffuse(INT32S width, INT32S height) {
    // A negative width is an empty row, not an impossible buffer size.
    const INT32S n = width > 0 ? width : 0;
    std::vector<Row> rows(static_cast<size_t>(n), Row{{0, 0, 0}, 0});
    std::unique_ptr<NearTable> table(new NearTable);
    BuildNearTable(*table);
    INT32S a = Progress(2, 0);
    if (a < 0)
        return AbortStatus(a);
    for (INT32S y = 0; y < height; ++y) {
        for (INT32S x = 0; x < n; ++x) {
            INT32S r = 0, g = 0, b = 0;
            INT32S w = reader(x, y, &r, &g, &b);
            Row& cur = rows[x];
            cur.weight = w;
            if (w < 0)
                return ZOVZ_DECOLOR_ERR_READ;
            if (w == ZOVZ_DECOLOR_WEIGHT_TRANSPARENT && transparentIndex >= 0)
                continue;
            cur.c[0] += forwardRed[Clamp(r, 0, 255)];
            cur.c[1] += forwardGreen[Clamp(g, 0, 255)];
            cur.c[2] += forwardBlue[Clamp(b, 0, 255)];
        }

        INT32S carried[3] = {0, 0, 0};
        for (INT32S x = 0; x < n; ++x) {
            Row& cur = rows[x];
            const bool transparent = cur.weight == ZOVZ_DECOLOR_WEIGHT_TRANSPARENT;
            const INT32S index = (transparent && transparentIndex >= 0)
                                     ? transparentIndex
                                     : Nearest(*table, cur.c[0], cur.c[1], cur.c[2]);
            if (writer(x, y, index) != 0)
                return ZOVZ_DECOLOR_ERR_WRITE;
            if (transparent) {
                // No error crosses a transparent pixel.
                cur.c[0] = cur.c[1] = cur.c[2] = 0;
                carried[0] = carried[1] = carried[2] = 0;
                continue;
            }
            INT32S err[3];
            ErrorColour(index, err[0], err[1], err[2]);
            bool any = false;
            for (int k = 0; k < 3; ++k) {
                INT32S e = cur.c[k] - err[k];
                if (e >= -threshold && e <= threshold)
                    e = 0;
                e = strength * e / 100;
                err[k] = e;
                any = any || e != 0 || carried[k] != 0;
            }
            if (!any) {
                cur.c[0] = cur.c[1] = cur.c[2] = 0;
                continue;
            }
            const bool hasNext = x + 1 < n;
            for (int k = 0; k < 3; ++k) {
                const INT32S e = err[k];
                switch (kernel) {
                case 0:
                    if (hasNext)
                        rows[x + 1].c[k] += e / 2;
                    cur.c[k] = e - e / 2;
                    break;
                case 1: {
                    const INT32S share = 10 * e / 27;
                    if (hasNext)
                        rows[x + 1].c[k] += share;
                    cur.c[k] = share + carried[k];
                    carried[k] = e - 2 * share;
                    break;
                }
                default: {
                    const INT32S share = 10 * e / 34;
                    if (hasNext)
                        rows[x + 1].c[k] += share;
                    cur.c[k] = share + carried[k];
                    if (x > 0)
                        rows[x - 1].c[k] += 7 * e / 34;
                    carried[k] = e - 27 * e / 34;
                    break;
                }
                }
            }
        }
        a = Progress(2, RowPercent(y, height));
        if (a < 0)
            return AbortStatus(a);
    }
    Progress(2, 100);
    return 0;
}
