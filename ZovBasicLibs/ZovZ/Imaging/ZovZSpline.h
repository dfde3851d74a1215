// A spline's tables: nine owned arrays and the values that describe them.
#pragma once
#include "ZovZTypes.h"

class ZovZSpline {
public:
    static const int kArrays = 9;

    ZovZSpline();
    virtual ~ZovZSpline();
    ZovZSpline(const ZovZSpline&) = delete;
    ZovZSpline& operator=(const ZovZSpline&) = delete;

    // Frees every array and sets the count to 0; the other values stay.
    void Clear();

    INT32S count;
    double* arrays[kArrays];
    INT64S firstPair[2];
    INT64S secondPair[2];  // left unset until the spline is computed
    INT32S thirdPair[2];
};
