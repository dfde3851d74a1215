// A small in-memory image served to ZovZDecolor through its plain callbacks. The callbacks carry
// no context, so the image being served is a global that each test sets.
#pragma once
#include <utility>
#include <vector>
#include "ZovZDecolor.h"

struct TestPixel {
    INT32S red, green, blue, weight;
};

struct TestImage {
    TestImage(INT32S w, INT32S h, TestPixel fill = {0, 0, 0, 1})
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill), indices(pixels.size(), -1) {}
    TestPixel& At(INT32S x, INT32S y) { return pixels[static_cast<size_t>(y) * width + x]; }
    INT32S Index(INT32S x, INT32S y) const { return indices[static_cast<size_t>(y) * width + x]; }

    INT32S width, height;
    std::vector<TestPixel> pixels;
    std::vector<INT32S> indices;
    int reads = 0;
    int writes = 0;
    int failWriteAt = -1;  // the write (counted from 0) that fails, -1 for none
};

extern TestImage* g_image;
extern std::vector<std::pair<INT32S, INT32S>> g_progress;
extern INT32S g_abortValue;

INT32S TestRead(INT32S x, INT32S y, INT32S* r, INT32S* g, INT32S* b);
INT32S TestWrite(INT32S x, INT32S y, INT32S index);
void TestProgress(INT32S phase, INT32S percent);
// Records the call and returns g_abortValue.
INT32S TestProgress2(INT32S phase, INT32S percent);
