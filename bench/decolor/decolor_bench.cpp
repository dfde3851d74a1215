// Colour-reduction comparison harness. Reads a binary PPM, reduces it with the engine and, when
// built with WITH_PEERS, with libimagequant and ImageMagick's quantizer; times the reduction only
// (palette building and mapping; no decoding or encoding), best of a few runs, single thread, and
// writes each result as a PPM for the quality pass.
//
//   decolor_bench all <in.ppm> <outprefix> <reps>        every quantizer, 256/64/16 colours, dither off/on
//   decolor_bench engine <in.ppm> <colours> <0|1> <out>  the engine alone (used for the Wine check)
//   decolor_bench dump <in.ppm> <outprefix>              the engine's raw palette and indices, every
//                                                        size and dither setting (for comparing builds)
//   decolor_bench time <in.ppm> <reps>                   the engine alone, palette building and mapping
//                                                        timed apart, every size and dither setting
//
// Timing lines on stdout: quantizer,colours,dither,best_ms,width,height
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ZovZDecolor.h"

#ifdef WITH_PEERS
#include <libimagequant.h>
#include <wand/MagickWand.h>
#endif

namespace {

struct Rgb {
    int width = 0, height = 0;
    std::vector<unsigned char> px;  // r, g, b
};

bool ReadPpm(const char* path, Rgb& img) {
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    int maxval = 0;
    bool ok = std::fscanf(f, "P6 %d %d %d", &img.width, &img.height, &maxval) == 3 && maxval == 255 &&
              std::fgetc(f) != EOF && img.width > 0 && img.height > 0;
    if (ok) {
        img.px.resize(static_cast<size_t>(img.width) * img.height * 3);
        ok = std::fread(img.px.data(), 1, img.px.size(), f) == img.px.size();
    }
    std::fclose(f);
    return ok;
}

bool WritePpm(const std::string& path, int w, int h, const unsigned char* rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    bool ok = std::fwrite(rgb, 1, static_cast<size_t>(w) * h * 3, f) == static_cast<size_t>(w) * h * 3;
    return std::fclose(f) == 0 && ok;
}

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// --- the engine ----------------------------------------------------------------------------

const Rgb* g_in;
std::vector<unsigned char>* g_indices;

INT32S EngineRead(INT32S x, INT32S y, INT32S* r, INT32S* g, INT32S* b) {
    const unsigned char* p = &g_in->px[(static_cast<size_t>(y) * g_in->width + x) * 3];
    *r = p[0];
    *g = p[1];
    *b = p[2];
    return 1;
}

INT32S EngineWrite(INT32S x, INT32S y, INT32S index) {
    (*g_indices)[static_cast<size_t>(y) * g_in->width + x] = static_cast<unsigned char>(index);
    return 0;
}

// Reduces to `colours` entries (the rest reserved), every pixel of weight 1; default gamma and
// levels; dithering is kernel 2 at the default strength.
// The raw result: the 256 palette entries as the engine gives them and one index a pixel. The
// times, when asked for, split building the palette from mapping.
void EngineRun(const Rgb& in, int colours, bool dither, ZovZPixel32* pal, std::vector<unsigned char>& indices,
               double* buildMs = nullptr, double* mapMs = nullptr) {
    indices.assign(static_cast<size_t>(in.width) * in.height, 0);
    const double t0 = NowMs();
    g_in = &in;
    g_indices = &indices;
    std::unique_ptr<ZovZDecolor> d(new ZovZDecolor);
    d->SetParam(dither ? 90 : 0, 0, 0, 2);
    d->SetFunc(EngineRead, EngineWrite, nullptr);
    ZovZPixel32 black = {0, 0, 0, 0};
    for (int i = colours; i < 256; ++i)
        d->SetPalette(i, &black, ZOVZ_DECOLOR_RESERVED);
    d->PreScan();
    d->ScanHist(in.width, in.height);
    d->Scan(in.width, in.height);
    d->GetPalette(pal);
    const double t1 = NowMs();
    d->Decolor(in.width, in.height);
    const double t2 = NowMs();
    if (buildMs)
        *buildMs = t1 - t0;
    if (mapMs)
        *mapMs = t2 - t1;
}

void EngineReduce(const Rgb& in, int colours, bool dither, std::vector<unsigned char>& rgb) {
    std::vector<unsigned char> indices;
    ZovZPixel32 pal[256];
    EngineRun(in, colours, dither, pal, indices);
    rgb.resize(indices.size() * 3);
    for (size_t i = 0; i < indices.size(); ++i) {
        const ZovZPixel32& c = pal[indices[i]];
        rgb[i * 3] = c.red;
        rgb[i * 3 + 1] = c.green;
        rgb[i * 3 + 2] = c.blue;
    }
}

#ifdef WITH_PEERS
// --- libimagequant, default speed: its input is an RGBA copy made outside the timed part ----

std::vector<unsigned char>& LiqInput() {
    static std::vector<unsigned char> rgba;
    return rgba;
}

// --- ImageMagick: QuantizeImage with Floyd-Steinberg when dithering --------------------------

void MagickReduceTimed(const Rgb& in, int colours, bool dither, std::vector<unsigned char>& rgb, double& ms) {
    MagickWand* wand = NewMagickWand();
    MagickConstituteImage(wand, in.width, in.height, "RGB", CharPixel, in.px.data());
    QuantizeInfo* qi = AcquireQuantizeInfo(nullptr);
    qi->number_colors = colours;
    qi->tree_depth = 0;
    qi->colorspace = UndefinedColorspace;
    qi->dither = dither ? MagickTrue : MagickFalse;
    qi->dither_method = dither ? FloydSteinbergDitherMethod : NoDitherMethod;
    double t0 = NowMs();
    QuantizeImage(qi, GetImageFromMagickWand(wand));
    ms = NowMs() - t0;
    rgb.resize(static_cast<size_t>(in.width) * in.height * 3);
    MagickExportImagePixels(wand, 0, 0, in.width, in.height, "RGB", CharPixel, rgb.data());
    DestroyQuantizeInfo(qi);
    DestroyMagickWand(wand);
}
#endif

template <class F>
double BestOf(int reps, F f) {
    double best = 1e300;
    for (int i = 0; i < reps; ++i) {
        double t0 = NowMs();
        f();
        double t = NowMs() - t0;
        if (t < best)
            best = t;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "engine") == 0) {
        Rgb in;
        if (!ReadPpm(argv[2], in)) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        std::vector<unsigned char> rgb;
        EngineReduce(in, std::atoi(argv[3]), std::atoi(argv[4]) != 0, rgb);
        return WritePpm(argv[5], in.width, in.height, rgb.data()) ? 0 : 1;
    }
    if ((argc == 4 && std::strcmp(argv[1], "dump") == 0) || (argc == 4 && std::strcmp(argv[1], "time") == 0)) {
        Rgb in;
        if (!ReadPpm(argv[2], in)) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        const bool dump = argv[1][0] == 'd';
        const int reps = dump ? 1 : std::atoi(argv[3]);
        for (int colours : {256, 64, 16}) {
            for (int dither = 0; dither < 2; ++dither) {
                ZovZPixel32 pal[256];
                std::vector<unsigned char> indices;
                double build = 1e300, map = 1e300;
                for (int i = 0; i < reps; ++i) {
                    double b, m;
                    EngineRun(in, colours, dither != 0, pal, indices, &b, &m);
                    build = b < build ? b : build;
                    map = m < map ? m : map;
                }
                if (!dump) {
                    std::printf("%d,%d,%.3f,%.3f\n", colours, dither, build, map);
                    continue;
                }
                const std::string path =
                    std::string(argv[3]) + "__" + std::to_string(colours) + "__" + std::to_string(dither) + ".raw";
                FILE* f = std::fopen(path.c_str(), "wb");
                bool ok = f && std::fwrite(pal, sizeof pal, 1, f) == 1 &&
                          std::fwrite(indices.data(), 1, indices.size(), f) == indices.size();
                if (f)
                    ok = std::fclose(f) == 0 && ok;
                if (!ok) {
                    std::fprintf(stderr, "cannot write %s\n", path.c_str());
                    return 1;
                }
            }
        }
        return 0;
    }
#ifdef WITH_PEERS
    if (argc == 5 && std::strcmp(argv[1], "all") == 0) {
        Rgb in;
        if (!ReadPpm(argv[2], in)) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        const std::string prefix = argv[3];
        const int reps = std::atoi(argv[4]);
        std::vector<unsigned char>& rgba = LiqInput();
        rgba.resize(static_cast<size_t>(in.width) * in.height * 4);
        for (size_t i = 0, n = static_cast<size_t>(in.width) * in.height; i < n; ++i) {
            std::memcpy(&rgba[i * 4], &in.px[i * 3], 3);
            rgba[i * 4 + 3] = 255;
        }
        MagickWandGenesis();
        SetMagickResourceLimit(ThreadResource, 1);
        for (int colours : {256, 64, 16}) {
            for (int dither = 0; dither < 2; ++dither) {
                std::vector<unsigned char> rgb;
                const std::string tail = "__" + std::to_string(colours) + "__" + std::to_string(dither) + ".ppm";
                double ms = BestOf(reps, [&] { EngineReduce(in, colours, dither, rgb); });
                std::printf("engine,%d,%d,%.3f,%d,%d\n", colours, dither, ms, in.width, in.height);
                WritePpm(prefix + "__engine" + tail, in.width, in.height, rgb.data());

                // The RGBA copy is the caller's image here; libimagequant wraps it without copying.
                ms = BestOf(reps, [&] {
                    const size_t n = static_cast<size_t>(in.width) * in.height;
                    std::vector<unsigned char> indices(n);
                    liq_attr* attr = liq_attr_create();
                    liq_set_max_colors(attr, colours);
                    liq_image* img = liq_image_create_rgba(attr, rgba.data(), in.width, in.height, 0);
                    liq_result* res = nullptr;
                    if (liq_image_quantize(img, attr, &res) != LIQ_OK)
                        std::exit(1);
                    liq_set_dithering_level(res, dither ? 1.0f : 0.0f);
                    liq_write_remapped_image(res, img, indices.data(), n);
                    const liq_palette* pal = liq_get_palette(res);
                    rgb.resize(n * 3);
                    for (size_t i = 0; i < n; ++i) {
                        const liq_color& c = pal->entries[indices[i]];
                        rgb[i * 3] = c.r;
                        rgb[i * 3 + 1] = c.g;
                        rgb[i * 3 + 2] = c.b;
                    }
                    liq_result_destroy(res);
                    liq_image_destroy(img);
                    liq_attr_destroy(attr);
                });
                std::printf("libimagequant,%d,%d,%.3f,%d,%d\n", colours, dither, ms, in.width, in.height);
                WritePpm(prefix + "__libimagequant" + tail, in.width, in.height, rgb.data());

                double best = 1e300;
                for (int i = 0; i < reps; ++i) {
                    double t;
                    MagickReduceTimed(in, colours, dither, rgb, t);
                    if (t < best)
                        best = t;
                }
                std::printf("imagemagick,%d,%d,%.3f,%d,%d\n", colours, dither, best, in.width, in.height);
                WritePpm(prefix + "__imagemagick" + tail, in.width, in.height, rgb.data());
                std::fflush(stdout);
            }
        }
        MagickWandTerminus();
        return 0;
    }
#endif
    std::fprintf(stderr, "usage: %s all <in.ppm> <outprefix> <reps> | engine <in.ppm> <colours> <0|1> <out.ppm> | "
                 "dump <in.ppm> <outprefix> | time <in.ppm> <reps>\n",
                 argv[0]);
    return 2;
}
