#include "ZovZSpline.h"

ZovZSpline::ZovZSpline() : count(0), arrays(), firstPair(), thirdPair() {}

ZovZSpline::~ZovZSpline() { Clear(); }

void ZovZSpline::Clear() {
    for (double*& a : arrays) {
        delete[] a;
        a = nullptr;
    }
    count = 0;
}
