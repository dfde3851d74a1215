// A colour spectrum: samples from a start to an end wavelength at a fixed step, and a name.
#pragma once
#include "ZovZObjContainer.h"
#include "ZovZString.h"
#include "ZovZTypes.h"

class ZovZColorSpectreTypeDefine {};
class ZovZColorSpectreBasicFunctions : public ZovZColorSpectreTypeDefine {};

class ZovZColorSpectreBase : public ZovZObjContents, public ZovZColorSpectreBasicFunctions {
public:
    ZovZColorSpectreBase();
    ~ZovZColorSpectreBase() override;

    // A new table of n zero samples (0 when n is negative). -1 when it cannot be allocated: the
    // count then stands without storage.
    INT16S SetSampleCount(INT32S n);
    void FreeSamples();

    double start;
    double end;
    double step;
    INT32S sampleCount;
    double* samples;  // owned, sampleCount values
    ZovZString name;
};

class ZovZColorSpectreLight : public ZovZColorSpectreBase {};
