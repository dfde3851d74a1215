// Colour reduction: builds a palette of at most 256 colours adapted to an image and maps every
// pixel to a palette index, plainly or with error diffusion. The image is never held: pixels are
// read and indices written through plain callbacks. Uses only the standard library, so the same
// source builds for Windows and natively.
#pragma once
#include "ZovZTypes.h"

// One palette colour as the caller sees it: blue, green, red, then a fourth byte.
struct ZovZPixel32 {
    INT8U blue;
    INT8U green;
    INT8U red;
    INT8U reserved;
};

// Callbacks. Every integer is 32-bit signed.
// Reader: stores the pixel's channels (0..255) and returns its weight: below 0 a failure,
// 0 not counted for the palette, 32767 transparent, anything else its importance.
typedef INT32S (*ZovZDecolorReadFunc)(INT32S x, INT32S y, INT32S* red, INT32S* green, INT32S* blue);
// Writer: stores the pixel's palette index; 0 is success.
typedef INT32S (*ZovZDecolorWriteFunc)(INT32S x, INT32S y, INT32S index);
typedef void (*ZovZDecolorProgressFunc)(INT32S phase, INT32S percent);
// A negative result stops the running operation with that status.
typedef INT32S (*ZovZDecolorProgressFunc2)(INT32S phase, INT32S percent);

enum {
    ZOVZ_DECOLOR_ERR_NOFUNC = -10801,
    ZOVZ_DECOLOR_ERR_READ = -10802,
    ZOVZ_DECOLOR_ERR_INDEX = -10803,
    ZOVZ_DECOLOR_ERR_STATUS = -10804,
    ZOVZ_DECOLOR_ERR_WRITE = -10805,
};

// Palette entry statuses.
enum {
    ZOVZ_DECOLOR_FREE = 0,
    ZOVZ_DECOLOR_PRESET = 1,
    ZOVZ_DECOLOR_RESERVED = 2,
    ZOVZ_DECOLOR_ADAPTIVE = 3,
    ZOVZ_DECOLOR_MERGED = 4,
    ZOVZ_DECOLOR_TRANSPARENT = 5,
};

// Weight the reader returns for a transparent pixel.
const INT32S ZOVZ_DECOLOR_WEIGHT_TRANSPARENT = 0x7FFF;
// A colour stops moving once its accumulated weight passes this.
const INT32S ZOVZ_DECOLOR_MERGE_FREEZE = 0xE000;

struct ZovZDecolorEntry {
    INT8U status;
    // Levels space for preset, adaptive and merged entries; reserved and transparent entries keep
    // the 8-bit colour they were given, since they are never matched and only read back.
    INT32S red;
    INT32S green;
    INT32S blue;
    INT32S weight;  // accumulated pixel weight, saturating
    INT32S next;    // next entry of the same cell, -1 at the end
};

struct ZovZDecolorCell {
    INT32U weight;     // histogram sum (saturating), compressed by the first Scan
    INT32S quota;      // entries the cell may hold
    INT32S used;       // entries linked into the cell
    INT32S threshold;  // distance within which a pixel merges into an entry
    INT32S head;       // first entry of the chain, -1 when empty
};

class ZovZDecolor {
public:
    ZovZDecolor();
    ~ZovZDecolor();

    // The exported members take and give `long`, so that their exported names are fixed; it is
    // 32-bit on Windows, and values beyond 32 bits elsewhere are clamped like any out-of-range one.
    INT16S SetGamma(double gammaRed, double gammaGreen, double gammaBlue,
                    long levelsRed, long levelsGreen, long levelsBlue);
    INT16S SetParam(long strength, long threshold, long quantisation, long kernel);
    INT16S SetFunc(ZovZDecolorReadFunc reader, ZovZDecolorWriteFunc writer, ZovZDecolorProgressFunc progress);
    INT16S SetFunc2(ZovZDecolorReadFunc reader, ZovZDecolorWriteFunc writer, ZovZDecolorProgressFunc2 progress);
    INT16S SetPalette(long index, ZovZPixel32* colour, INT8U status);
    INT16S PreScan();
    INT16S ScanHist(long width, long height);
    INT16S Scan(long width, long height);
    long GetPalette(ZovZPixel32* out);
    long GetNearest(long red, long green, long blue);
    INT16S Decolor(long width, long height);

    enum { kEntries = 256, kCells = 512, kMaxLevels = 4096 };

    INT32S quotasDistributed;
    INT32U totalWeight;
    INT32S freeCount;
    INT32S transparentIndex;
    ZovZDecolorEntry palette[kEntries];
    ZovZDecolorCell cells[kCells];
    INT32S forwardRed[256];
    INT32S forwardGreen[256];
    INT32S forwardBlue[256];
    INT32S inverseRed[kMaxLevels];
    INT32S inverseGreen[kMaxLevels];
    INT32S inverseBlue[kMaxLevels];
    INT32S levelsRed;
    INT32S levelsGreen;
    INT32S levelsBlue;
    INT32S quantisation;
    INT32S kernel;
    INT32S strength;
    INT32S threshold;
    ZovZDecolorReadFunc reader;
    ZovZDecolorWriteFunc writer;
    ZovZDecolorProgressFunc progress;
    ZovZDecolorProgressFunc2 progress2;

private:
    struct Row;
    struct NearTable;
    INT32S CellOf(INT32S r, INT32S g, INT32S b) const;
    INT32S Progress(INT32S phase, INT32S percent);
    void MergeInto(INT32S e, INT32S r, INT32S g, INT32S b, INT32S w);
    void DistributeQuotas();
    // The entry that the previous pixel merged into at distance 0, and that pixel's colour.
    struct Repeat {
        INT32S red, green, blue, entry;
    };
    // Each 8-bit channel value's share of the cell index through the current forward tables, built
    // once per pass so that the pixel loops need no division.
    struct ByteCells {
        INT32S red[256], green[256], blue[256];
    };
    void BuildByteCells(ByteCells& t) const;
    struct ScanIndex;
    // `index` may be null: the chains alone are walked then.
    INT16S AddPixel(INT32S x, INT32S y, const ByteCells& byteCells, Repeat& repeat, ScanIndex* index);
    struct ChainView;
    static INT32S LeastPairDistance(ChainView& v);
    // Merges at the least distance that LeastPairDistance found in the same view.
    INT32S MergeNearPairs(const ChainView& v);
    void ErrorColour(INT32S index, INT32S& r, INT32S& g, INT32S& b) const;
    // Clamps the colour into levels space and gives its cell.
    INT32S NearestCell(INT32S& red, INT32S& green, INT32S& blue) const;
    // Calls f(cell) for every cell of the window around `own`, in search order.
    template <class F>
    void ForWindow(INT32S own, F f) const;
    void BuildNearTable(NearTable& t) const;
    INT32S Nearest(const NearTable& t, INT32S red, INT32S green, INT32S blue) const;
    static INT32S NearestSorted(const NearTable& t, INT32S own, INT32S red, INT32S green, INT32S blue);
    INT16S DecolorPlain(INT32S width, INT32S height);
    INT16S DecolorDiffuse(INT32S width, INT32S height);
};
