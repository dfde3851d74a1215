#include "ZovZColorSpectre.h"
#include <cmath>
#include <new>

ZovZColorSpectreBase::ZovZColorSpectreBase()
    : start(375.0), end(385.0), step(5.0), sampleCount(0), samples(nullptr), name(nullptr, 0x7FFFFFFF, ZovZStringDefaultCodePage) {
    // The steps from start to end, less a little so that an exact division does not count one
    // more, plus the start itself.
    SetSampleCount(static_cast<INT32S>(std::ceil((end - start) / step - 1e-10)) + 1);
}

ZovZColorSpectreBase::~ZovZColorSpectreBase() { FreeSamples(); }

INT16S ZovZColorSpectreBase::SetSampleCount(INT32S n) {
    FreeSamples();
    sampleCount = n < 0 ? 0 : n;
    if (sampleCount == 0)
        return 0;
    samples = new (std::nothrow) double[static_cast<size_t>(sampleCount)]();
    return samples != nullptr ? 0 : -1;
}

void ZovZColorSpectreBase::FreeSamples() {
    delete[] samples;
    samples = nullptr;
    sampleCount = 0;
}
