#include "DecolorTestImage.h"

TestImage* g_image = nullptr;
std::vector<std::pair<INT32S, INT32S>> g_progress;
INT32S g_abortValue = 0;

INT32S TestRead(INT32S x, INT32S y, INT32S* r, INT32S* g, INT32S* b) {
    ++g_image->reads;
    const TestPixel& p = g_image->At(x, y);
    *r = p.red;
    *g = p.green;
    *b = p.blue;
    return p.weight;
}

INT32S TestWrite(INT32S x, INT32S y, INT32S index) {
    if (g_image->writes++ == g_image->failWriteAt)
        return 1;
    g_image->indices[static_cast<size_t>(y) * g_image->width + x] = index;
    return 0;
}

void TestProgress(INT32S phase, INT32S percent) { g_progress.emplace_back(phase, percent); }

INT32S TestProgress2(INT32S phase, INT32S percent) {
    g_progress.emplace_back(phase, percent);
    return g_abortValue;
}
