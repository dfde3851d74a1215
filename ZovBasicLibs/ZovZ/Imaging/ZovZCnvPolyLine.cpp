#include "ZovZCnvPolyLine.h"

ZovZCnvPolyLine::ZovZCnvPolyLine() : itemCount(0), items(nullptr), firstValue(-1), secondValue(0) {}

ZovZCnvPolyLine::~ZovZCnvPolyLine() {
    if (items != nullptr && items != inlineItems)
        delete[] items;
    items = nullptr;
    itemCount = 0;
}
