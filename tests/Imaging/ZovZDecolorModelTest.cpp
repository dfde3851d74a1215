// The engine against a plain model of the colour reduction written here: chains walked one entry
// at a time, every search linear, nothing cached or sorted. The engine's faster paths (its sorted
// chain index, its repeated-colour shortcut, its flattened search order) must give exactly the
// model's palette, cells and indices.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include "DecolorTestImage.h"
#include "ZovZDecolor.h"

namespace {

const INT32S kTransparent = ZOVZ_DECOLOR_WEIGHT_TRANSPARENT;

INT32S Clamp(INT32S v, INT32S lo, INT32S hi) { return v < lo ? lo : (v > hi ? hi : v); }

class Model {
public:
    struct Entry {
        INT32S status = ZOVZ_DECOLOR_FREE, red = 0, green = 0, blue = 0, weight = 0, next = -1;
    };
    struct Cell {
        INT32U weight = 0;
        INT32S quota = 0, used = 0, threshold = 0, head = -1;
    };

    Entry palette[256];
    Cell cells[512];
    INT32S forward[3][256];
    INT32S inverse[3][4096];
    INT32S levels[3];
    INT32S strength = 90, threshold = 0, quantisation = 0, kernel = 2;
    INT32S transparentIndex = -1;
    bool distributed = false;

    Model(const double gamma[3], const INT32S lv[3]) {
        for (int c = 0; c < 3; ++c) {
            levels[c] = lv[c];
            const INT32S top = lv[c] - 1;
            for (INT32S i = 0; i < 256; ++i)
                forward[c][i] = std::max(static_cast<INT32S>(std::trunc(std::pow(i / 255.0, gamma[c]) * top + 0.5)), i);
            for (INT32S j = 0; j <= top; ++j)
                inverse[c][j] = std::min(
                    static_cast<INT32S>(std::trunc(std::pow(static_cast<double>(j) / top, 1.0 / gamma[c]) * 255.0 + 0.5)), j);
        }
    }

    void SetPreset(INT32S index, INT32S r, INT32S g, INT32S b, INT32S status) {
        palette[index].status = status;
        // Reserved and transparent entries are never matched; the engine keeps them unmapped.
        const bool mapped = status == ZOVZ_DECOLOR_PRESET || status == ZOVZ_DECOLOR_FREE;
        palette[index].red = mapped ? forward[0][r] : r;
        palette[index].green = mapped ? forward[1][g] : g;
        palette[index].blue = mapped ? forward[2][b] : b;
    }

    void PreScan() {
        transparentIndex = -1;
        for (INT32S i = 255; i >= 0; --i)
            if (palette[i].status == ZOVZ_DECOLOR_TRANSPARENT)
                transparentIndex = i;
        for (Cell& c : cells)
            c = Cell{0, 0, 0, threshold, -1};
    }

    INT32S CellOf(INT32S r, INT32S g, INT32S b) const {
        return ((r * 8 / levels[0]) * 8 + g * 8 / levels[1]) * 8 + b * 8 / levels[2];
    }
    static INT32S Distance(INT32S r1, INT32S g1, INT32S b1, INT32S r2, INT32S g2, INT32S b2) {
        return std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2);
    }
    static INT32S Distance(const Entry& a, const Entry& b) {
        return Distance(a.red, a.green, a.blue, b.red, b.green, b.blue);
    }
    // A reader's channel values are taken as the nearest end of 0..255.
    void Levels(const TestPixel& p, INT32S& r, INT32S& g, INT32S& b) const {
        r = forward[0][Clamp(p.red, 0, 255)];
        g = forward[1][Clamp(p.green, 0, 255)];
        b = forward[2][Clamp(p.blue, 0, 255)];
    }

    void ScanHist(const TestImage& img) {
        for (const TestPixel& p : img.pixels) {
            if (p.weight == 0 || p.weight == kTransparent)
                continue;
            INT32S r, g, b;
            Levels(p, r, g, b);
            cells[CellOf(r, g, b)].weight += static_cast<INT32U>(p.weight);
        }
    }

    void Scan(const TestImage& img) {
        if (!distributed)
            DistributeQuotas();
        for (const TestPixel& p : img.pixels)
            AddPixel(p);
    }

    void DistributeQuotas() {
        INT32U total = 0;
        for (Cell& c : cells)
            if (c.weight != 0) {
                c.weight = static_cast<INT32U>(std::trunc(std::pow(static_cast<double>(c.weight), 0.7)));
                total += c.weight;
            }
        INT32U freeCount = 0;
        for (Entry& e : palette) {
            freeCount += e.status == ZOVZ_DECOLOR_FREE;
            e.weight = 0;
        }
        INT32U sum = 0;
        for (Cell& c : cells) {
            c.quota = total ? static_cast<INT32S>(c.weight * freeCount / total) : 0;
            sum += static_cast<INT32U>(c.quota);
        }
        for (INT32S i = 0; i < 256; ++i) {
            Entry& e = palette[i];
            if (e.status == ZOVZ_DECOLOR_PRESET) {
                Cell& c = cells[CellOf(e.red, e.green, e.blue)];
                e.next = c.head;
                c.head = i;
                ++c.quota;
                ++c.used;
            }
        }
        for (bool onlyEmpty : {true, false}) {
            if (sum >= freeCount)
                break;
            std::vector<INT32S> list;
            for (INT32S c = 0; c < 512; ++c)
                if (cells[c].weight != 0 && (!onlyEmpty || cells[c].quota == 0))
                    list.push_back(c);
            for (size_t i = 0; i < list.size(); ++i) {
                for (size_t j = i + 1; j < list.size(); ++j)
                    if (cells[list[i]].weight < cells[list[j]].weight)
                        std::swap(list[i], list[j]);
                if (sum >= freeCount)
                    break;
                ++cells[list[i]].quota;
                ++sum;
            }
        }
        distributed = true;
    }

    void Merge(Entry& e, INT32S r, INT32S g, INT32S b, INT32S w) {
        const INT32S s = e.weight + w;
        if (s <= ZOVZ_DECOLOR_MERGE_FREEZE) {
            e.red = (e.weight * e.red + s / 2 + w * r) / s;
            e.green = (e.weight * e.green + s / 2 + w * g) / s;
            e.blue = (e.weight * e.blue + s / 2 + w * b) / s;
        }
        e.weight = s;
    }

    static bool Matchable(const Entry& e) {
        return e.status == ZOVZ_DECOLOR_PRESET || e.status == ZOVZ_DECOLOR_ADAPTIVE;
    }

    void AddPixel(const TestPixel& p) {
        const INT32S w = p.weight;
        if (w == 0 || w == kTransparent)
            return;
        INT32S r, g, b;
        Levels(p, r, g, b);
        Cell& c = cells[CellOf(r, g, b)];
        if (c.quota == 0)
            return;
        INT32S best = -1, bestDist = 0, lastMerged = -1;
        for (INT32S e = c.head; e >= 0; e = palette[e].next) {
            const INT32S d = Distance(palette[e].red, palette[e].green, palette[e].blue, r, g, b);
            if (Matchable(palette[e]) && d <= c.threshold && (best < 0 || d < bestDist)) {
                best = e;
                bestDist = d;
            }
            if (palette[e].status == ZOVZ_DECOLOR_MERGED)
                lastMerged = e;
        }
        const Entry fresh = {ZOVZ_DECOLOR_ADAPTIVE, r, g, b, w, -1};
        if (best >= 0) {
            Merge(palette[best], r, g, b, w);
        } else if (c.used < c.quota) {
            INT32S f = 0;
            while (f < 256 && palette[f].status != ZOVZ_DECOLOR_FREE)
                ++f;
            if (f == 256) {
                c.quota = c.used;
                return;
            }
            palette[f] = fresh;
            palette[f].next = c.head;
            c.head = f;
            ++c.used;
        } else if (lastMerged >= 0) {
            Reuse(lastMerged, fresh);
        } else if (c.quota >= 2) {
            c.threshold = LeastPairDistance(c);
            const INT32S last = MergeNearPairs(c);
            if (last >= 0)
                Reuse(last, fresh);
        } else if (c.head >= 0) {
            Merge(palette[c.head], r, g, b, w);
        }
    }

    void Reuse(INT32S e, const Entry& fresh) {
        const INT32S next = palette[e].next;
        palette[e] = fresh;
        palette[e].next = next;
    }

    INT32S LeastPairDistance(const Cell& c) const {
        INT32S least = INT_MAX;
        for (INT32S a = c.head; a >= 0; a = palette[a].next)
            for (INT32S b = palette[a].next; b >= 0; b = palette[b].next)
                if (palette[a].status == ZOVZ_DECOLOR_ADAPTIVE || palette[b].status == ZOVZ_DECOLOR_ADAPTIVE)
                    least = std::min(least, Distance(palette[a], palette[b]));
        return least;
    }

    INT32S MergeNearPairs(const Cell& c) {
        INT32S last = -1;
        for (INT32S a = c.head; a >= 0; a = palette[a].next)
            for (INT32S b = palette[a].next; b >= 0; b = palette[b].next) {
                Entry& eb = palette[b];
                if (eb.status == ZOVZ_DECOLOR_ADAPTIVE && Distance(palette[a], eb) <= c.threshold) {
                    Merge(palette[a], eb.red, eb.green, eb.blue, eb.weight);
                    eb.status = ZOVZ_DECOLOR_MERGED;
                    last = b;
                }
            }
        return last;
    }

    INT32S GetNearest(INT32S r, INT32S g, INT32S b) const {
        r = Clamp(r, 0, levels[0] - 1);
        g = Clamp(g, 0, levels[1] - 1);
        b = Clamp(b, 0, levels[2] - 1);
        const INT32S cr = r * 8 / levels[0], cg = g * 8 / levels[1], cb = b * 8 / levels[2];
        const INT32S own = (cr * 8 + cg) * 8 + cb;
        INT32S best = 0, bestDist = INT_MAX;
        if (cells[own].used > 0)
            for (INT32S e = cells[own].head; e >= 0; e = palette[e].next) {
                const INT32S d = Distance(palette[e].red, palette[e].green, palette[e].blue, r, g, b);
                if (d == 0)
                    return e;
                if (d < bestDist) {
                    best = e;
                    bestDist = d;
                }
            }
        if (bestDist <= threshold)
            return best;
        const INT32S r0 = std::max(cr - 1, 0), g0 = std::max(cg - 1, 0), b0 = std::max(cb - 1, 0);
        for (INT32S i = r0; i <= r0 + 2 && i <= 7; ++i)
            for (INT32S j = g0; j <= g0 + 2 && j <= 7; ++j)
                for (INT32S k = b0; k <= b0 + 2 && k <= 7; ++k) {
                    const INT32S cell = (i * 8 + j) * 8 + k;
                    if (cell == own)
                        continue;
                    for (INT32S e = cells[cell].head; e >= 0; e = palette[e].next) {
                        const INT32S d = Distance(palette[e].red, palette[e].green, palette[e].blue, r, g, b);
                        if (d < bestDist) {
                            best = e;
                            bestDist = d;
                            if (d <= threshold)
                                return e;
                        }
                    }
                }
        if (bestDist < INT_MAX)
            return best;
        for (INT32S e = 0; e < 256; ++e) {
            if (!Matchable(palette[e]))
                continue;
            const INT32S d = Distance(palette[e].red, palette[e].green, palette[e].blue, r, g, b);
            if (d < bestDist) {
                best = e;
                bestDist = d;
                if (d <= threshold)
                    return e;
            }
        }
        return best;
    }

    std::vector<INT32S> Decolor(const TestImage& img) const {
        return strength == 0 ? DecolorPlain(img) : DecolorDiffuse(img);
    }

    std::vector<INT32S> DecolorPlain(const TestImage& img) const {
        std::vector<INT32S> out;
        for (const TestPixel& p : img.pixels) {
            INT32S r, g, b;
            Levels(p, r, g, b);
            out.push_back(p.weight == kTransparent && transparentIndex >= 0 ? transparentIndex : GetNearest(r, g, b));
        }
        return out;
    }

    void ErrorColour(INT32S index, INT32S colour[3]) const {
        static const INT32S masks[4][3] = {{0, 0, 0}, {0xF8, 0xFC, 0xF8}, {0xF8, 0xF8, 0xF8}, {0xF0, 0xF0, 0xF0}};
        const INT32S c[3] = {palette[index].red, palette[index].green, palette[index].blue};
        for (int k = 0; k < 3; ++k)
            colour[k] = quantisation == 0 ? c[k] : forward[k][inverse[k][c[k]] & masks[quantisation][k]];
    }

    std::vector<INT32S> DecolorDiffuse(const TestImage& img) const {
        struct Record {
            INT32S c[3], weight;
        };
        const INT32S width = img.width;
        std::vector<Record> row(static_cast<size_t>(width), Record{{0, 0, 0}, 0});
        std::vector<INT32S> out;
        for (INT32S y = 0; y < img.height; ++y) {
            for (INT32S x = 0; x < width; ++x) {
                const TestPixel& p = img.pixels[static_cast<size_t>(y) * width + x];
                row[x].weight = p.weight;
                if (p.weight == kTransparent && transparentIndex >= 0)
                    continue;
                INT32S v[3];
                Levels(p, v[0], v[1], v[2]);
                for (int k = 0; k < 3; ++k)
                    row[x].c[k] += v[k];
            }
            INT32S carried[3] = {0, 0, 0};
            for (INT32S x = 0; x < width; ++x) {
                Record& cur = row[x];
                const bool transparent = cur.weight == kTransparent;
                const INT32S index = transparent && transparentIndex >= 0 ? transparentIndex
                                                                          : GetNearest(cur.c[0], cur.c[1], cur.c[2]);
                out.push_back(index);
                if (transparent) {
                    cur = Record{{0, 0, 0}, cur.weight};
                    carried[0] = carried[1] = carried[2] = 0;
                    continue;
                }
                INT32S e[3];
                ErrorColour(index, e);
                for (int k = 0; k < 3; ++k) {
                    e[k] = cur.c[k] - e[k];
                    if (-threshold <= e[k] && e[k] <= threshold)
                        e[k] = 0;
                    e[k] = strength * e[k] / 100;
                }
                if (e[0] == 0 && e[1] == 0 && e[2] == 0 && carried[0] == 0 && carried[1] == 0 && carried[2] == 0) {
                    cur.c[0] = cur.c[1] = cur.c[2] = 0;
                    continue;
                }
                for (int k = 0; k < 3; ++k) {
                    if (kernel == 2) {
                        if (x + 1 < width)
                            row[x + 1].c[k] += 10 * e[k] / 34;
                        cur.c[k] = 10 * e[k] / 34 + carried[k];
                        if (x > 0)
                            row[x - 1].c[k] += 7 * e[k] / 34;
                        carried[k] = e[k] - 27 * e[k] / 34;
                    } else if (kernel == 1) {
                        if (x + 1 < width)
                            row[x + 1].c[k] += 10 * e[k] / 27;
                        cur.c[k] = 10 * e[k] / 27 + carried[k];
                        carried[k] = e[k] - 2 * (10 * e[k] / 27);
                    } else {
                        if (x + 1 < width)
                            row[x + 1].c[k] += e[k] / 2;
                        cur.c[k] = e[k] - e[k] / 2;
                    }
                }
            }
        }
        return out;
    }
};

// Seeded pseudo-random numbers, the same on every platform.
struct Random {
    INT32U seed;
    INT32S Below(INT32S n) { return static_cast<INT32S>(((seed = seed * 1103515245u + 12345u) >> 16) % n); }
};

struct Preset {
    INT32S index, red, green, blue, status;
};

struct Scene {
    std::string name;
    double gamma[3];
    INT32S levels[3];
    TestImage image;
    std::vector<Preset> presets;
};

// One crowded cell (every channel below 32 at identity tables): chains far longer than the
// engine reads straight through, near pairs merged over and over, many equal distances. Colours
// come in runs, and a run is often followed by the same colour with only green changed.
Scene Crowded() {
    Scene s{"crowded", {1.0, 1.0, 1.0}, {256, 256, 256}, TestImage(64, 48), {}};
    Random rnd{777};
    TestPixel p = {0, 0, 0, 1};
    for (TestPixel& q : s.image.pixels) {
        const INT32S roll = rnd.Below(8);
        if (roll == 0)
            p.green = (p.green + 1 + rnd.Below(3)) % 32;
        else if (roll > 3)
            p = {rnd.Below(32), rnd.Below(32), rnd.Below(32), 1 + rnd.Below(3)};
        q = p;
    }
    s.presets = {{7, 8, 8, 8, ZOVZ_DECOLOR_PRESET}, {3, 24, 16, 4, ZOVZ_DECOLOR_PRESET}};
    return s;
}

// Colours over the whole cube under uneven curves and levels, weights from 0 to 60 and some
// transparent pixels: many cells of few entries, the shortfall passes, the window and full scan.
Scene Spread() {
    Scene s{"spread", {2.2, 1.5, 1.0}, {4096, 1024, 256}, TestImage(40, 30), {}};
    Random rnd{4242};
    for (TestPixel& q : s.image.pixels) {
        q = {rnd.Below(256), rnd.Below(256), rnd.Below(256), rnd.Below(61)};
        if (rnd.Below(40) == 0)
            q.weight = kTransparent;
    }
    s.presets = {{0, 255, 255, 255, ZOVZ_DECOLOR_PRESET}, {1, 0, 0, 0, ZOVZ_DECOLOR_PRESET},
                 {200, 10, 20, 30, ZOVZ_DECOLOR_TRANSPARENT}, {250, 5, 5, 5, ZOVZ_DECOLOR_RESERVED}};
    return s;
}

// A lattice of 72 colours, one to a cell, every one given 16 times with weight 1, into only 20
// free entries: cells of equal weight compete in the shortfall pass, and equal distances abound.
Scene Equal() {
    Scene s{"equal", {1.0, 1.0, 1.0}, {256, 256, 256}, TestImage(72, 16), {}};
    std::vector<TestPixel> lattice;
    for (INT32S r = 0; r < 256; r += 48)
        for (INT32S g = 0; g < 256; g += 64)
            for (INT32S b = 0; b < 256; b += 96)
                lattice.push_back({r, g, b, 1});
    for (size_t i = 0; i < s.image.pixels.size(); ++i)
        s.image.pixels[i] = lattice[i * 7 % lattice.size()];
    for (INT32S i = 20; i < 256; ++i)
        s.presets.push_back({i, 0, 0, 0, ZOVZ_DECOLOR_RESERVED});
    return s;
}

// Channel values outside 0..255, the first of them (-1, -1, -1), with white and black presets.
Scene OutOfRange() {
    Scene s{"out of range", {1.5, 1.5, 1.5}, {4096, 4096, 4096}, TestImage(16, 8), {}};
    Random rnd{5};
    for (TestPixel& q : s.image.pixels)
        q = {rnd.Below(400) - 70, rnd.Below(400) - 70, rnd.Below(400) - 70, 1 + rnd.Below(5)};
    s.image.pixels[0] = {-1, -1, -1, 1};
    s.presets = {{0, 255, 255, 255, ZOVZ_DECOLOR_PRESET}, {1, 0, 0, 0, ZOVZ_DECOLOR_PRESET}};
    return s;
}

void ExpectSamePalette(const ZovZDecolor& d, const Model& m) {
    for (INT32S i = 0; i < 256; ++i) {
        const ZovZDecolorEntry& e = d.palette[i];
        const Model::Entry& f = m.palette[i];
        ASSERT_TRUE(e.status == f.status && e.red == f.red && e.green == f.green && e.blue == f.blue &&
                    e.weight == f.weight && (e.status == ZOVZ_DECOLOR_FREE || e.next == f.next))
            << "entry " << i << ": engine status " << int(e.status) << " (" << e.red << ", " << e.green << ", "
            << e.blue << ") weight " << e.weight << " next " << e.next << "; model status " << f.status << " ("
            << f.red << ", " << f.green << ", " << f.blue << ") weight " << f.weight << " next " << f.next;
    }
    for (INT32S c = 0; c < 512; ++c) {
        const ZovZDecolorCell& e = d.cells[c];
        const Model::Cell& f = m.cells[c];
        ASSERT_TRUE(e.weight == f.weight && e.quota == f.quota && e.used == f.used && e.threshold == f.threshold &&
                    e.head == f.head)
            << "cell " << c << ": engine weight " << e.weight << " quota " << e.quota << " used " << e.used
            << " threshold " << e.threshold << " head " << e.head << "; model " << f.weight << " " << f.quota << " "
            << f.used << " " << f.threshold << " " << f.head;
    }
}

class DecolorModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_progress.clear();
        g_abortValue = 0;
    }
};

TEST_F(DecolorModelTest, EngineAgreesWithThePlainModel) {
    struct Mapping {
        INT32S strength, kernel, quantisation;
    };
    static const Mapping mappings[] = {{0, 2, 0},  {90, 0, 0},  {100, 0, 3}, {90, 1, 1},
                                       {75, 1, 0}, {90, 2, 0},  {100, 2, 2}, {60, 2, 3}};
    for (Scene& s : std::vector<Scene>{Crowded(), Spread(), Equal(), OutOfRange()}) {
        for (INT32S threshold : {0, 6}) {
            SCOPED_TRACE(s.name + ", threshold " + std::to_string(threshold));
            Model m(s.gamma, s.levels);
            ZovZDecolor d;
            d.SetGamma(s.gamma[0], s.gamma[1], s.gamma[2], s.levels[0], s.levels[1], s.levels[2]);
            for (INT32S i = 0; i < 256; ++i)
                ASSERT_TRUE(d.forwardRed[i] == m.forward[0][i] && d.forwardGreen[i] == m.forward[1][i] &&
                            d.forwardBlue[i] == m.forward[2][i]) << "forward " << i;
            d.SetParam(0, threshold, 0, 2);
            m.threshold = threshold;
            for (const Preset& p : s.presets) {
                ZovZPixel32 colour = {static_cast<INT8U>(p.blue), static_cast<INT8U>(p.green),
                                      static_cast<INT8U>(p.red), 0};
                ASSERT_EQ(0, d.SetPalette(p.index, &colour, static_cast<INT8U>(p.status)));
                m.SetPreset(p.index, p.red, p.green, p.blue, p.status);
            }
            // The image twice, as two images that one palette serves; with a threshold, a progress
            // callback as well, after which the engine rebuilds what it keeps between rows.
            TestImage& img = s.image;
            g_image = &img;
            d.SetFunc(TestRead, TestWrite, threshold ? TestProgress : nullptr);
            d.PreScan();
            m.PreScan();
            for (int pass = 0; pass < 2; ++pass) {
                ASSERT_EQ(0, d.ScanHist(img.width, img.height));
                m.ScanHist(img);
            }
            for (int pass = 0; pass < 2; ++pass) {
                ASSERT_EQ(0, d.Scan(img.width, img.height));
                m.Scan(img);
                ASSERT_NO_FATAL_FAILURE(ExpectSamePalette(d, m)) << "after scan " << pass + 1;
            }

            // Probes around and beyond the levels range.
            Random rnd{static_cast<INT32U>(threshold + 1)};
            for (int i = 0; i < 300; ++i) {
                const INT32S r = rnd.Below(4400) - 150, g = rnd.Below(4400) - 150, b = rnd.Below(4400) - 150;
                ASSERT_EQ(m.GetNearest(r, g, b), d.GetNearest(r, g, b)) << r << ", " << g << ", " << b;
            }

            for (const Mapping& mp : mappings) {
                SCOPED_TRACE("strength " + std::to_string(mp.strength) + ", kernel " + std::to_string(mp.kernel) +
                             ", quantisation " + std::to_string(mp.quantisation));
                d.SetParam(mp.strength, threshold, mp.quantisation, mp.kernel);
                m.strength = mp.strength;
                m.kernel = mp.kernel;
                m.quantisation = mp.quantisation;
                ASSERT_EQ(0, d.Decolor(img.width, img.height));
                const std::vector<INT32S> expected = m.Decolor(img);
                for (size_t i = 0; i < expected.size(); ++i)
                    ASSERT_EQ(expected[i], img.indices[i]) << "pixel " << i;
            }
        }
    }
}

}  // namespace
